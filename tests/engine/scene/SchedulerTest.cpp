// Scheduled callbacks: intervals with the true elapsed time, order, freezing, off-stage nodes.
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::TestDriver;

namespace {
// Checks when scheduled callbacks run and what elapsed time they receive, on a scene that this
// fixture has already set running. Each test schedules callbacks that count or record, steps a
// known number of frames, and compares. At the default 1/60 s, an interval of 0.1 s is six frames,
// which is where most expected numbers come from. Freezing a node and keeping it off stage both
// hold its callbacks back.
struct Stage {
    TestDriver driver;
    // Members are initialised in the order they are declared, so the driver is up before the scene
    // is created.
    Scene* scene = Scene::create();
    Stage() { driver.director().runWithScene(scene); }
};
}  // namespace

TEST(SchedulerInterval, DeliversTheTimeSinceTheLastCall) {
    Stage s;
    std::vector<float> calls;
    s.scene->schedule([&](float dt) { calls.push_back(dt); }, "poll", 0.1f);
    // Sixty frames are 1 s, so an interval of six frames is reached ten times.
    s.driver.steps(60);
    ASSERT_EQ(calls.size(), 10u);
    for (float dt : calls)
        EXPECT_NEAR(dt, 0.1f, 1e-5);
    // With frames of 0.04 s an interval of 0.1 s is reached after three frames: 0.12 s.
    calls.clear();
    s.driver.steps(3, 0.04f);
    ASSERT_EQ(calls.size(), 1u);
    // The callback gets the time that really passed, 3 x 0.04 s, not the interval it asked for.
    EXPECT_NEAR(calls[0], 0.12f, 1e-5);
}

TEST(SchedulerInterval, EveryFrameOnceAndRepeat) {
    Stage s;
    int every = 0, once = 0, repeated = 0;
    s.scene->schedule([&](float) { ++every; }, "every");
    s.scene->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    s.scene->schedule([&](float) { ++repeated; }, "rep", 0.1f, 2);  // three calls
    s.driver.steps(120);
    EXPECT_EQ(every, 120);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_FALSE(s.scene->isScheduled("once"));
}

TEST(SchedulerOrder, CallbacksRunInSchedulingOrderAndMayUnscheduleAnything) {
    Stage s;
    Node* a = Node::create();
    Node* b = Node::create();
    s.scene->addChild(a);
    s.scene->addChild(b);
    std::vector<char> order;
    // b is scheduled first although a was added to the scene first, which tells scheduling order
    // apart from tree order.
    b->schedule([&](float) { order.push_back('b'); }, "t");
    a->schedule(
        [&](float) {
            order.push_back('a');
            b->unschedule("t");  // b already ran this frame; it must not run again
            a->unschedule("t");
        },
        "t");
    s.driver.steps(3);
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
}

TEST(SchedulerFreeze, FrozenNodeStopsWhileItsChildrenRun) {
    Stage s;
    Node* parent = Node::create();
    Node* child = Node::create();
    s.scene->addChild(parent);
    parent->addChild(child);
    int parentTicks = 0, childTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, "t");
    child->schedule([&](float) { ++childTicks; }, "t");
    parent->runAction(MoveBy::create(1, {60, 0}));
    child->runAction(MoveBy::create(1, {60, 0}));
    s.driver.steps(30);
    parent->freeze();
    s.driver.steps(30);
    EXPECT_EQ(parentTicks, 30);
    EXPECT_EQ(childTicks, 60);
    EXPECT_NEAR(parent->getPositionX(), 30, 1e-3);
    // A child's position is relative to its parent, so it shows only the child's own move: 60
    // frames at one unit each.
    EXPECT_NEAR(child->getPositionX(), 60, 1e-3);
    parent->thaw();
    s.driver.steps(30);
    EXPECT_EQ(parentTicks, 60);
    EXPECT_NEAR(parent->getPositionX(), 60, 1e-3);
}

TEST(SchedulerFreeze, FrozenIntervalResumesWhereItWas) {
    Stage s;
    std::vector<float> calls;
    s.scene->schedule([&](float dt) { calls.push_back(dt); }, "poll", 0.1f);
    s.driver.steps(3);
    s.scene->freeze();
    s.driver.steps(100);
    s.scene->thaw();
    // Three frames before the freeze and three after make the six of one interval, so there is one
    // call despite the 100 frames between.
    s.driver.steps(3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.1f, 1e-5);  // frozen time is not counted
}

TEST(SchedulerStage, NodesOffStageWait) {
    Stage s;
    RefPtr<Node> loose = Node::create();
    int ticks = 0;
    loose->schedule([&](float) { ++ticks; }, "t");
    s.driver.steps(5);
    EXPECT_EQ(ticks, 0);
    s.scene->addChild(loose.get());
    s.driver.steps(5);
    EXPECT_EQ(ticks, 5);
}

TEST(SchedulerStage, RescheduleFromOwnCallbackReplacesTheTimer) {
    Stage s;
    int first = 0, second = 0;
    s.scene->schedule(
        [&](float) {
            ++first;
            // Scheduling under the key of the running callback replaces it, so the outer lambda
            // does not run again.
            s.scene->schedule([&](float) { ++second; }, "t", 0.5f);
        },
        "t");
    // Frame 1 runs the first callback; the other 60 frames are 1 s, which holds two intervals of
    // 0.5 s.
    s.driver.steps(61);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}
