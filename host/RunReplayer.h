// Plays a recorded run back: the recorded clock readings to the game, the recorded input at the
// frames it came, and a check of each state hash against the recorded one. A replay that leaves
// the recording (the game reads the clock when the recorded run did not, or a hash differs)
// has diverged: the host stops it and says where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "host/Recording.h"

namespace host {

class RunReplayer : public engine::ClockSource {
  public:
    // frame: the host's count of frames run (not owned).
    RunReplayer(Recording recording, const int64_t& frame);

    const Recording& recording() const { return recording_; }
    // The time step of that frame.
    double stepOf(int64_t frame, double fixedStep) const;
    // The input items (touches, tilts, keys, skips, window focus) due by that frame, in the
    // order they came.
    std::vector<const Recording::Event*> takeInputDue(int64_t frame);
    // Compares the replay's hash with the recording's at this second.
    void checkHash(int64_t second, uint64_t hash);
    // After the last frame: everything recorded was used and the final state agrees.
    void checkEnd(uint64_t finalHash);

    bool diverged() const { return !divergence_.empty(); }
    const std::string& divergence() const { return divergence_; }

    void timeOfDay(int64_t* seconds, int64_t* microseconds) override;

  private:
    void diverge(const std::string& what);

    Recording recording_;
    const int64_t& frame_;
    std::vector<const Recording::Event*> input_, clock_, hashes_;
    std::vector<double> steps_;
    size_t nextInput_ = 0, nextClock_ = 0, nextHash_ = 0;
    std::string divergence_;
};

}  // namespace host
