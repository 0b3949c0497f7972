// Keys and gamepads as the phone's gestures: the touches each one queues, and tilt readings
// while a tilt is held.
#include <gtest/gtest.h>

#include "desktop/GestureKeys.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

namespace {

using desktop::GestureKeys;
using desktop::InputEvent;
using desktop::InputQueue;
using Gesture = GestureKeys::Gesture;
using Kind = InputEvent::Kind;

const engine::Size kScreen{1363, 768};

SDL_Event keyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event buttonEvent(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event stickEvent(int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

std::vector<InputEvent> drain(InputQueue& q) {
    return q.takeDue(1 << 30);
}

TEST(GestureKeys, KeysNameTheirGestures) {
    const struct {
        SDL_Keycode key;
        Gesture gesture;
    } keys[] = {
        {SDLK_UP, Gesture::Jump},         {SDLK_w, Gesture::Jump},
        {SDLK_SPACE, Gesture::Jump},      {SDLK_x, Gesture::Punch},
        {SDLK_j, Gesture::Punch},         {SDLK_RETURN, Gesture::Punch},
        {SDLK_ESCAPE, Gesture::Pause},    {SDLK_p, Gesture::Pause},
        {SDLK_LEFT, Gesture::TiltLeft},   {SDLK_a, Gesture::TiltLeft},
        {SDLK_RIGHT, Gesture::TiltRight}, {SDLK_d, Gesture::TiltRight},
        {SDLK_q, Gesture::None},          {SDLK_DOWN, Gesture::None},
    };
    const GestureKeys defaults(kScreen);
    for (const auto& k : keys)
        EXPECT_EQ(defaults.gestureForKey(k.key), k.gesture) << SDL_GetKeyName(k.key);
    EXPECT_EQ(defaults.gestureForButton(SDL_CONTROLLER_BUTTON_Y), Gesture::None);
    EXPECT_EQ(defaults.gestureForButton(SDL_CONTROLLER_BUTTON_A), Gesture::Jump);
    EXPECT_EQ(defaults.gestureForButton(SDL_CONTROLLER_BUTTON_START), Gesture::Pause);
}

TEST(GestureKeys, JumpIsAnUpwardSwipeFarEnoughToCount) {
    for (const SDL_Event& press :
         {keyEvent(SDLK_SPACE, true), buttonEvent(SDL_CONTROLLER_BUTTON_A, true)}) {
        GestureKeys keys(kScreen);
        InputQueue queue;
        ASSERT_TRUE(keys.handle(press, 100, queue));
        const std::vector<InputEvent> touches = drain(queue);
        ASSERT_EQ(touches.size(), 4u);
        const Kind kinds[] = {Kind::Down, Kind::Move, Kind::Move, Kind::Up};
        for (size_t i = 0; i < touches.size(); ++i) {
            EXPECT_EQ(touches[i].kind, kinds[i]);
            EXPECT_EQ(touches[i].frame, 100 + static_cast<int64_t>(i));
            EXPECT_EQ(touches[i].touchId, GestureKeys::kTouchId);
        }
        const float dy = touches.back().point.y - touches.front().point.y;
        // The runner stage jumps on a rise of more than 5% of the screen's height.
        EXPECT_GT(dy, 0.05f * kScreen.height);
        EXPECT_LT(touches.back().point.y, kScreen.height);
    }
}

TEST(GestureKeys, PunchAndPauseAreTapsWherePunchesAndThePauseButtonAre) {
    const struct {
        SDL_Event event;
        engine::Vec2 point;
    } cases[] = {
        {keyEvent(SDLK_x, true), GestureKeys(kScreen).actionPoint()},
        {buttonEvent(SDL_CONTROLLER_BUTTON_B, true), GestureKeys(kScreen).actionPoint()},
        // The pause button: 100 design points in from the top-left corner, on any screen.
        {keyEvent(SDLK_ESCAPE, true), {100, 668}},
        {buttonEvent(SDL_CONTROLLER_BUTTON_START, true), {100, 668}},
    };
    for (const auto& c : cases) {
        GestureKeys keys(kScreen);
        InputQueue queue;
        ASSERT_TRUE(keys.handle(c.event, 7, queue));
        const std::vector<InputEvent> touches = drain(queue);
        ASSERT_EQ(touches.size(), 2u);
        EXPECT_EQ(touches[0].kind, Kind::Down);
        EXPECT_EQ(touches[1].kind, Kind::Up);
        EXPECT_EQ(touches[0].frame, 7);
        EXPECT_GT(touches[1].frame, 7);
        EXPECT_EQ(touches[0].point, c.point);
        EXPECT_EQ(touches[1].point, c.point);
    }
    EXPECT_EQ(GestureKeys(engine::Size(1280, 720)).pausePoint(), engine::Vec2(93.75f, 626.25f));
}

TEST(GestureKeys, AGestureDuringAnotherWaitsForItsFingerToLift) {
    GestureKeys keys(kScreen);
    InputQueue queue;
    keys.handle(keyEvent(SDLK_UP, true), 10, queue);
    keys.handle(keyEvent(SDLK_UP, false), 10, queue);
    keys.handle(keyEvent(SDLK_x, true), 11, queue);
    const std::vector<InputEvent> touches = drain(queue);
    ASSERT_EQ(touches.size(), 6u);
    EXPECT_EQ(touches[3].kind, Kind::Up);
    EXPECT_EQ(touches[3].frame, 13);
    EXPECT_EQ(touches[4].kind, Kind::Down);
    EXPECT_EQ(touches[4].frame, 14);
}

TEST(GestureKeys, HeldKeysRepeatNoGestureAndOtherKeysPassOn) {
    GestureKeys keys(kScreen);
    InputQueue queue;
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_x, true, true), 1, queue));
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(keys.handle(keyEvent(SDLK_q, true), 1, queue));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(keys.handle(motion, 1, queue));
    EXPECT_TRUE(queue.empty());
}

struct TiltProbe : engine::Layer {
    std::vector<double> readings;
    void onAcceleration(const engine::Acceleration& a) override { readings.push_back(a.x); }
};

TEST(GestureKeys, TiltIsReadEveryFrameWhileHeldAndLevelledOnRelease) {
    testing_support::TestDriver driver;
    engine::Scene* scene = engine::Scene::create();
    auto* probe = engine::makeAutoreleased<TiltProbe>();
    probe->setAccelerometerEnabled(true);
    scene->addChild(probe);
    driver.director().runWithScene(scene);
    engine::EventDispatcher& dispatcher = driver.director().getEventDispatcher();

    GestureKeys keys(kScreen);
    InputQueue queue;
    keys.tick(dispatcher, 0);  // nothing held: no reading
    keys.handle(keyEvent(SDLK_RIGHT, true), 0, queue);
    keys.tick(dispatcher, 0);
    keys.tick(dispatcher, 0);
    keys.handle(keyEvent(SDLK_LEFT, true), 0, queue);  // both held: level
    keys.tick(dispatcher, 0);
    keys.handle(keyEvent(SDLK_RIGHT, false), 0, queue);
    keys.tick(dispatcher, 0);
    keys.handle(keyEvent(SDLK_LEFT, false), 0, queue);
    keys.tick(dispatcher, 0);
    keys.tick(dispatcher, 0);  // level again: quiet
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 0, queue);
    keys.tick(dispatcher, 0);
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), 0, queue);
    keys.handle(stickEvent(32767), 0, queue);
    keys.tick(dispatcher, 0);
    keys.handle(stickEvent(-4000), 0, queue);  // inside the dead zone
    keys.tick(dispatcher, 0);
    EXPECT_TRUE(queue.empty());
    const double t = GestureKeys::kTilt;
    EXPECT_EQ(probe->readings, (std::vector<double>{t, t, 0, -t, 0, -t, t, 0}));
}

}  // namespace
