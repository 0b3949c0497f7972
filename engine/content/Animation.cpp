// Frame animations.
#include "engine/content/Animation.h"

namespace engine {

Animation* Animation::create() {
    return makeAutoreleased<Animation>();
}

Animation* Animation::create(std::span<SpriteFrame* const> frames, float delayPerFrame,
                             unsigned loops) {
    return makeAutoreleased<Animation>(frames, delayPerFrame, loops);
}

// Null entries in the span are dropped by addSpriteFrame, so frames_ can end up shorter than the
// span: three pointers with one null at 0.1 s each give a getDuration of 0.2 s.
bool Animation::init(std::span<SpriteFrame* const> frames, float delayPerFrame, unsigned loops) {
    frames_.reserve(frames.size());
    for (SpriteFrame* f : frames)
        addSpriteFrame(f);
    delay_ = delayPerFrame;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

}  // namespace engine
