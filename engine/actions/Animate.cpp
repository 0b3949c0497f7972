// Frame animation action.
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/sprites/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    return makeAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    // A loop count of 0 gives duration 0; update then counts it as one loop.
    duration_ = static_cast<double>(animation->getDuration()) * animation->getLoops();
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // On a target that is not a Sprite this is null, and update then shows nothing.
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    // Matches no index, so the first update always sets its frame.
    shown_ = -1;
}

void Animate::stop() {
    if (animation_->getRestoreOriginalFrame() && original_ && sprite_)
        sprite_->setSpriteFrame(original_.get());
    original_.reset();
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(double t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    const int count = static_cast<int>(frames.size());
    // Used as is at t = 1, where the fraction below would wrap to 0 and flash the first frame.
    int index = count - 1;
    if (t < 1) {
        // Position within the current loop, in frames; the last frame holds until the end.
        const double loops = animation_->getLoops() == 0 ? 1 : animation_->getLoops();
        // With 4 frames and 2 loops, t = 0.625 gives pass 1.25, within 0.25 and index 1.
        const double pass = t * loops;
        const double within = pass - std::floor(pass);
        index =
            std::min(count - 1, static_cast<int>(within * count + ActionInterval::kTimeEpsilon));
    }
    if (index != shown_) {
        sprite_->setSpriteFrame(frames[index].get());
        shown_ = index;
    }
}

}  // namespace engine
