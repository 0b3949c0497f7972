// The boss worlds' physics patterns, built twice: through the engine's physics world (bodies on
// nodes) and directly on the solver with the same numbers and a hand-written node sync, so the
// two can be timed side by side and checked for bodies that pass through the edges.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/PhysicsDefs.h"
#include "engine/scene/Scene.h"

namespace bench {

// Window 1363x768 points, scale 1.
inline constexpr float kWidth = 1363, kHeight = 768;
inline constexpr float kFrame = 1.0f / 60;

// The forest: an edge box of (5 W, 2 H) centred at (0.5 W, 1.14 H), floor at 0.14 H, and
// logs of 150x32 points (box 150 x 0.8 x 32, density 100.5 + 50000 added, friction 0.7, no
// bounce) dropped in four columns of seven from above the screen at 900 points/s.
inline constexpr float kFloorY = 0.14f * kHeight;
inline constexpr float kLogWidth = 150, kLogHeight = 32;

// The ice: an edge box of (2 W, 0.86 H) at (0.5 W, 0.57 H) and rocks of radius 30 (density 10,
// full bounce, no friction, no gravity) thrown left at 800 points/s.
inline constexpr float kRockRadius = 30;

class PhysicsPattern {
  public:
    virtual ~PhysicsPattern() = default;
    // One frame: the drag anchors move, then one frame of physics and the node sync.
    virtual void frame() = 0;
    // Drops `count` logs of the 4x7 pattern (the first `count` of it).
    virtual void dropLogs(int count) = 0;
    // Two drag anchors joined to the first two logs, each circling 150 points around its log.
    virtual void addDrags() = 0;
    virtual void throwRocks(int count) = 0;
    // Bodies whose centre is below the floor by more than a log height (fell through).
    virtual int bodiesBelowFloor() const = 0;
    virtual int contacts() const = 0;
};

// With `def` the engine world; the bare one uses def's step, sub-steps and iterations too.
// `scale` multiplies the logs' and rocks' sizes (the game's vertical scale factor: smaller on
// small screens, where thinner logs pass through edges more easily).
std::unique_ptr<PhysicsPattern> makeEnginePattern(bool forest, const engine::PhysicsWorldDef& def,
                                                  float scale = 1);
std::unique_ptr<PhysicsPattern> makeBarePattern(bool forest, const engine::PhysicsWorldDef& def,
                                                float scale = 1);

}  // namespace bench
