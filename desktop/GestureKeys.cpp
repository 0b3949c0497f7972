// Keys and gamepad buttons to gestures.
#include "desktop/GestureKeys.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {
using Gesture = GestureKeys::Gesture;

struct Binding {
    int code;
    Gesture gesture;
};

// Keys: arrows or WASD, space to jump, X/J/Enter to punch, Escape/P/Pause to pause.
constexpr Binding kKeys[] = {
    {SDLK_UP, Gesture::Jump},       {SDLK_w, Gesture::Jump},     {SDLK_SPACE, Gesture::Jump},
    {SDLK_x, Gesture::Punch},       {SDLK_j, Gesture::Punch},    {SDLK_RETURN, Gesture::Punch},
    {SDLK_ESCAPE, Gesture::Pause},  {SDLK_p, Gesture::Pause},    {SDLK_PAUSE, Gesture::Pause},
    {SDLK_LEFT, Gesture::TiltLeft}, {SDLK_a, Gesture::TiltLeft}, {SDLK_RIGHT, Gesture::TiltRight},
    {SDLK_d, Gesture::TiltRight},
};

// Gamepad buttons: A or up to jump, B/X to punch, Start to pause, the pad's sides to tilt.
constexpr Binding kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, Gesture::Jump},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Gesture::Jump},
    {SDL_CONTROLLER_BUTTON_B, Gesture::Punch},
    {SDL_CONTROLLER_BUTTON_X, Gesture::Punch},
    {SDL_CONTROLLER_BUTTON_START, Gesture::Pause},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Gesture::TiltLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Gesture::TiltRight},
};

template <size_t N>
Gesture lookUp(const Binding (&table)[N], int code) {
    for (const Binding& b : table)
        if (b.code == code) return b.gesture;
    return Gesture::None;
}
}  // namespace

GestureKeys::Gesture GestureKeys::gestureForKey(SDL_Keycode key) {
    return lookUp(kKeys, key);
}

GestureKeys::Gesture GestureKeys::gestureForButton(int button) {
    return lookUp(kButtons, button);
}

engine::Vec2 GestureKeys::pausePoint() const {
    // The game puts its pause button one button size (100 design points, scaled with the
    // screen's height) in from the top-left corner.
    const float button = 100.0f * screen_.height / 768.0f;
    return {button, screen_.height - button};
}

double GestureKeys::tilt() const {
    return std::clamp(keyTilt_ * kTilt + stick_ * kTilt, -1.0, 1.0);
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

void GestureKeys::tick(engine::EventDispatcher& dispatcher, double timestamp) {
    const double reading = tilt();
    if (reading == 0 && lastReading_ == 0) return;
    lastReading_ = reading;
    InputEvent e;
    e.kind = InputEvent::Kind::Tilt;
    e.x = reading;
    InputQueue::dispatch(e, dispatcher, timestamp);
}

}  // namespace desktop
