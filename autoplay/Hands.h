// The bot's hands: the gestures a player makes on the touch screen and with the device's tilt,
// planned on what the bot sees and carried out a reaction time later, one step a frame, as the
// game's input like any player's.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/flow/KeyControls.h"

namespace autoplay {

// One input a player makes: a finger's down, move or up, an accelerometer reading, or a key
// action pressed or let go (which the host makes the press of a key bound to it).
struct PlayerInput {
    enum class Kind { Down, Move, Up, Tilt, Key };
    Kind kind = Kind::Down;
    int touchId = 1;
    engine::Vec2 point;          // window points, origin bottom left (touches)
    double x = 0, y = 0, z = 0;  // the reading, in g (tilts)
    int key = 0;                 // a KeyAction (keys)
    bool pressed = false;
    bool operator==(const PlayerInput&) const = default;
};

class Hands {
  public:
    // Frames are 1/60 s apart: one step of a gesture a frame.
    static constexpr double kStep = 1.0 / 60.0;

    explicit Hands(double reactionSeconds) : reaction_(reactionSeconds) {}

    double reaction() const { return reaction_; }
    // When a gesture planned now starts and ends (its last step): one finger does one gesture
    // at a time, so a new one waits for the one it follows.
    double startOfNext(double now) const;

    // A finger down and up again a frame later, starting no earlier than notBefore. Returns
    // when it lifts.
    double tap(double now, engine::Vec2 p, int touchId = 1, double notBefore = 0);
    // Down at from, `steps` moves on a straight line, up at to. Returns when it lifts.
    double swipe(double now, engine::Vec2 from, engine::Vec2 to, int steps, int touchId = 1,
                 double notBefore = 0);
    // A finger held on the screen: down, moved step by step, up. Each returns when it happens.
    double press(double now, engine::Vec2 p, int touchId = 1);
    double drag(double now, engine::Vec2 p, int touchId = 1);
    double release(double now, engine::Vec2 p, int touchId = 1);
    // A reading of the accelerometer.
    void tilt(double now, double x, double y, double z);
    // A key pressed, or let go, no earlier than notBefore; returns when. Keys take their turn
    // with the fingers: one step of either a frame.
    double key(double now, KeyAction action, bool pressed, double notBefore = 0);
    // Pressed and let go a frame later; returns when it is let go.
    double keyTap(double now, KeyAction action, double notBefore = 0);

    // The steps due at `now` or before, in order.
    std::vector<PlayerInput> takeDue(double now);
    // Nothing planned is left to do.
    bool idle() const { return planned_.empty(); }
    // Drops every plan (a new scene: what was aimed at is gone). A finger that is down lifts
    // at once where it last was, and a key held is let go, so nothing is left held.
    std::vector<PlayerInput> letGo();

  private:
    struct Step {
        double due;
        PlayerInput input;
    };
    void add(double due, const PlayerInput& input);

    double reaction_;
    double lastStep_ = -1e9;  // long ago: the first gesture waits for nothing
    std::deque<Step> planned_;
    std::map<int, engine::Vec2> down_;  // fingers on the screen, where they are
    std::set<int> keysDown_;
};

}  // namespace autoplay
