// Keys and gamepads as the player's input: each key, button and stick push presses its action,
// and the place the screen gives for it becomes touches (taps, swipes, a finger held and moved)
// or tilt readings at the engine's rate; a device accelerometer tilts while no key does.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "desktop/DeviceTilt.h"
#include "desktop/GestureKeys.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

namespace {

using desktop::GestureKeys;
using host::InputEvent;
using host::InputQueue;
using Kind = InputEvent::Kind;

// The tilt tests tick by exactly this much when they want one reading per tick.
constexpr double kReadingInterval = engine::Acceleration::kInterval;

// Only the type, the key code and the repeat flag are filled in; the rest stays zero, so a binding
// has to be found by key code and not by scan code.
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

SDL_Event stickEvent(SDL_GameControllerAxis axis, double share) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(share * 32767);
    return e;
}

// The bound lies far past any frame used here, so events set for later frames come out too, such
// as the lift at 52 of a tap pressed at 50.
std::vector<InputEvent> drain(InputQueue& q) {
    return q.takeDue(1 << 30);
}

// A screen of the test's own: each action's place, and the presses it was asked about.
struct Screen {
    // An action with no entry gets a default KeyTarget, which makes no touches.
    std::map<KeyAction, KeyTarget> targets;
    // Kept in call order with repeats, so a test can tell one press from two.
    std::vector<KeyAction> asked;
    // The function returned holds a pointer to this Screen, so the Screen must stay where it is
    // and outlive the GestureKeys that uses it.
    GestureKeys::Resolver resolver() {
        return [this](KeyAction a) {
            asked.push_back(a);
            const auto it = targets.find(a);
            return it == targets.end() ? KeyTarget{} : it->second;
        };
    }
};

// Each action has a finger of its own, numbered from kTouchId by its enum value, so gestures of
// two actions can overlap without being mixed up.
int fingerOf(KeyAction a) {
    return GestureKeys::kTouchId + static_cast<int>(a);
}

TEST(GestureKeys, EachPlaceAScreenGivesBecomesThatInput) {
    const engine::Vec2 p{300, 200};
    struct Touch {
        // The frame the event is due on, counted on from the press at 50: a tap lifts two frames
        // later, a second tap starts one frame after that lift, and a swipe covers half its way in
        // each of two frames and lifts on the third.
        int64_t frame;
        Kind kind;
        engine::Vec2 point;
    };
    const struct {
        const char* pName;
        KeyTarget target;
        std::vector<Touch> touches;
    } cases[] = {
        {"a tap", KeyTarget::tap(p), {{50, Kind::Down, p}, {52, Kind::Up, p}}},
        {"two taps",
         KeyTarget::doubleTap(p),
         {{50, Kind::Down, p}, {52, Kind::Up, p}, {53, Kind::Down, p}, {55, Kind::Up, p}}},
        {"a swipe",
         KeyTarget::swipe(p, p + engine::Vec2{0, 100}),
         {{50, Kind::Down, p},
          {51, Kind::Move, p + engine::Vec2{0, 50}},
          {52, Kind::Move, p + engine::Vec2{0, 100}},
          {53, Kind::Up, p + engine::Vec2{0, 100}}}},
        {"nothing to do", KeyTarget{}, {}},
        {"a highlight moved", KeyTarget::highlight(), {}},
        {"a tilt, which is no touch", KeyTarget::tilt(1), {}},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.targets[KeyAction::Action] = c.target;
        GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
        InputQueue queue;
        // The key counts as handled even when its target makes no touch, as in the last three
        // cases.
        ASSERT_TRUE(keys.handle(keyEvent(SDLK_x, true), 50, queue));
        // Letting go at 51 does not cut the gesture short: the tap still lifts at 52 and the swipe
        // at 53.
        ASSERT_TRUE(keys.handle(keyEvent(SDLK_x, false), 51, queue));
        const std::vector<InputEvent> got = drain(queue);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.touches.size()) << c.pName;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].frame, c.touches[i].frame) << c.pName << " " << i;
            EXPECT_EQ(got[i].kind, c.touches[i].kind) << c.pName << " " << i;
            EXPECT_EQ(got[i].point, c.touches[i].point) << c.pName << " " << i;
            EXPECT_EQ(got[i].touchId, fingerOf(KeyAction::Action)) << c.pName;
        }
        // The screen is asked once per press: not again on release, nor for the second of two
        // taps.
        EXPECT_EQ(screen.asked, std::vector<KeyAction>{KeyAction::Action}) << c.pName;
    }
}

TEST(GestureKeys, AHeldFingerMovesEachFrameUntilTheKeyIsLetGo) {
    Screen screen;
    // The second pair is a speed per second: 600 at 1/60 s a frame moves the finger 10 a frame.
    screen.targets[KeyAction::Up] = KeyTarget::hold({100, 100}, {0, 600});
    GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
    InputQueue queue;
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, true), 10, queue);
    // Frames 10, 11 and 12 each give one move, the first on the same frame as the press.
    for (int64_t f = 10; f < 13; ++f)
        keys.moveHeldFingers(f, 1.0 / 60, queue);
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_UP, false), 13, queue);
    keys.moveHeldFingers(13, 1.0 / 60, queue);  // let go: no more moves
    const std::vector<InputEvent> got = drain(queue);
    // One press, three moves and one lift; the call after the release adds nothing.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].kind, Kind::Down);
    EXPECT_EQ(got[0].point, engine::Vec2(100, 100));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(got[i].kind, Kind::Move);
        EXPECT_EQ(got[i].frame, 9 + i);
        // The places are 110, 120 and 130, compared loosely because the step comes from a rounded
        // 1/60.
        EXPECT_NEAR(got[i].point.y, 100 + 10 * i, 1e-3);
    }
    EXPECT_EQ(got[4].kind, Kind::Up);
    EXPECT_EQ(got[4].frame, 13);
    // The finger lifts where the last move left it, not where it was put down.
    EXPECT_NEAR(got[4].point.y, 130, 1e-3);
}

TEST(GestureKeys, AnActionWaitsForItsOwnLastGestureButNotForOthers) {
    // The swipe pressed at 10 lifts at 13, so a second press of the same action at 11 is put off
    // until 14. The tap belongs to another finger and starts at 11, the frame it was pressed on.
    Screen screen;
    screen.targets[KeyAction::Up] = KeyTarget::swipe({0, 0}, {0, 100});
    screen.targets[KeyAction::Action] = KeyTarget::tap({5, 5});
    GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
    InputQueue queue;
    keys.handle(keyEvent(SDLK_UP, true), 10, queue);
    // Up is let go before W goes down; otherwise W would only join a press already held and start
    // no second swipe.
    keys.handle(keyEvent(SDLK_UP, false), 10, queue);
    keys.handle(keyEvent(SDLK_w, true), 11, queue);  // a double jump, pressed early
    keys.handle(keyEvent(SDLK_x, true), 11, queue);
    // Sorted by finger, because the two gestures overlap in time and only the order within each
    // one matters.
    std::map<int, std::vector<int64_t>> downs;
    for (const InputEvent& e : drain(queue))
        if (e.kind == Kind::Down) downs[e.touchId].push_back(e.frame);
    EXPECT_EQ(downs[fingerOf(KeyAction::Up)], (std::vector<int64_t>{10, 14}));
    EXPECT_EQ(downs[fingerOf(KeyAction::Action)], std::vector<int64_t>{11});
}

TEST(GestureKeys, AnActionIsOnePressWhateverHoldsItAndOtherKeysPassOn) {
    Screen screen;
    screen.targets[KeyAction::Left] = KeyTarget::hold({10, 10}, {1, 0});
    GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
    // Three sources hold Left at once: the arrow key, A and the D-pad. The action starts with the
    // first and ends with the last, so releasing the arrow and the D-pad at 3 changes nothing and
    // the finger lifts at 4.
    InputQueue queue;
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_LEFT, true), 1, queue));
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_LEFT, true, true), 2, queue));  // a repeat
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_a, true), 2, queue));           // also left
    EXPECT_TRUE(keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 2, queue));
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_LEFT, false), 3, queue));
    EXPECT_TRUE(keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), 3, queue));
    EXPECT_TRUE(keys.isHeld(KeyAction::Left)) << "A is still down";
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_a, false), 4, queue));
    EXPECT_FALSE(keys.isHeld(KeyAction::Left));
    // A bound key is still reported as handled here, but no second lift is queued, as the count of
    // two below shows.
    EXPECT_TRUE(keys.handle(keyEvent(SDLK_a, false), 4, queue));  // a release never pressed
    const std::vector<InputEvent> got = drain(queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Kind::Down);
    EXPECT_EQ(got[1].kind, Kind::Up);
    EXPECT_EQ(got[1].frame, 4);
    // Neither the repeat nor the two other sources asked the screen again.
    EXPECT_EQ(screen.asked, std::vector<KeyAction>{KeyAction::Left});

    // False tells the caller that the event was not used: an unbound key, a mouse move and the
    // right stick even at full push.
    EXPECT_FALSE(keys.handle(keyEvent(SDLK_F5, true), 5, queue));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(keys.handle(motion, 5, queue));
    EXPECT_FALSE(keys.handle(stickEvent(SDL_CONTROLLER_AXIS_RIGHTX, 1), 5, queue));
    EXPECT_TRUE(queue.empty());
}

// The left stick presses the arrows: well over, then let go once back near the middle.
TEST(GestureKeys, TheLeftStickPressesTheArrows) {
    // No targets are set: an action counts as held whatever the screen gives for it.
    Screen screen;
    GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
    InputQueue queue;
    const auto x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
    // The rows run in order on one GestureKeys, each starting from what the last left held.
    // Pressing takes a larger push than staying pressed: 0.3 from rest does nothing, yet 0.4 after
    // 0.6 still holds, and 0.2 lets go. The axes are kept apart, so moving x leaves Up held.
    const struct {
        SDL_GameControllerAxis axis;
        double share;
        std::vector<KeyAction> held;
    } steps[] = {
        {x, 0.3, {}},
        {x, 0.6, {KeyAction::Right}},
        {x, 0.4, {KeyAction::Right}},
        {x, 0.2, {}},
        {x, -0.9, {KeyAction::Left}},
        {y, -0.9, {KeyAction::Left, KeyAction::Up}},  // SDL's y points down
        {x, 0.7, {KeyAction::Right, KeyAction::Up}},
        {y, 1.0, {KeyAction::Right, KeyAction::Down}},
        {y, 0, {KeyAction::Right}},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(keys.handle(stickEvent(s.axis, s.share), 0, queue));
        std::vector<KeyAction> held;
        // The held list is built in this order, so each row must name its actions in the same
        // order.
        for (KeyAction a : {KeyAction::Left, KeyAction::Right, KeyAction::Up, KeyAction::Down})
            if (keys.isHeld(a)) held.push_back(a);
        EXPECT_EQ(held, s.held) << s.axis << " at " << s.share;
    }
    // One entry per fresh press: easing from 0.6 to 0.4 asks nothing, while swinging straight from
    // -0.9 to 0.7 lets go of Left and presses Right anew.
    EXPECT_EQ(screen.asked,
              (std::vector<KeyAction>{KeyAction::Right, KeyAction::Left, KeyAction::Up,
                                      KeyAction::Right, KeyAction::Down}));
}

TEST(GestureKeys, LettingGoOfEverythingLiftsTheHeldFingers) {
    Screen screen;
    screen.targets[KeyAction::Down] = KeyTarget::hold({10, 10}, {0, -60});
    screen.targets[KeyAction::Right] = KeyTarget::tilt(1);
    GestureKeys keys(desktop::KeyBindings::defaults(), screen.resolver());
    InputQueue queue;
    keys.handle(keyEvent(SDLK_DOWN, true), 0, queue);
    keys.handle(stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 1), 0, queue);
    // The tilt follows the press at once, with no tick needed.
    EXPECT_DOUBLE_EQ(keys.tilt(), 1);
    // The finger is lifted on the frame given here. The tilt was no touch, so only Down's press
    // and lift reach the queue.
    keys.releaseAll(3, queue);
    EXPECT_DOUBLE_EQ(keys.tilt(), 0);
    EXPECT_FALSE(keys.isHeld(KeyAction::Down));
    const std::vector<InputEvent> got = drain(queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].kind, Kind::Up);
    EXPECT_EQ(got[1].frame, 3);
    // The stick pushed again presses again.
    keys.handle(stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 1), 4, queue);
    // The stick sends the same full push as before, so this holds only if releasing everything
    // also forgot where the stick was.
    EXPECT_TRUE(keys.isHeld(KeyAction::Right));
}

// Keeps only x, the one axis the keys and the device tilt.
struct TiltProbe : engine::Layer {
    std::vector<double> readings;
    void onAcceleration(const engine::Acceleration& a) override { readings.push_back(a.x); }
};

// A layer on the running scene that records every reading, and a screen that tilts with Left
// and Right all the way.
class TiltSources : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        probe_ = engine::makeAutoreleased<TiltProbe>();
        probe_->setAccelerometerEnabled(true);
        scene->addChild(probe_);
        driver_.director().runWithScene(scene);
        screen_.targets[KeyAction::Left] = KeyTarget::tilt(-1);
        screen_.targets[KeyAction::Right] = KeyTarget::tilt(1);
    }
    engine::EventDispatcher& dispatcher() { return driver_.director().getEventDispatcher(); }
    std::vector<double>& readings() { return probe_->readings; }
    // Every GestureKeys made here starts with nothing held and asks the fixture's one screen.
    GestureKeys newKeys() {
        return GestureKeys(desktop::KeyBindings::defaults(), screen_.resolver());
    }

    testing_support::TestDriver driver_;
    TiltProbe* probe_ = nullptr;
    Screen screen_;
    InputQueue queue_;
};

TEST_F(TiltSources, ATiltIsReadEveryFrameWhileHeldAndLevelledOnRelease) {
    // Each tick lasts one interval, so a tick gives one reading or none. Letting go gives a single
    // 0 to level the game, and after that no readings come until something tilts again.
    GestureKeys keys = newKeys();
    keys.tick(dispatcher(), 0, kReadingInterval);  // nothing held: no reading
    keys.handle(keyEvent(SDLK_RIGHT, true), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.tick(dispatcher(), 0, kReadingInterval);
    // The tilts of held actions add up: 1 and -1 make 0, which is still read since keys are held.
    keys.handle(keyEvent(SDLK_LEFT, true), 0, queue_);  // both held: level
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_RIGHT, false), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_LEFT, false), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.tick(dispatcher(), 0, kReadingInterval);  // level again: quiet
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(buttonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), 0, queue_);
    // No tick falls between the D-pad's release and the stick's push, so the readings go from -1
    // straight to 1 with no level one between.
    keys.handle(stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 1), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(stickEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.1), 0, queue_);  // back in the middle
    keys.tick(dispatcher(), 0, kReadingInterval);
    // Tilting goes through the dispatcher and puts no touches in the queue.
    EXPECT_TRUE(queue_.empty());
    EXPECT_EQ(readings(), (std::vector<double>{1, 1, 0, -1, 0, -1, 1, 0}));
}

// Whatever the frame rate, a held tilt gives one reading per accelerometer interval; after a
// stall a few are made up and the rest dropped.
TEST_F(TiltSources, ReadingsComeAtTheEnginesRateWhateverTheFrameRate) {
    // The first four cases each last one second and must give 60 readings. At 120 Hz that is one
    // every second frame, at 30 Hz two per frame, and at 144 Hz the time left over has to be
    // carried from frame to frame.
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
        // New for each case, so no time left over from the last one shifts the count.
        GestureKeys keys = newKeys();
        keys.handle(keyEvent(SDLK_d, true), 0, queue_);
        // The probe is shared by all the cases, so its list is emptied before each count.
        readings().clear();
        for (int i = 0; i < c.frames; ++i)
            keys.tick(dispatcher(), 0, c.dt);
        EXPECT_EQ(readings().size(), c.readings) << c.pName;
    }
    // After the stall the rate is back at once: not a burst of what was missed.
    GestureKeys keys = newKeys();
    keys.handle(keyEvent(SDLK_d, true), 0, queue_);
    keys.tick(dispatcher(), 0, 1.0);
    // Drops the readings made up for the stall, leaving only what the next tick adds.
    readings().clear();
    keys.tick(dispatcher(), 0, kReadingInterval);
    EXPECT_EQ(readings().size(), 1u);
}

// A device accelerometer is read while no key tilts; a held key wins over it, and a device with
// no data reads as level.
TEST_F(TiltSources, TheDeviceTiltsWhileNothingIsHeld) {
    GestureKeys keys = newKeys();
    // The four readings in order: the device's -0.25, the held key's 1 in its place and not added
    // to it, -0.25 again once the key is up, then one 0 when the device has no data.
    keys.setDeviceTilt(-0.25);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_RIGHT, true), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.handle(keyEvent(SDLK_RIGHT, false), 0, queue_);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.setDeviceTilt(std::nullopt);
    keys.tick(dispatcher(), 0, kReadingInterval);
    keys.tick(dispatcher(), 0, kReadingInterval);  // level and quiet
    EXPECT_EQ(readings(), (std::vector<double>{-0.25, 1, -0.25, 0}));
}

// SDL's accelerometer values (m/s^2 along the device's axes, away from gravity) in the engine's
// convention: g along the screen's x, positive when the screen's right edge is the lower.
TEST(DeviceTilt, SensorValuesBecomeTheScreensXInG) {
    // The values below are written as shares of g, so the expected x can be read off them: -g
    // along x gives 1.
    const float g = SDL_STANDARD_GRAVITY;
    const struct {
        const char* pName;
        // The sensor's x, y and z are fixed to the device, so the orientation picks the axis and
        // sign. In landscape x is negated, and flipped it is taken as is; in portrait y is used,
        // negated when flipped. The z part does not count: 0.9 g of it leaves the tilt at -0.25.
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
