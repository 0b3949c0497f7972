// Headless test driver.
#include "tests/support/TestDriver.h"

#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

namespace testing_support {

using engine::Director;
using engine::EventDispatcher;
using engine::Vec2;

// The director, the clock source and the strict-error settings are process-wide, so one driver
// should live at a time: a second would take over the clock, and its destructor would remove it
// for both. The reset comes first to drop what an earlier test left in the director.
TestDriver::TestDriver(engine::Size window, float pixelScale) {
    Director& d = director();
    d.reset();
    engine::Clock::setSource(&clock_);
    view_ = engine::HeadlessView::create("test", window, pixelScale);
    d.setView(view_);
    engine::ContentError::reset();
    engine::ContentError::setStrict(true);
    engine::ContentError::setStrictHandler(
        [](const std::string& kind, const std::string& name, const std::string& detail) {
            ADD_FAILURE() << "content error: " << kind << " \"" << name << "\" " << detail;
        });
}

TestDriver::~TestDriver() {
    director().reset();
    // clock_ is a member and dies right after this body, so the global source must stop pointing
    // at it here.
    engine::Clock::setSource(nullptr);
    engine::ContentError::setStrict(false);
    engine::ContentError::setStrictHandler(nullptr);
}

void TestDriver::step(float dt) {
    clock_.advance(dt);
    director().mainLoop(dt);
}

void TestDriver::steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        step(dt);
}

int TestDriver::advance(double seconds, float dt) {
    int frames = 0;
    double t = 0;
    // The 1e-9 keeps a sum that falls short only by rounding from costing an extra frame. At the
    // default dt, advance(1.0) runs 60 frames and advance(0.02) runs 2. Zero or negative seconds
    // run none; dt must be positive, or the loop never ends.
    while (t + 1e-9 < seconds) {
        step(dt);
        t += dt;
        ++frames;
    }
    return frames;
}

namespace {
void send(EventDispatcher::Phase phase, int id, Vec2 p) {
    Director::instance().getEventDispatcher().dispatchTouches(phase, {{id, p}});
}
}  // namespace

void TestDriver::touchBegin(int id, Vec2 p) {
    send(EventDispatcher::Phase::Began, id, p);
}
void TestDriver::touchMove(int id, Vec2 p) {
    send(EventDispatcher::Phase::Moved, id, p);
}
void TestDriver::touchEnd(int id, Vec2 p) {
    send(EventDispatcher::Phase::Ended, id, p);
}
void TestDriver::touchCancel(int id, Vec2 p) {
    send(EventDispatcher::Phase::Cancelled, id, p);
}

// No frame runs after the end, so a test that needs one must step afterwards.
void TestDriver::tap(Vec2 p, int id) {
    touchBegin(id, p);
    step();
    touchEnd(id, p);
}

void TestDriver::swipe(Vec2 from, Vec2 to, int frames, int id) {
    touchBegin(id, from);
    for (int i = 1; i <= frames; ++i) {
        step();
        // With 6 frames f goes 1/6, 2/6 up to 1, so the last move already lands on `to` and the
        // end follows in the same frame.
        float f = static_cast<float>(i) / static_cast<float>(frames);
        touchMove(id, from + (to - from) * f);
    }
    touchEnd(id, to);
}

void TestDriver::tilt(double x, double y, double z) {
    engine::Acceleration a;
    a.x = x;
    a.y = y;
    a.z = z;
    a.timestamp = director().getGameTime();
    director().getEventDispatcher().dispatchAcceleration(a);
}

void TestDriver::key(engine::KeyCode code, bool pressed) {
    director().getEventDispatcher().dispatchKey(code, pressed);
}

namespace {
// A node is tested before its children, so the scene itself can be the result.
engine::Node* findIn(engine::Node* n, const std::function<bool(engine::Node*)>& match) {
    if (match(n)) return n;
    for (engine::Node* c : n->getChildren())
        if (engine::Node* r = findIn(c, match)) return r;
    return nullptr;
}
}  // namespace

engine::Node* TestDriver::find(const std::function<bool(engine::Node*)>& match) const {
    engine::Scene* s = Director::instance().getRunningScene();
    return s ? findIn(s, match) : nullptr;
}

engine::Node* TestDriver::findByName(const std::string& name) const {
    return find([&](engine::Node* n) { return n->getName() == name; });
}

}  // namespace testing_support
