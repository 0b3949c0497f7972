// The sea boss: steer the boat by tilting so that an anchor thrown while the serpent's head is
// out meets it, throw with a tap at the moment it will, and steer clear of the balls the tail
// spits at the boat.
#pragma once

#include <deque>

#include "autoplay/StagePlayer.h"
#include "engine/core/Geometry.h"

class LevelFiveMonsterScene;

namespace autoplay {

class SeaBossPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit SeaBossPlayer(LevelFiveMonsterScene& stage, bool keys = false)
        : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

    // Whether an anchor thrown `delay` seconds from now from a boat at x meets the head, which
    // came up at `emerged` (game time) at `head` (x, and y under water).
    bool throwHits(double now, double delay, float boatX, double emerged, engine::Vec2 head) const;

  private:
    void steer(double now, Hands& hands, float x);

    LevelFiveMonsterScene& stage_;
    bool bKeys_;
    double emerged_ = -1;  // when the head began its current rise
    engine::Vec2 headStart_;
    bool headMoving_ = false;
    double nextThrow_ = 0;
    struct Pending {
        double due;
        float dx;
    };
    std::deque<Pending> steering_;  // boat moves on their way as readings
};

}  // namespace autoplay
