// The ice boss: keep a finger on the screen and move the hero behind his shield up and down to
// where the next rock coming at him will be, so that every rock goes back at the dragon.
#pragma once

#include <deque>
#include <map>

#include "autoplay/StagePlayer.h"
#include "engine/core/Geometry.h"

class LevelTwoMonsterScene;

namespace autoplay {

class IceBossPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit IceBossPlayer(LevelTwoMonsterScene& stage, bool keys = false)
        : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

    // Where (y) a rock at `p` moving at `v` points a second crosses x, bouncing off the floor
    // and the roof between yLow and yHigh; false if it never comes to x.
    static bool crossing(engine::Vec2 p, engine::Vec2 v, float x, float yLow, float yHigh, float& y,
                         float& seconds);

  private:
    // Where the hero should stand for the soonest rock that will reach him (fallback when none
    // does), inside his band; updates the rocks seen.
    float aim(float fallback);
    void playWithKeys(double now, Hands& hands);

    LevelTwoMonsterScene& stage_;
    bool bKeys_;
    std::map<const void*, engine::Vec2> lastSeen_;  // each rock where it was a frame ago
    bool down_ = false;
    engine::Vec2 finger_;     // where the finger will be after every planned move
    float plannedY_ = 0;      // where the hero will be after them
    double lastMoveDue_ = 0;  // when the last planned move arrives
    // Keys: the way the shield moves from each planned press or release on (1 up, -1 down),
    // and the way it moves after all of them.
    struct Change {
        double due;
        int way;
    };
    std::deque<Change> changes_;
    int way_ = 0;  // in effect now
    int plannedWay_ = 0;
};

}  // namespace autoplay
