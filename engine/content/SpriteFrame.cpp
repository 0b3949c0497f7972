// Atlas frames.
#include "engine/content/SpriteFrame.h"

namespace engine {

// Builds frames, the short factory passing no rotation, a zero offset and the rect's own size, and
// turns the centre-based offset into a corner-based rectangle.
SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    return makeAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

bool SpriteFrame::init(Texture* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize) {
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

Rect SpriteFrame::trimmedRectInPicture() const {
    const float w = rect_.size.width, h = rect_.size.height;
    // Centre the trimmed pixels, then shift: 60x40 in a 100x100 picture with offset (5, -10)
    // starts at (20 + 5, 30 - 10) = (25, 20).
    return Rect((originalSize_.width - w) * 0.5f + offset_.x,
                (originalSize_.height - h) * 0.5f + offset_.y, w, h);
}

}  // namespace engine
