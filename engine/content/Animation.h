// A frame animation: frames shown one after another with one delay each, a number of loops, and
// whether the sprite goes back to the frame it showed before when the animation ends.
#pragma once

#include <span>
#include <vector>

#include "engine/core/BlockPool.h"

#include "engine/content/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
  public:
    static Animation* create();
    static Animation* create(std::span<SpriteFrame* const> frames, float delayPerFrame,
                             unsigned loops = 1);
    bool init() { return true; }
    bool init(std::span<SpriteFrame* const> frames, float delayPerFrame, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    void reserveFrames(size_t count) { frames_.reserve(count); }
    using Frames = PooledVector<RefPtr<SpriteFrame>>;
    const Frames& getFrames() const { return frames_; }
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }
    // One pass over the frames.
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

    Animation() = default;

  private:
    Frames frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

}  // namespace engine
