// Key actions to the touches and tilts of the screen shown.
#include "desktop/GestureKeys.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace desktop {

using host::InputEvent;
using host::InputQueue;

// Turns bound keys, gamepad buttons and the left stick into touches and tilt readings. handle()
// finds the action and calls press() or release(), which count its holders in held_ and queue its
// finger's events; moveHeldFingers() drags the fingers still down, and tick() dispatches tilt
// readings at a fixed rate. Where an action acts is asked at its first press and kept until its
// last release, so a change of screen in between does not redirect it.
GestureKeys::GestureKeys(KeyBindings bindings, Resolver resolver)
    : bindings_(std::move(bindings)), resolver_(std::move(resolver)) {
    // The screen is looked up at each press, not now, so the answer follows whichever screen is
    // shown then.
    if (!resolver_)
        resolver_ = [](KeyAction action) {
            KeyControls* screen = KeyControls::onScreen();
            return screen ? screen->keyTarget(action) : KeyTarget{};
        };
}

double GestureKeys::tilt() const {
    // A key held wins over the device; two held together add up, to a full reading.
    bool tilting = false;
    double sum = 0;
    for (const Held& h : held_)
        if (h.holders > 0 && h.target.kind == KeyTarget::Kind::Tilt) {
            tilting = true;
            sum += h.target.fTilt;
        }
    // Opposite keys of -1 and 1 sum to 0 and still keep the device out, which is why tilting is
    // tracked apart from the sum.
    if (tilting) return std::clamp(sum, -1.0, 1.0);
    return device_.value_or(0);
}

void GestureKeys::press(KeyAction action, int64_t frame, InputQueue& queue) {
    Held& h = held_[index(action)];
    // A second key for the same action is only counted; the gesture is not started again.
    if (h.holders++ > 0) return;
    h.target = resolver_(action);
    const KeyTarget& t = h.target;
    // A gesture begun while the last of this action is under way follows it, so its finger is
    // never down twice.
    const int64_t f = std::max(frame, h.busyUntil + 1);
    InputEvent e;
    e.touchId = kTouchId + static_cast<int>(index(action));
    // Queues one event and moves busyUntil to its frame, so calls must go in frame order. With
    // busyUntil at 12, a tap pressed on frame 11 goes down at 13 and up at 15.
    auto at = [&](int64_t frameOffset, InputEvent::Kind kind, engine::Vec2 p) {
        e.frame = f + frameOffset;
        e.kind = kind;
        e.point = p;
        queue.push(e);
        h.busyUntil = e.frame;
    };
    using Kind = InputEvent::Kind;
    switch (t.kind) {
        case KeyTarget::Kind::Tap:
            at(0, Kind::Down, t.point);
            at(2, Kind::Up, t.point);
            break;
        case KeyTarget::Kind::DoubleTap:
            at(0, Kind::Down, t.point);
            at(2, Kind::Up, t.point);
            at(3, Kind::Down, t.point);
            at(5, Kind::Up, t.point);
            break;
        case KeyTarget::Kind::Swipe: {
            // At least one move, so the division below never divides by zero. Three moves go a
            // third of the way on each of f+1 to f+3, and the finger lifts at f+4.
            const int moves = std::max(t.nMoves, 1);
            at(0, Kind::Down, t.point);
            for (int k = 1; k <= moves; ++k)
                at(k, Kind::Move, t.point + t.move * (static_cast<float>(k) / moves));
            at(moves + 1, Kind::Up, t.point + t.move);
            break;
        }
        case KeyTarget::Kind::Hold:
            at(0, Kind::Down, t.point);
            // No Up is queued yet: moveHeldFingers() carries the finger on from h.at, and
            // release() lifts it there.
            h.fingerDown = true;
            h.at = t.point;
            break;
        // A tilt queues no touch; tilt() reads it from held_ for as long as it is held.
        default:
            break;
    }
}

void GestureKeys::release(KeyAction action, int64_t frame, InputQueue& queue) {
    Held& h = held_[index(action)];
    if (h.holders == 0 || --h.holders > 0) return;
    // Taps and swipes had their Up queued at the press; only a held finger is still to be lifted.
    if (h.fingerDown) {
        InputEvent e;
        e.touchId = kTouchId + static_cast<int>(index(action));
        // The Down may have been put off to a later frame, and the Up must not come before it.
        e.frame = std::max(frame, h.busyUntil);
        e.kind = InputEvent::Kind::Up;
        e.point = h.at;
        queue.push(e);
        h.busyUntil = e.frame;
        h.fingerDown = false;
    }
    h.target = {};
}

void GestureKeys::releaseAll(int64_t frame, InputQueue& queue) {
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i].holders == 0) continue;
        // Leaves one holder, whatever the count, so that a single release() lifts the finger and
        // clears the target.
        held_[i].holders = 1;
        release(static_cast<KeyAction>(i), frame, queue);
    }
    // Forgotten here, or the stick's next motion would release an arrow that a key may be holding
    // by then.
    stickHeld_ = {};
}

void GestureKeys::moveHeldFingers(int64_t frame, double dt, InputQueue& queue) {
    for (size_t i = 0; i < held_.size(); ++i) {
        Held& h = held_[i];
        if (!h.fingerDown || dt <= 0) continue;
        // For a held finger move is a speed per second, not the whole way as in a swipe: 60 over
        // 0.5 s adds 30.
        h.at = h.at + h.target.move * static_cast<float>(dt);
        InputEvent e;
        e.touchId = kTouchId + static_cast<int>(i);
        e.frame = std::max(frame, h.busyUntil);
        e.kind = InputEvent::Kind::Move;
        e.point = h.at;
        queue.push(e);
    }
}

void GestureKeys::stick(SDL_GameControllerAxis axis, double value, int64_t frame,
                        InputQueue& queue) {
    std::optional<KeyAction>& held = stickHeld_[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
    // SDL's y axis points down.
    const KeyAction less = axis == SDL_CONTROLLER_AXIS_LEFTX ? KeyAction::Left : KeyAction::Up;
    const KeyAction more = axis == SDL_CONTROLLER_AXIS_LEFTX ? KeyAction::Right : KeyAction::Down;
    // Between the two thresholds the present state stands, so a stick trembling near 0.5 does not
    // flutter: 0.6 presses, 0.4 keeps, 0.3 lets go.
    std::optional<KeyAction> now = held;
    if (std::fabs(value) < kStickRelease) now.reset();
    if (value <= -kStickPress) now = less;
    if (value >= kStickPress) now = more;
    if (now == held) return;
    if (held) release(*held, frame, queue);
    held = now;
    if (held) press(*held, frame, queue);
}

bool GestureKeys::handle(const SDL_Event& event, int64_t frame, InputQueue& queue) {
    std::optional<KeyAction> action;
    bool pressed = false;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            action = actionForKey(event.key.keysym.sym);
            pressed = event.type == SDL_KEYDOWN;
            // Held keys repeat; an action is one press.
            if (action && event.key.repeat) return true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            action = actionForButton(event.cbutton.button);
            pressed = event.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const auto axis = static_cast<SDL_GameControllerAxis>(event.caxis.axis);
            if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)
                return false;
            // SDL's axis reaches -32768, which would come out just past -1.
            stick(axis, std::clamp(event.caxis.value / 32767.0, -1.0, 1.0), frame, queue);
            return true;
        }
        default:
            return false;
    }
    if (!action) return false;
    if (pressed)
        press(*action, frame, queue);
    else
        release(*action, frame, queue);
    return true;
}

void GestureKeys::tick(engine::EventDispatcher& dispatcher, double timestamp, double dt) {
    constexpr double kInterval = engine::Acceleration::kInterval;
    // Frames of exactly the interval must give one reading each, rounding aside.
    constexpr double kSlack = 1e-6;
    sinceReading_ += std::max(dt, 0.0);
    int due = 0;
    while (sinceReading_ + kSlack >= kInterval && due < kMaxCatchUp) {
        sinceReading_ -= kInterval;
        ++due;
    }
    // A whole interval left after kMaxCatchUp readings is a stall's remainder and is dropped.
    if (sinceReading_ >= kInterval) sinceReading_ = 0;
    for (int i = 0; i < due; ++i) {
        const double reading = tilt();
        // Readings of 0.4, 0, 0 send 0.4 and one 0, then nothing.
        if (reading == 0 && lastReading_ == 0) continue;
        lastReading_ = reading;
        InputEvent e;
        e.kind = InputEvent::Kind::Tilt;
        e.x = reading;
        InputQueue::dispatch(e, dispatcher, timestamp);
    }
}

}  // namespace desktop
