// Keys and gamepads stand in for the phone's gestures: jump is an upward swipe, punch a tap,
// pause a tap on the pause button, and tilting comes from the arrow keys or the left stick (or
// a device accelerometer, when nothing is held) as readings at the engine's accelerometer rate
// (engine::Acceleration, which also sets the sign: positive x tilts to the right).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "desktop/KeyBindings.h"
#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "host/InputQueue.h"

namespace desktop {

class GestureKeys {
  public:
    using Gesture = desktop::Gesture;

    // Touches made for gestures use this finger id, apart from the mouse's and the screen's.
    static constexpr int kTouchId = 900;
    // The reading a held key gives; a full stick gives the same.
    static constexpr double kTilt = 0.5;
    static constexpr double kStickDeadZone = 0.25;

    explicit GestureKeys(engine::Size screen, KeyBindings bindings = KeyBindings::defaults())
        : screen_(screen), bindings_(std::move(bindings)) {}

    Gesture gestureForKey(SDL_Keycode key) const { return bindings_.forKey(key); }
    Gesture gestureForButton(int controllerButton) const {
        return bindings_.forButton(controllerButton);
    }
    // Lets go of every held tilt (a gamepad unplugged, the window left).
    void releaseAll();

    // Queues the touches of the gesture an event stands for; false when the event is none of
    // these gestures' (the caller passes it on).
    bool handle(const SDL_Event& event, int64_t frame, host::InputQueue& queue);
    // The device accelerometer's x reading (engine::Acceleration's convention), or nothing when
    // there is no device or it has no data. Used while no key and no stick tilts.
    void setDeviceTilt(std::optional<double> x) { device_ = x; }
    // Once per frame of dt seconds: the readings due at the engine's accelerometer rate while
    // something tilts, and one level reading once it stops. After a stall of more than
    // kMaxCatchUp readings the rest are dropped, not delivered in a burst.
    void tick(engine::EventDispatcher& dispatcher, double timestamp, double dt);
    static constexpr int kMaxCatchUp = 4;
    // Where the gestures touch the screen (scene points).
    engine::Vec2 actionPoint() const { return {0.5f * screen_.width, 0.35f * screen_.height}; }
    engine::Vec2 pausePoint() const;
    double tilt() const;

  private:
    void start(Gesture gesture, int64_t frame, host::InputQueue& queue);
    void hold(Gesture gesture, bool pressed);

    engine::Size screen_;
    KeyBindings bindings_;
    int64_t busyUntil_ = -1;  // the last frame of the gesture under way
    int keyTilt_ = 0;         // -1 left, 1 right
    bool leftHeld_ = false, rightHeld_ = false;
    double stick_ = 0;
    std::optional<double> device_;
    double lastReading_ = 0;
    double sinceReading_ = 0;  // seconds of frames since the last reading was due
};

}  // namespace desktop
