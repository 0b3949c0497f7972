// The sprite and animation factory. Names longer than the game's 52-byte name buffers allow are
// content errors: the sprite shows the missing-picture box and a frame is left out.
#include "game/app/Common.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ContentError.h"
#include "game/app/Globals.h"

namespace {
// A name of 47 characters plus these 4 and the terminator makes 52 bytes, which is where both
// length checks come from.
constexpr size_t kExtensionLength = 4;  // ".png"

// Chooses both the lookup in makeSprite() and the word that checkName() puts in its report.
enum class Source { File, Frame };

// Reports the error itself, so callers only need to fall back. Null is ruled out before strlen()
// reads the name; 47 characters pass and 48 fail.
bool checkName(const char* name, Source source) {
    const char* kind = source == Source::File ? "picture" : "frame";
    if (!name) {
        engine::ContentError::report(kind, "(null)", "no name given");
        return false;
    }
    if (std::strlen(name) > static_cast<size_t>(Common::kMaxNameLength)) {
        engine::ContentError::report(kind, name, "name longer than 47 characters");
        return false;
    }
    return true;
}

// A refused name still yields a sprite, because place() uses the result without a null check.
engine::Sprite* makeSprite(const char* name, Source source) {
    if (!checkName(name, source)) return engine::Sprite::createWithTexture(nullptr);
    const std::string full = std::string(name) + ".png";
    return source == Source::File ? engine::Sprite::create(full)
                                  : engine::Sprite::createWithSpriteFrameName(full);
}

// uniform: the factor of the uniform case (fScaleN or fScaleY).
engine::Sprite* place(engine::Sprite* sprite, float fx, float fy, engine::Node* parent, int z,
                      bool stretch, float scale, float uniform) {
    // With stretch set, uniform is ignored, so the plain and _Y factories give the same size. For
    // factors 0.75 and 1 and scale 2, stretching gives 1.5 by 2, while the uniform case gives 1.5
    // or 2 on both axes.
    if (stretch)
        sprite->setScale(scale * fScaleX, scale * fScaleY);
    else
        sprite->setScale(scale * uniform);
    // The offset is a fraction of the window even under a smaller parent, and it counts from that
    // parent's own origin.
    sprite->setPosition(fx * winSize.width, fy * winSize.height);
    // Without a parent, z goes unused and the caller has to attach the sprite.
    if (parent) parent->addChild(sprite, z);
    return sprite;
}

// The frame named by format with number n, or null (a content error) when there is none.
engine::SpriteFrame* frameNumbered(const char* format, int n) {
    if (!format) {
        engine::ContentError::report("frame", "(null)", "no frame name pattern given");
        return nullptr;
    }
    // This first pass only measures. The pattern must take exactly one int and already contain
    // ".png", unlike the names given to makeSprite().
    const int length = std::snprintf(nullptr, 0, format, n);
    if (length < 0) {
        engine::ContentError::report("frame", format, "bad frame name pattern");
        return nullptr;
    }
    // The size + 1 lets snprintf() write its terminator into the slot the string keeps for its
    // own.
    std::string name(static_cast<size_t>(length), '\0');
    std::snprintf(name.data(), name.size() + 1, format, n);
    // The extension is part of the name here, so the limit is 47 + 4 = 51.
    if (name.size() > static_cast<size_t>(Common::kMaxNameLength) + kExtensionLength) {
        engine::ContentError::report("frame", name, "name longer than 51 characters");
        return nullptr;
    }
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

// Missing frames are skipped without a gap: eight numbers with one missing give seven frames, and
// the animation runs one delay shorter.
engine::Animation* animate(const char* format, const std::vector<int>& numbers, float delay,
                           bool restore) {
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(numbers.size());
    for (int n : numbers)
        if (engine::SpriteFrame* f = frameNumbered(format, n)) frames.push_back(f);
    engine::Animation* animation = engine::Animation::create(frames, delay, 1);
    animation->setRestoreOriginalFrame(restore);
    return animation;
}
}  // namespace

engine::Sprite* Common::newSprite(const char* name, float fx, float fy, engine::Node* parent, int z,
                                  bool stretch, float scale) {
    return place(makeSprite(name, Source::File), fx, fy, parent, z, stretch, scale, fScaleN);
}

engine::Sprite* Common::newSprite_Y(const char* name, float fx, float fy, engine::Node* parent,
                                    int z, bool stretch, float scale) {
    return place(makeSprite(name, Source::File), fx, fy, parent, z, stretch, scale, fScaleY);
}

engine::Sprite* Common::newSpriteFromPlist(const char* name, float fx, float fy,
                                           engine::Node* parent, int z, bool stretch, float scale) {
    return place(makeSprite(name, Source::Frame), fx, fy, parent, z, stretch, scale, fScaleN);
}

engine::Sprite* Common::newSpriteFromPlist_Y(const char* name, float fx, float fy,
                                             engine::Node* parent, int z, bool stretch,
                                             float scale) {
    return place(makeSprite(name, Source::Frame), fx, fy, parent, z, stretch, scale, fScaleY);
}

// A count of 3 gives 1, 2, 3; zero or less gives no frames. The max() keeps a negative count from
// turning into a huge size_t in reserve().
engine::Animation* Common::newAnimation(const char* format, int count, float delay, bool restore) {
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 1; i <= count; ++i)
        numbers.push_back(i);
    return animate(format, numbers, delay, restore);
}

// A count of 3 gives 3, 2, 1, the reverse of newAnimation().
engine::Animation* Common::newAnimation1(const char* format, int count, float delay, bool restore) {
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = count; i >= 1; --i)
        numbers.push_back(i);
    return animate(format, numbers, delay, restore);
}

// From 4 to 6 gives three frames, hence the + 1; a last below first gives none.
engine::Animation* Common::newAnimation2(const char* format, int first, int last, float delay,
                                         bool restore) {
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(std::max(last - first + 1, 0)));
    for (int i = first; i <= last; ++i)
        numbers.push_back(i);
    return animate(format, numbers, delay, restore);
}

// Sets the scale outright, discarding any earlier one. Factors 0.75 and 1 at two pixels per point
// give 1.5 by 2, so the picture's proportions change with the window's.
void Common::setNormalScale(engine::Node* node) {
    node->setScale(fScaleX * fScaleRetina, fScaleY * fScaleRetina);
}

// Uses the smaller factor on both axes, so proportions are kept.
void Common::setAdjustScale(engine::Node* node) {
    node->setScale(fScaleN * fScaleRetina);
}
