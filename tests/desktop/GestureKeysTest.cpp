// Keys and gamepads as the phone's gestures: the touches each one queues, and tilt readings
// while a tilt is held (keys, the stick, a device accelerometer) at the engine's rate.
#include <gtest/gtest.h>

#include "desktop/DeviceTilt.h"
#include "desktop/GestureKeys.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

namespace {

using desktop::GestureKeys;
using host::InputEvent;
using host::InputQueue;
using Gesture = GestureKeys::Gesture;
using Kind = InputEvent::Kind;

const engine::Size kScreen{1363, 768};
constexpr double kReadingInterval = engine::Acceleration::kInterval;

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
    keys.tick(dispatcher, 0, kReadingInterval);  // nothing held: no reading
    keys.handle(keyEvent(SDLK_RIGHT, true), 0, queue);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_LEFT, true), 0, queue);  // both held: level
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_RIGHT, false), 0, queue);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_LEFT, false), 0, queue);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.tick(dispatcher, 0, kReadingInterval);  // level again: quiet
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 0, queue);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), 0, queue);
    keys.handle(stickEvent(32767), 0, queue);
    keys.tick(dispatcher, 0, kReadingInterval);
    keys.handle(stickEvent(-4000), 0, queue);  // inside the dead zone
    keys.tick(dispatcher, 0, kReadingInterval);
    EXPECT_TRUE(queue.empty());
    const double t = GestureKeys::kTilt;
    EXPECT_EQ(probe->readings, (std::vector<double>{t, t, 0, -t, 0, -t, t, 0}));
}

// A layer on the running scene that records every reading, for the tests below.
class TiltSources : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        probe_ = engine::makeAutoreleased<TiltProbe>();
        probe_->setAccelerometerEnabled(true);
        scene->addChild(probe_);
        driver_.director().runWithScene(scene);
    }
    engine::EventDispatcher& dispatcher() { return driver_.director().getEventDispatcher(); }
    std::vector<double>& readings() { return probe_->readings; }

    testing_support::TestDriver driver_;
    TiltProbe* probe_ = nullptr;
    GestureKeys keys_{kScreen};
    InputQueue queue_;
};

// Whatever the frame rate, a held tilt gives one reading per accelerometer interval; after a
// stall a few are made up and the rest dropped.
TEST_F(TiltSources, ReadingsComeAtTheEnginesRateWhateverTheFrameRate) {
    const struct {
        const char* pName;
        double dt;
        int frames;
        size_t readings;
    } cases[] = {
        {"60 Hz", 1.0 / 60, 60, 60},
        {"120 Hz", 1.0 / 120, 120, 60},
        {"144 Hz", 1.0 / 144, 144, 60},
        {"30 Hz", 1.0 / 30, 30, 60},
        {"a stall of one second", 1.0, 1, static_cast<size_t>(GestureKeys::kMaxCatchUp)},
    };
    for (const auto& c : cases) {
        GestureKeys keys(kScreen);
        keys.handle(keyEvent(SDLK_d, true), 0, queue_);
        readings().clear();
        for (int i = 0; i < c.frames; ++i)
            keys.tick(dispatcher(), 0, c.dt);
        EXPECT_EQ(readings().size(), c.readings) << c.pName;
    }
    // After the stall the rate is back at once: not a burst of what was missed.
    GestureKeys keys(kScreen);
    keys.handle(keyEvent(SDLK_d, true), 0, queue_);
    keys.tick(dispatcher(), 0, 1.0);
    readings().clear();
    keys.tick(dispatcher(), 0, kReadingInterval);
    EXPECT_EQ(readings().size(), 1u);
}

// The stick tilts in proportion to how far it is pushed (a full push as far as a key), with a
// dead zone around the middle.
TEST_F(TiltSources, TheLeftStickTiltsInProportion) {
    const struct {
        int value;
        double reading;
    } cases[] = {
        {32767, GestureKeys::kTilt},
        {-32767, -GestureKeys::kTilt},
        {16384, 0.5 * 16384 / 32767.0},
        {-24000, -0.5 * 24000 / 32767.0},
        {8000, 0},
        {-8000, 0},
    };
    for (const auto& c : cases) {
        keys_.handle(stickEvent(c.value), 0, queue_);
        EXPECT_NEAR(keys_.tilt(), c.reading, 1e-9) << c.value;
    }
    // Stick and key together add up, but never past a full reading.
    keys_.handle(stickEvent(32767), 0, queue_);
    keys_.handle(keyEvent(SDLK_RIGHT, true), 0, queue_);
    EXPECT_DOUBLE_EQ(keys_.tilt(), 1.0);
    EXPECT_TRUE(queue_.empty());
}

// A device accelerometer is read while no key or stick tilts; a held key wins over it, and a
// device with no data reads as level.
TEST_F(TiltSources, TheDeviceTiltsWhileNothingIsHeld) {
    keys_.setDeviceTilt(-0.25);
    keys_.tick(dispatcher(), 0, kReadingInterval);
    keys_.handle(keyEvent(SDLK_RIGHT, true), 0, queue_);
    keys_.tick(dispatcher(), 0, kReadingInterval);
    keys_.handle(keyEvent(SDLK_RIGHT, false), 0, queue_);
    keys_.tick(dispatcher(), 0, kReadingInterval);
    keys_.setDeviceTilt(std::nullopt);
    keys_.tick(dispatcher(), 0, kReadingInterval);
    keys_.tick(dispatcher(), 0, kReadingInterval);  // level and quiet
    EXPECT_EQ(readings(), (std::vector<double>{-0.25, GestureKeys::kTilt, -0.25, 0}));
}

// SDL's accelerometer values (m/s^2 along the device's axes, away from gravity) in the engine's
// convention: g along the screen's x, positive when the screen's right edge is the lower.
TEST(DeviceTilt, SensorValuesBecomeTheScreensXInG) {
    const float g = SDL_STANDARD_GRAVITY;
    const struct {
        const char* pName;
        std::array<float, 3> values;
        SDL_DisplayOrientation orientation;
        double x;
    } cases[] = {
        {"flat on a table", {0, 0, g}, SDL_ORIENTATION_LANDSCAPE, 0},
        {"right edge down", {-g, 0, 0}, SDL_ORIENTATION_LANDSCAPE, 1},
        {"left edge down, a little", {0.25f * g, 0, 0.9f * g}, SDL_ORIENTATION_LANDSCAPE, -0.25},
        {"orientation unknown: as made", {-0.5f * g, 0, 0}, SDL_ORIENTATION_UNKNOWN, 0.5},
        {"upside down", {-0.5f * g, 0, 0}, SDL_ORIENTATION_LANDSCAPE_FLIPPED, -0.5},
        {"turned, right side up", {0, 0.5f * g, 0}, SDL_ORIENTATION_PORTRAIT, 0.5},
        {"turned, left side up", {0, 0.5f * g, 0}, SDL_ORIENTATION_PORTRAIT_FLIPPED, -0.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(desktop::DeviceTilt::screenX(c.values, c.orientation), c.x, 1e-6) << c.pName;
}

}  // namespace
