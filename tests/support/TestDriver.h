// Headless test driver: a window-less director with a manual clock, fixed frames, injected
// touches, tilts and keys, and helpers to find nodes in the running scene.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace testing_support {

class TestDriver {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Sets up the director with a headless view of the given size, the manual clock installed
    // and strict content errors (every content error fails the running test).
    explicit TestDriver(engine::Size window = {1363, 768}, float pixelScale = 1);
    ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    engine::Director& director() { return engine::Director::instance(); }
    engine::ManualClock& clock() { return clock_; }
    engine::HeadlessView* view() { return view_; }

    // Frames: each advances the clock by dt, then runs one frame.
    void step(float dt = kFrame);
    void steps(int frames, float dt = kFrame);
    // Steps whole frames until at least `seconds` of game time have passed; returns frames run.
    int advance(double seconds, float dt = kFrame);

    // Input, in window points (origin bottom left).
    void touchBegin(int id, engine::Vec2 p);
    void touchMove(int id, engine::Vec2 p);
    void touchEnd(int id, engine::Vec2 p);
    void touchCancel(int id, engine::Vec2 p);
    // Begin and end at one point, one frame apart.
    void tap(engine::Vec2 p, int id = 1);
    // Begin at `from`, move over `frames` frames to `to`, end there.
    void swipe(engine::Vec2 from, engine::Vec2 to, int frames = 6, int id = 1);
    void tilt(double x, double y, double z = 0);
    void key(engine::KeyCode code, bool pressed);

    // First node (depth first, drawing order) of the running scene that matches.
    engine::Node* find(const std::function<bool(engine::Node*)>& match) const;
    engine::Node* findByName(const std::string& name) const;

  private:
    engine::ManualClock clock_;
    engine::HeadlessView* view_ = nullptr;
};

}  // namespace testing_support
