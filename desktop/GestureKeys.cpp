// Keys and gamepad buttons to the touches of gestures.
#include "desktop/GestureKeys.h"

#include <algorithm>
#include <cmath>

namespace desktop {

using host::InputEvent;
using host::InputQueue;

void GestureKeys::releaseAll() {
    leftHeld_ = rightHeld_ = false;
    keyTilt_ = 0;
    stick_ = 0;
}

engine::Vec2 GestureKeys::pausePoint() const {
    // The game puts its pause button one button size (100 design points, scaled with the
    // screen's height) in from the top-left corner.
    const float button = 100.0f * screen_.height / 768.0f;
    return {button, screen_.height - button};
}

double GestureKeys::tilt() const {
    // A key or the stick held wins over the device; together they add up, to a full reading.
    if (keyTilt_ != 0 || stick_ != 0)
        return std::clamp(keyTilt_ * kTilt + stick_ * kTilt, -1.0, 1.0);
    return device_.value_or(0);
}

void GestureKeys::start(Gesture gesture, int64_t frame, InputQueue& queue) {
    // A gesture begun while the last is under way follows it, so the finger is never down twice.
    const int64_t f = std::max(frame, busyUntil_ + 1);
    InputEvent e;
    e.touchId = kTouchId;
    e.point = gesture == Gesture::Pause ? pausePoint() : actionPoint();
    auto at = [&](int64_t frameOffset, InputEvent::Kind kind, engine::Vec2 p) {
        e.frame = f + frameOffset;
        e.kind = kind;
        e.point = p;
        queue.push(e);
    };
    const engine::Vec2 p = e.point;
    if (gesture == Gesture::Jump) {
        // Well past the 5% of the screen's height that makes a swipe a jump.
        const engine::Vec2 top = p + engine::Vec2(0, 0.15f * screen_.height);
        at(0, InputEvent::Kind::Down, p);
        at(1, InputEvent::Kind::Move, p + engine::Vec2(0, 0.075f * screen_.height));
        at(2, InputEvent::Kind::Move, top);
        at(3, InputEvent::Kind::Up, top);
        busyUntil_ = f + 3;
    } else {
        at(0, InputEvent::Kind::Down, p);
        at(2, InputEvent::Kind::Up, p);
        busyUntil_ = f + 2;
    }
}

void GestureKeys::hold(Gesture gesture, bool pressed) {
    (gesture == Gesture::TiltLeft ? leftHeld_ : rightHeld_) = pressed;
    keyTilt_ = (rightHeld_ ? 1 : 0) - (leftHeld_ ? 1 : 0);
}

bool GestureKeys::handle(const SDL_Event& event, int64_t frame, InputQueue& queue) {
    Gesture g = Gesture::None;
    bool pressed = false;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            g = gestureForKey(event.key.keysym.sym);
            pressed = event.type == SDL_KEYDOWN;
            // Held keys repeat; a gesture is one press.
            if (g != Gesture::None && event.key.repeat) return true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            g = gestureForButton(event.cbutton.button);
            pressed = event.type == SDL_CONTROLLERBUTTONDOWN;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return false;
            const double v = event.caxis.value / 32767.0;
            stick_ = std::fabs(v) < kStickDeadZone ? 0 : std::clamp(v, -1.0, 1.0);
            return true;
        }
        default:
            return false;
    }
    if (g == Gesture::None) return false;
    if (g == Gesture::TiltLeft || g == Gesture::TiltRight)
        hold(g, pressed);
    else if (pressed)
        start(g, frame, queue);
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
    if (sinceReading_ >= kInterval) sinceReading_ = 0;
    for (int i = 0; i < due; ++i) {
        const double reading = tilt();
        if (reading == 0 && lastReading_ == 0) continue;
        lastReading_ = reading;
        InputEvent e;
        e.kind = InputEvent::Kind::Tilt;
        e.x = reading;
        InputQueue::dispatch(e, dispatcher, timestamp);
    }
}

}  // namespace desktop
