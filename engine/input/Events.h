// Input events and the listeners nodes attach to receive them.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

class Touch {
  public:
    int getId() const { return id_; }
    // Window points, origin bottom left.
    Vec2 getLocation() const { return location_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void begin(int id, Vec2 location) {
        id_ = id;
        location_ = previous_ = start_ = location;
    }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

  private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

// One accelerometer reading. This is the one place its convention is set; every host converts
// what its device reports into it.
// - Units: the pull of gravity (1 = 9.81 m/s^2).
// - Axes: those of the screen as the game is shown on it: x toward its right edge, y toward
//   its top edge, z out of the screen toward the player.
// - Sign: the reading points where gravity pulls. A device lying flat, screen up, reads
//   (0, 0, -1); held upright it reads (0, -1, 0); tipped so that the screen's right edge is
//   lower than its left, x is positive (a game steering by x moves things to the right).
// - Rate: hosts deliver one reading every kInterval seconds of game time while the device (or
//   what stands in for it) has something to report, whatever the frame rate.
struct Acceleration {
    static constexpr double kInterval = 1.0 / 60;

    double x = 0, y = 0, z = 0;
    double timestamp = 0;
};

// Host key codes: letters and digits are their ASCII values; the rest below.
enum class KeyCode : int {
    Unknown = 0,
    Escape = 27,
    Space = 32,
    Back = 0x1000,
    Left,
    Right,
    Up,
    Down,
    Enter,
    Pause,
};

class EventListener : public Ref {
  public:
    enum class Kind { TouchAllAtOnce, TouchOneByOne, Acceleration, Keyboard, PhysicsContact };
    Kind kind() const { return kind_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getOwner() const { return owner_; }
    void setOwner(Node* owner) { owner_ = owner; }

  protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

  private:
    Kind kind_;
    bool enabled_ = true;
    Node* owner_ = nullptr;
};

// Gets every touch of a gesture that no listener in front has swallowed, all together.
class TouchAllAtOnceListener : public EventListener {
  public:
    using Handler = std::function<void(const std::vector<Touch*>&)>;
    static TouchAllAtOnceListener* create();
    bool init() { return true; }
    TouchAllAtOnceListener() : EventListener(Kind::TouchAllAtOnce) {}
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;
};

// Gets one touch at a time; returning false from onTouchBegan refuses the touch (later events of
// it never arrive here); a claimed touch is kept from listeners behind when swallowing is on.
class TouchOneByOneListener : public EventListener {
  public:
    static TouchOneByOneListener* create();
    bool init() { return true; }
    TouchOneByOneListener() : EventListener(Kind::TouchOneByOne) {}
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved, onTouchEnded, onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

  private:
    bool swallow_ = false;
};

class AccelerationListener : public EventListener {
  public:
    static AccelerationListener* create(std::function<void(const Acceleration&)> handler);
    bool init(std::function<void(const Acceleration&)> handler) {
        onAcceleration = std::move(handler);
        return true;
    }
    AccelerationListener() : EventListener(Kind::Acceleration) {}
    std::function<void(const Acceleration&)> onAcceleration;
};

class KeyboardListener : public EventListener {
  public:
    static KeyboardListener* create();
    bool init() { return true; }
    KeyboardListener() : EventListener(Kind::Keyboard) {}
    std::function<void(KeyCode)> onKeyPressed, onKeyReleased;
};

}  // namespace engine
