// Frame pacing on absolute deadlines: each frame is due one interval after the previous one was
// due, not after the previous one ended, so waits that overshoot a little do not add up and 60
// frames a second stay 60. A frame that is late by more than an interval starts a new schedule
// rather than rushing to catch up.
#pragma once

#include <algorithm>
#include <cmath>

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

    // Whether waiting for the display's refresh keeps this pace: the interval is a whole number
    // of refreshes (60 frames a second on a 60 or 120 Hz display, 59.94 Hz included, not on
    // 144 Hz, where waiting for the refresh would show frames unevenly). The deadlines still
    // apply, so a driver that does not really wait cannot make frames come faster.
    static bool refreshKeepsPace(double refreshHz, double interval) {
        if (refreshHz <= 0 || interval <= 0) return false;
        const double refreshes = refreshHz * interval;
        const double whole = static_cast<double>(static_cast<long>(refreshes + 0.5));
        return whole >= 1 && std::abs(refreshes - whole) <= 0.01 * whole;
    }

  private:
    bool started_ = false;
    double deadline_ = 0;
};

}  // namespace engine
