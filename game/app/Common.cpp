// The sprite and animation factory. Names longer than the game's 52-byte name buffers allow are
// content errors: the sprite shows the missing-picture box and a frame is left out.
#include "game/app/Common.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ContentError.h"
#include "game/app/Globals.h"

namespace {
// Completes the buffer sum: 47 characters of name, 4 of extension and 1 terminator make exactly 52
// bytes, so raising either limit also enlarges the stack buffers below.
constexpr size_t kExtensionLength = 4;  // ".png"

enum class Source { File, Frame };

// Null is tested first because strlen may not be given a null pointer. The limit counts the name
// without its extension: 47 characters pass, 48 are reported and refused.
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

// place() calls methods on the result with no null check, so a refused name still has to yield a
// sprite object, here one made without a texture.
engine::Sprite* makeSprite(const char* name, Source source) {
    if (!checkName(name, source)) return engine::Sprite::createWithTexture(nullptr);
    // Checked above: the name and its extension fit.
    char full[Common::kMaxNameLength + kExtensionLength + 1];
    // snprintf returns the length the full text needs, not what it wrote. The check above caps
    // that at 51, so the view below covers exactly the written characters.
    const int length = std::snprintf(full, sizeof full, "%s.png", name);
    const std::string_view fullName(full, static_cast<size_t>(length));
    return source == Source::File ? engine::Sprite::create(std::string(fullName))
                                  : engine::Sprite::createWithSpriteFrameName(fullName);
}

// uniform: the factor of the uniform case (fScaleN or fScaleY).
engine::Sprite* place(engine::Sprite* sprite, float fx, float fy, engine::Node* parent, int z,
                      bool stretch, float scale, float uniform) {
    // In a 1363 x 1536 window fScaleX is 1, fScaleY 2 and fScaleN 1. With scale 1, stretching
    // gives (1, 2), the uniform case gives 1 through fScaleN and 2 through fScaleY.
    if (stretch)
        sprite->setScale(scale * fScaleX, scale * fScaleY);
    else
        sprite->setScale(scale * uniform);
    // The fractions are of the window but the position is in the parent's space, so (0.5, 0.5) is
    // the middle of the window only under a parent that shares the window's origin and scale.
    sprite->setPosition(fx * winSize.width, fy * winSize.height);
    // Without a parent z goes unused, and the caller has to add the sprite to the scene itself.
    if (parent) parent->addChild(sprite, z);
    return sprite;
}

// The frame named by format with number n, or null (a content error) when there is none.
engine::SpriteFrame* frameNumbered(const char* format, int n) {
    if (!format) {
        engine::ContentError::report("frame", "(null)", "no frame name pattern given");
        return nullptr;
    }
    // Formatted on the stack: animations are made all through play.
    char name[Common::kMaxNameLength + kExtensionLength + 1];
    // Unlike makeSprite, nothing is appended here: the pattern spells the whole frame name,
    // extension included, and may come to 51 characters.
    const int length = std::snprintf(name, sizeof name, format, n);
    if (length < 0) {
        engine::ContentError::report("frame", format, "bad frame name pattern");
        return nullptr;
    }
    // A length of 52 already fails, since the terminator needs the last byte; the buffer would
    // then hold a cut name that could match the wrong frame.
    if (static_cast<size_t>(length) >= sizeof name) {
        // Formats again at full length so that the report shows the uncut name. The extra 1 is the
        // terminator's place, which std::string keeps behind its last character.
        std::string whole(static_cast<size_t>(length), '\0');
        std::snprintf(whole.data(), whole.size() + 1, format, n);
        engine::ContentError::report("frame", whole, "name longer than 51 characters");
        return nullptr;
    }
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(
        std::string_view(name, static_cast<size_t>(length)));
}

// Frames format(first), format(first + step), ... up to and with format(last).
engine::Animation* animate(const char* format, int first, int last, int step, float delay,
                           bool restore) {
    engine::Animation* animation = engine::Animation::create();
    // Works in both directions: 1 to 8 by 1 gives 7 / 1 + 1 = 8 frames, and 8 to 1 by -1 gives -7
    // / -1 + 1 = 8. A count of 0 from newAnimation gives -1 / 1 + 1 = 0 and an empty animation.
    // The step must not be 0.
    const int count = (last - first) / step + 1;
    if (count > 0) animation->reserveFrames(static_cast<size_t>(count));
    // A frame that can't be found is skipped, not replaced, so the animation gets shorter by one
    // delay and the others keep their order.
    for (int i = 0; i < count; ++i)
        if (engine::SpriteFrame* f = frameNumbered(format, first + i * step))
            animation->addSpriteFrame(f);
    animation->setDelayPerUnit(delay);
    animation->setLoops(1);
    animation->setRestoreOriginalFrame(restore);
    return animation;
}
}  // namespace

engine::Sprite* Common::newSprite(const char* name, float fx, float fy, engine::Node* parent, int z,
                                  bool stretch, float scale) {
    return place(makeSprite(name, Source::File), fx, fy, parent, z, stretch, scale, fScaleN);
}

// Scaling by the height alone lets a full-height picture fill the window from top to bottom,
// though it may be wider than a narrow window.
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

engine::Animation* Common::newAnimation(const char* format, int count, float delay, bool restore) {
    return animate(format, 1, count, 1, delay, restore);
}

// Counts down by swapping the ends and stepping by -1; the pattern still sees numbers from 1 to
// count.
engine::Animation* Common::newAnimation1(const char* format, int count, float delay, bool restore) {
    return animate(format, count, 1, -1, delay, restore);
}

engine::Animation* Common::newAnimation2(const char* format, int first, int last, float delay,
                                         bool restore) {
    return animate(format, first, last, 1, delay, restore);
}

void Common::setNormalScale(engine::Node* node) {
    node->setScale(fScaleX * fScaleRetina, fScaleY * fScaleRetina);
}

// One factor for both axes keeps the node's proportions; the scale it had before is replaced, not
// multiplied.
void Common::setAdjustScale(engine::Node* node) {
    node->setScale(fScaleN * fScaleRetina);
}
