// Feeding a recorded run back to the game.
#include "host/RunReplayer.h"

namespace host {

namespace {
using Kind = Recording::Event::Kind;
std::string hex(uint64_t v) {
    return Recording::hashText(v);
}
}  // namespace

RunReplayer::RunReplayer(Recording recording, const int64_t& frame)
    : recording_(std::move(recording)), frame_(frame) {
    // Splits the events into one queue per consumer, each read at its own pace. The clock, hash
    // and input queues hold pointers into recording_.events, so that vector must not change while
    // the replayer lives. The loop reads the member because the parameter has been moved from.
    for (const Recording::Event& e : recording_.events) {
        switch (e.kind) {
            case Kind::Clock:
                clock_.push_back(&e);
                break;
            case Kind::Hash:
                hashes_.push_back(&e);
                break;
            case Kind::Step:
                steps_.push_back(e.step);
                break;
            // Touches, tilts, keys, skips and focus changes share one queue, which keeps their
            // order relative to each other.
            default:
                input_.push_back(&e);
                break;
        }
    }
}

// Takes the Nth step event as frame N's step. With three recorded steps, frame 2 gets the third
// and frame 3 gets 0.
double RunReplayer::stepOf(int64_t frame, double fixedStep) const {
    if (!recording_.recordedSteps) return fixedStep;
    return frame >= 0 && static_cast<size_t>(frame) < steps_.size() ? steps_[frame] : 0;
}

// Hands out each item once, moving nextInput_ past it. With items at frames 2, 2 and 5, a call for
// frame 3 returns the first two and leaves the last for a later call. It stops at the first later
// item, so it relies on the events being in frame order. The pointers stay owned by the replayer.
std::vector<const Recording::Event*> RunReplayer::takeInputDue(int64_t frame) {
    std::vector<const Recording::Event*> due;
    while (nextInput_ < input_.size() && input_[nextInput_]->frame <= frame)
        due.push_back(input_[nextInput_++]);
    return due;
}

void RunReplayer::diverge(const std::string& what) {
    // Only the first difference is kept, as those after it are usually its consequences.
    if (divergence_.empty()) divergence_ = what;
}

void RunReplayer::checkHash(int64_t second, uint64_t hash) {
    const std::string at =
        "at " + std::to_string(second) + " s of game time (frame " + std::to_string(frame_) + ")";
    if (nextHash_ >= hashes_.size()) {
        diverge("the replay went on past the recorded run's last second " + at);
        return;
    }
    // The recorded hash is used up even when it does not match, so the next call compares with the
    // one after it.
    const Recording::Event& recorded = *hashes_[nextHash_++];
    // Timing is checked before the state: hashes taken at different frames are not comparable, and
    // the frame numbers say more about the cause.
    if (recorded.second != second || recorded.frame != frame_)
        diverge("the replay reached " + std::to_string(second) + " s of game time at frame " +
                std::to_string(frame_) + ", the recorded run at frame " +
                std::to_string(recorded.frame));
    else if (recorded.hash != hash)
        diverge("the state differs " + at + ": hash " + hex(hash) + ", recorded " +
                hex(recorded.hash));
}

// Since diverge keeps the first report, the order here ranks the reasons: unread clock readings,
// then seconds not reached, then the final hash. With five readings recorded and three used, the
// message says two more.
void RunReplayer::checkEnd(uint64_t finalHash) {
    if (nextClock_ < clock_.size())
        diverge("the recorded run read the clock " + std::to_string(clock_.size() - nextClock_) +
                " more times (the next at frame " + std::to_string(clock_[nextClock_]->frame) +
                ")");
    if (nextHash_ < hashes_.size())
        diverge("the recorded run reached " + std::to_string(hashes_[nextHash_]->second) +
                " s of game time, the replay did not");
    if (finalHash != recording_.finalHash)
        diverge("the state differs at the end (frame " + std::to_string(frame_) + "): hash " +
                hex(finalHash) + ", recorded " + hex(recording_.finalHash));
}

void RunReplayer::timeOfDay(int64_t* seconds, int64_t* microseconds) {
    // A reading is given out only at the very frame it was recorded at. On a mismatch nextClock_
    // stays put, so the recorded reading is still there when its frame comes.
    if (nextClock_ < clock_.size() && clock_[nextClock_]->frame == frame_) {
        const Recording::Event& e = *clock_[nextClock_++];
        *seconds = e.seconds;
        *microseconds = e.micros;
        return;
    }
    diverge("the game read the clock at frame " + std::to_string(frame_) +
            (nextClock_ < clock_.size() ? ", the recorded run's next reading is at frame " +
                                              std::to_string(clock_[nextClock_]->frame)
                                        : std::string(", after the recorded run's last reading")));
    // The game goes on with the last reading until the host stops the replay.
    const Recording::Event* last = nextClock_ > 0 ? clock_[nextClock_ - 1] : nullptr;
    *seconds = last ? last->seconds : 0;
    *microseconds = last ? last->micros : 0;
}

}  // namespace host
