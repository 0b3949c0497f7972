// Keys and gamepads play through the input a phone's player has. Each key or button stands for
// one of the game's key actions (KeyBindings); on its press the screen shown says where that
// action acts (KeyControls), and this turns the answer into touches and tilt readings: a tap on
// the screen's control, a swipe, a finger held down and moved while the key is held, or a tilt
// held at the engine's accelerometer rate (engine::Acceleration, which also sets the sign:
// positive x tilts to the right). The gamepad's left stick moves as the arrows do. A device
// accelerometer tilts while no key does.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "desktop/KeyBindings.h"
#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "game/flow/KeyControls.h"
#include "host/InputQueue.h"

namespace desktop {

class GestureKeys {
  public:
    // Where an action acts; the running screen's answer unless a test gives its own.
    using Resolver = std::function<KeyTarget(KeyAction)>;

    // The fingers of the actions: this id plus the action's number, apart from the mouse's, the
    // screen's and the host's own taps.
    static constexpr int kTouchId = 900;
    static constexpr int kFirstFreeTouchId = kTouchId + kKeyActionCount;
    // The stick's travel that presses an arrow, and that lets it go again.
    static constexpr double kStickPress = 0.5;
    static constexpr double kStickRelease = 0.35;

    explicit GestureKeys(KeyBindings bindings = KeyBindings::defaults(),
                         Resolver resolver = nullptr);

    const KeyBindings& bindings() const { return bindings_; }
    // New bindings, nothing held (the caller lets go of everything first).
    void setBindings(KeyBindings bindings) { bindings_ = std::move(bindings); }
    std::optional<KeyAction> actionForKey(SDL_Keycode key) const { return bindings_.forKey(key); }
    std::optional<KeyAction> actionForButton(int button) const {
        return bindings_.forButton(button);
    }

    // Queues the input of the action an event stands for; false when the event is none of the
    // bindings' (the caller passes it on).
    bool handle(const SDL_Event& event, int64_t frame, host::InputQueue& queue);
    // An action pressed and let go by whatever stands for it (a key, a button, the stick). An
    // action held by two at once is let go with the last.
    void press(KeyAction action, int64_t frame, host::InputQueue& queue);
    void release(KeyAction action, int64_t frame, host::InputQueue& queue);
    // Lets go of everything held (a gamepad unplugged, the window left): held fingers lift.
    void releaseAll(int64_t frame, host::InputQueue& queue);
    bool isHeld(KeyAction action) const { return held_[index(action)].holders > 0; }

    // The device accelerometer's x reading (engine::Acceleration's convention), or nothing when
    // there is no device or it has no data. Used while no key tilts.
    void setDeviceTilt(std::optional<double> x) { device_ = x; }
    // Once per frame of dt seconds, before the frame's input is delivered: the held fingers'
    // moves, queued for this frame.
    void moveHeldFingers(int64_t frame, double dt, host::InputQueue& queue);
    // Once per frame: the readings due at the engine's accelerometer rate while something tilts,
    // and one level reading once it stops. After a stall of more than kMaxCatchUp readings the
    // rest are dropped, not delivered in a burst.
    void tick(engine::EventDispatcher& dispatcher, double timestamp, double dt);
    static constexpr int kMaxCatchUp = 4;
    double tilt() const;

  private:
    struct Held {
        int holders = 0;
        KeyTarget target;
        bool fingerDown = false;
        engine::Vec2 at;         // a held finger, where it is
        int64_t busyUntil = -1;  // the last frame of the tap or swipe under way
    };
    static size_t index(KeyAction action) { return static_cast<size_t>(action); }
    void stick(SDL_GameControllerAxis axis, double value, int64_t frame, host::InputQueue& queue);

    KeyBindings bindings_;
    Resolver resolver_;
    std::array<Held, kKeyActionCount> held_;
    std::array<std::optional<KeyAction>, 2> stickHeld_;  // x and y
    std::optional<double> device_;
    double lastReading_ = 0;
    double sinceReading_ = 0;  // seconds of frames since the last reading was due
};

}  // namespace desktop
