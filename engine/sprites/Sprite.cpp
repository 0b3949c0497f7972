// Sprites: frame geometry (trim, rotation, flips) into one textured quad.
#include "engine/sprites/Sprite.h"

#include <utility>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/sprites/FrameNames.h"

namespace engine {

namespace {
// Builds sprites from a file, a frame, a frame name or a texture and draws each as one quad. The
// factories go through makeSprite to an init method, and a found picture ends in setSpriteFrame, a
// failed lookup in showMissingBox; both mark the cached quad stale. The next draw calls buildQuad,
// which works out corners and texture coordinates in node space, then transforms the corners to
// world space. Moving a sprite therefore needs no rebuild.
template <typename Init>
Sprite* makeSprite(Init&& init) {
    auto* sprite = new Sprite();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    // Hands the creation reference to the autorelease mechanism, so a caller that keeps the sprite
    // must hold a reference of its own, as addChild does.
    sprite->autorelease();
    return sprite;
}
}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::createWithSpriteFrameName(std::string_view name) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// Returns true even when the picture can't be loaded, so the factory yields a sprite showing the
// box rather than null.
bool Sprite::initWithFile(const std::string& file) {
    init();
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) {
        showMissingBox();
        return true;
    }
    initWithTexture(texture);
    // The frame was just created for this sprite, so naming it after the file affects no shared
    // atlas frame. FrameNames shows this name.
    frame_->setName(file);
    return true;
}

bool Sprite::initWithSpriteFrameName(std::string_view name) {
    init();
    setSpriteFrame(name);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    init();
    if (!texture) {
        showMissingBox();
        return true;
    }
    setSpriteFrame(SpriteFrame::create(texture, Rect(Vec2(), texture->contentSize())));
    return true;
}

void Sprite::setSpriteFrame(std::string_view name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        showMissingBox();
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        showMissingBox();
        return;
    }
    frame_ = frame;
    missing_ = false;
    quadValid_ = false;
    // The untrimmed size keeps the anchor and layout steady when frames of one picture size are
    // trimmed differently.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setTextureRect(Rect rect) {
    Texture* texture = getTexture();
    if (!texture) return;
    setSpriteFrame(SpriteFrame::create(texture, rect));
}

// Dropping the frame makes getTexture return null, which leads buildQuad to cover the whole
// content area and draw to pick magenta.
void Sprite::showMissingBox() {
    frame_.reset();
    missing_ = true;
    quadValid_ = false;
    setContentSize({kMissingBoxSize, kMissingBoxSize});
}

void Sprite::buildQuad() {
    // The flips used are recorded because Node's flip setters don't touch quadValid_; draw
    // compares them to notice a change.
    quadFlipX_ = isFlippedX();
    quadFlipY_ = isFlippedY();
    quadValid_ = true;
    const Size content = getContentSize();
    Rect area(0, 0, content.width, content.height);
    // Texture coordinates of the picture's corners: bottom left, bottom right, top left, top right.
    float u[4] = {0, 1, 0, 1}, v[4] = {1, 1, 0, 0};
    Texture* texture = getTexture();
    if (frame_ && texture) {
        area = frame_->trimmedRectInPicture();
        const Rect& r = frame_->getRect();
        const float tw = static_cast<float>(texture->pixelsWide());
        const float th = static_cast<float>(texture->pixelsHigh());
        const float left = r.minX() / tw, top = r.minY() / th;
        if (!frame_->isRotated()) {
            const float right = (r.minX() + r.size.width) / tw;
            const float bottom = (r.minY() + r.size.height) / th;
            // Texture rows count downwards, so the bottom corners take the larger v. A 64x32
            // region at (64, 32) in a 256x128 texture gives u 0.25 to 0.5 and v 0.25 to 0.5.
            const float us[4] = {left, right, left, right}, vs[4] = {bottom, bottom, top, top};
            std::copy(us, us + 4, u);
            std::copy(vs, vs + 4, v);
        } else {
            // Stored turned clockwise: the picture's left edge runs along the region's top,
            // its bottom edge along the region's left.
            const float right = (r.minX() + r.size.height) / tw;
            // The rect keeps the upright picture's size, so width and height trade places: a 30x50
            // frame at (10, 20) covers x 10 to 60 and y 20 to 50.
            const float bottom = (r.minY() + r.size.width) / th;
            const float us[4] = {left, left, right, right}, vs[4] = {top, bottom, top, bottom};
            std::copy(us, us + 4, u);
            std::copy(vs, vs + 4, v);
        }
    }
    float x0 = area.minX(), x1 = area.maxX(), y0 = area.minY(), y1 = area.maxY();
    // Both u and v are swapped because in a turned frame the left and right corners differ in v,
    // not u.
    if (quadFlipX_) {
        std::swap(u[0], u[1]);
        std::swap(u[2], u[3]);
        std::swap(v[0], v[1]);
        std::swap(v[2], v[3]);
        // Mirrors the trimmed area within the full content width, so the trim margins change
        // sides: with width 100, 10 to 40 becomes 60 to 90.
        const float nx0 = content.width - x1, nx1 = content.width - x0;
        x0 = nx0;
        x1 = nx1;
    }
    if (quadFlipY_) {
        std::swap(u[0], u[2]);
        std::swap(u[1], u[3]);
        std::swap(v[0], v[2]);
        std::swap(v[1], v[3]);
        const float ny0 = content.height - y1, ny1 = content.height - y0;
        y0 = ny0;
        y1 = ny1;
    }
    local_[0] = {x0, y0};
    local_[1] = {x1, y0};
    local_[2] = {x0, y1};
    local_[3] = {x1, y1};
    std::copy(u, u + 4, u_);
    std::copy(v, v + 4, v_);
}

void Sprite::draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) {
    // An empty sprite, with neither a frame nor a missing mark, draws nothing.
    if (!frame_ && !missing_) return;
    if (!quadValid_ || quadFlipX_ != isFlippedX() || quadFlipY_ != isFlippedY()) buildQuad();
    Texture* texture = getTexture();
    const Color3B tint = getColor();
    const Color4B color = texture ? Color4B{tint.r, tint.g, tint.b, displayedOpacity}
                                  : Color4B{255, 0, 255, displayedOpacity};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].position = nodeToWorld.apply(local_[i]);
        quad[i].color = color;
        quad[i].u = u_[i];
        quad[i].v = v_[i];
    }
    renderer.drawQuad(texture, quad);
    // Fully transparent sprites and missing boxes get no name label.
    if (frame_ && displayedOpacity > 0) {
        FrameNames& names = FrameNames::instance();
        if (names.isShown())
            names.note(frame_->getName(),
                       {quad[0].position, quad[1].position, quad[2].position, quad[3].position});
    }
}

}  // namespace engine
