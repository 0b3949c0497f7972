// What the bot does on one kind of scene: each frame it looks at the scene through the stage's
// own members and plans gestures for the hands. One player per stage class.
#pragma once

#include "autoplay/Hands.h"

namespace engine {
class Node;
}

namespace autoplay {

class StagePlayer {
  public:
    virtual ~StagePlayer() = default;
    // One frame. `now` is the game time in seconds; whatever it plans the hands carry out a
    // reaction time later.
    virtual void play(double now, Hands& hands) = 0;
};

// The centre of a node in window points (where a finger presses a button).
engine::Vec2 screenCentre(const engine::Node& node);

}  // namespace autoplay
