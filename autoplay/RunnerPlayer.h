// The runner stages: punch what comes within reach, jump (twice where once is not enough) over
// hazards and onto or over blocks, and call Grum when the screen fills with enemies. Jumps are
// chosen by playing the next seconds forward with the hero's own motion for each way of jumping
// and taking the first that comes through unhurt.
#pragma once

#include <deque>

#include "autoplay/StagePlayer.h"

class EnemyObject;
class RunnerScene;

namespace autoplay {

class RunnerPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit RunnerPlayer(RunnerScene& stage, bool keys = false) : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

    // Frames from now at which the touch ends of the jumps happen (-1: no such jump).
    struct Jumps {
        int nFirst = -1;
        int nSecond = -1;
    };
    // What the next frames cost with those jumps: hazards and enemies met in the air, and
    // blocks run into (lower is better; 0 is a clean run). A block costs more for every time
    // the hero was pushed back lately: held up long enough, a hurt is the better way on.
    int cost(const Jumps& jumps, int nHorizon) const;

  private:
    void punch(double now, Hands& hands);
    void jump(double now, Hands& hands);
    void callGrum(double now, Hands& hands);
    // The frame (from now) at which an enemy first meets the hero where he stands; -1: never
    // within `nFrames`.
    int framesToContact(const EnemyObject& enemy, int nFrames) const;

    RunnerScene& stage_;
    bool bKeys_;
    double fNoJumpBefore_ = 0;   // a planned jump's landing is not over yet
    double fNoPunchBefore_ = 0;  // a planned tap's punch still covers the hero
    double fNoGrumBefore_ = 0;
    int nLastState_ = -1;
    std::deque<double> vecPushedBack_;  // when the hero was last pushed back by a block
    bool bPushedBack_ = false;
    double fPunchSeen_ = -1;  // when the current punch was seen to start
};

}  // namespace autoplay
