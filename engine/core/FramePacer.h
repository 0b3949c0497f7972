// Frame pacing on absolute deadlines: each frame is due one interval after the previous one was
// due, not after the previous one ended, so waits that overshoot a little do not add up and 60
// frames a second stay 60. A frame that is late by more than an interval starts a new schedule
// rather than rushing to catch up.
#pragma once

#include <algorithm>

namespace engine {

class FramePacer {
  public:
    // Seconds to wait at time `now` (seconds on any steady clock) before the next frame starts;
    // 0 when it is due already. Call once per frame, after the frame's work.
    double waitBefore(double now, double interval) {
        if (interval <= 0) return 0;
        if (!started_) {
            started_ = true;
            deadline_ = now;
        }
        deadline_ += interval;
        if (deadline_ < now - interval) deadline_ = now;  // fell behind: a fresh schedule
        return std::max(0.0, deadline_ - now);
    }
    // The next frame's start is counted from now (after a pause or a stall).
    void restart() { started_ = false; }

  private:
    bool started_ = false;
    double deadline_ = 0;
};

}  // namespace engine
