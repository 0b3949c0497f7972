// Action timing: exact durations, long chains without drift, instant steps, eases, repeats,
// stopping from callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::TestDriver;

namespace {
// Runs actions on a node frame by frame and checks in which frame they end, what they leave on the
// node and which callbacks ran. Stage puts a node into a running scene; driver.step() then
// advances the game by one frame of 1/60 s, and CallFunc steps report back through variables
// captured by reference. The ease tests go without a Stage and hand progress to the action
// directly. Since time comes from counted frames and not from a clock, the expected numbers can be
// exact.
struct Stage {
    TestDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    Stage() {
        scene->addChild(node);
        driver.director().runWithScene(scene);
    }
    // Frames until `done` becomes true, at most `limit`.
    int framesUntil(const bool& done, int limit = 100000) {
        // done is a reference to the caller's variable, which a callback sets during step(), so it
        // is looked at afresh each time round. If it never turns true the result is the limit,
        // which fails the caller's comparison instead of hanging.
        int frames = 0;
        while (!done && frames < limit) {
            driver.step();
            ++frames;
        }
        return frames;
    }
};
}  // namespace

struct DurationCase {
    double duration;
    int expectedFrames;  // at 1/60 s a frame
};

class ActionDuration : public ::testing::TestWithParam<DurationCase> {};

// The expected count is the duration times 60, rounded up: 0.105 s is 6.3 frames and ends in frame
// 7. 0.7 s is 42 frames and must not slip to 43 through rounding errors in the summed time.
TEST_P(ActionDuration, EndsInTheFirstFrameAtOrAfterItsDuration) {
    Stage s;
    bool done = false;
    s.node->runAction(Sequence::create(DelayTime::create(GetParam().duration),
                                       CallFunc::create([&] { done = true; })));
    EXPECT_EQ(s.framesUntil(done), GetParam().expectedFrames);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActionDuration,
                         ::testing::Values(DurationCase{1.0 / 60, 1}, DurationCase{0.1, 6},
                                           DurationCase{0.105, 7}, DurationCase{0.3, 18},
                                           DurationCase{0.7, 42}, DurationCase{1.0, 60},
                                           DurationCase{3.0, 180}),
                         [](const ::testing::TestParamInfo<DurationCase>& param) {
                             // GoogleTest needs distinct names, so two cases with the same number
                             // of frames cannot stand side by side here.
                             return "Frames" + std::to_string(param.param.expectedFrames);
                         });

// Each move lasts 0.07 s, or 4.2 frames. If a step dropped its leftover time and began on a whole
// frame, it would take 5 frames and the chain 5000 instead of 4200.
TEST(ActionChain, ThousandStepSequenceKeepsExactTime) {
    Stage s;
    std::vector<FiniteTimeAction*> steps;
    int calls = 0;
    for (int i = 0; i < 1000; ++i) {
        steps.push_back(MoveBy::create(0.07, {1, 0}));
        steps.push_back(CallFunc::create([&] { ++calls; }));
    }
    bool done = false;
    steps.push_back(CallFunc::create([&] { done = true; }));
    s.node->runAction(Sequence::create(steps));
    // 70 s of game time is 4200 frames; a drifting chain would be off by whole frames.
    EXPECT_EQ(s.framesUntil(done), 4200);
    EXPECT_EQ(calls, 1000);
    EXPECT_NEAR(s.node->getPositionX(), 1000, 1e-2);
}

TEST(ActionChain, LeftoverTimeCarriesIntoTheNextStep) {
    Stage s;
    // 0.025 s steps at 1/60 s frames: the first ends mid-frame and the second starts with the rest.
    s.node->runAction(
        Sequence::create(MoveBy::create(0.025, {25, 0}), MoveBy::create(0.025, {25, 0})));
    s.driver.step();
    s.driver.step();  // t = 0.0333: first done (25), second at 0.00833/0.025 = 1/3 -> 33.33
    EXPECT_NEAR(s.node->getPositionX(), 25 + 25.0 / 3, 1e-3);
}

TEST(ActionChain, InstantStepsRunInTheFrameTheirTurnComes) {
    Stage s;
    std::vector<int> order;
    s.node->runAction(
        Sequence::create(CallFunc::create([&] { order.push_back(1); }),
                         CallFunc::create([&] { order.push_back(2); }), DelayTime::create(0.05),
                         CallFunc::create([&] { order.push_back(3); }), Hide::create(),
                         CallFunc::create([&] { order.push_back(4); })));
    s.driver.step();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The delay of 0.05 s is three frames and the first step already counted towards it, since the
    // two callbacks before it take no time. Two more frames end it, and the three instant steps
    // behind it run in that same frame.
    s.driver.steps(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(s.node->isVisible());
}

TEST(ActionStop, StoppingFromItsOwnCallbackIsSafe) {
    Stage s;
    int after = 0;
    // The callback stops the sequence it is running in. The step after it would be due in the same
    // frame, so the counter shows whether the sequence went on regardless.
    s.node->runAction(Sequence::create(CallFunc::create([&](Node* n) { n->stopAllActions(); }),
                                       CallFunc::create([&] { ++after; })));
    s.node->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(0.1), CallFunc::create([&](Node* n) { n->removeFromParent(); }))));
    s.driver.steps(20);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0);
}

TEST(ActionStop, NumberOfRunningActionsCountsWhatRuns) {
    Stage s;
    s.node->runAction(MoveBy::create(0.1, {1, 1}));
    Action* forever = s.node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 2);
    // Six frames are 0.1 s: the move is over and drops out of the count by itself, while the
    // endless action stays until it is stopped.
    s.driver.steps(6);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1);
    s.node->stopAction(forever);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0);
}

struct EaseCase {
    const char* name;
    double t;
    double expected;
};

class EaseCurve : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurve, MapsProgress) {
    const EaseCase& c = GetParam();
    TestDriver driver;
    RefPtr<Node> n = Node::create();
    FiniteTimeAction* inner = MoveTo::create(1, {100, 0});
    RefPtr<EaseAction> ease;
    std::string name = c.name;
    if (name == "in") ease = EaseIn::create(inner, 3.5f);
    if (name == "out") ease = EaseOut::create(inner, 3.5f);
    if (name == "inout") ease = EaseInOut::create(inner, 2);
    // The target has to be set before update(), which moves the node at once; no director or frame
    // takes part, and the references held here keep node and ease alive.
    ease->startWithTarget(n.get());
    ease->update(c.t);
    EXPECT_NEAR(n->getPositionX(), c.expected * 100, 1e-3) << c.name << " t=" << c.t;
}

INSTANTIATE_TEST_SUITE_P(Cases, EaseCurve,
                         ::testing::Values(EaseCase{"in", 0.5, 0.0883883}, EaseCase{"in", 1, 1},
                                           EaseCase{"out", 0.5, 0.8203353}, EaseCase{"out", 0, 0},
                                           EaseCase{"inout", 0.25, 0.125},
                                           EaseCase{"inout", 0.5, 0.5},
                                           EaseCase{"inout", 0.75, 0.875}),
                         [](const ::testing::TestParamInfo<EaseCase>& param) {
                             // The index is added because several cases share a curve name.
                             return std::string(param.param.name) + "_" +
                                    std::to_string(param.index);
                         });

TEST(ActionRepeat, RepeatNAndForeverCountPasses) {
    Stage s;
    int n = 0, forever = 0;
    s.node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++n; })), 3));
    Node* other = Node::create();
    s.scene->addChild(other);
    other->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25), CallFunc::create([&] { ++forever; }))));
    // Ten seconds hold exactly 40 passes of 0.25 s, the last one due in frame 600 itself, so a
    // loop that lost a little time on each pass would show 39. The counted repeat is over after
    // 0.3 s and must stay at 3.
    s.driver.steps(600);  // 10 s
    EXPECT_EQ(n, 3);
    EXPECT_EQ(forever, 40);
}

TEST(ActionSpawn, RunsTogetherAndLastsAsLongAsTheLongest) {
    Stage s;
    bool done = false;
    s.node->runAction(
        Sequence::create(Spawn::create(MoveBy::create(0.5, {50, 0}), FadeTo::create(1, 0)),
                         CallFunc::create([&] { done = true; })));
    // Half a second in, the move is complete and the fade is halfway. The sequence has to wait for
    // the longer of the two, so its callback comes 30 frames later.
    s.driver.steps(30);
    EXPECT_NEAR(s.node->getPositionX(), 50, 1e-3);
    EXPECT_GT(s.node->getOpacity(), 100);
    EXPECT_EQ(s.framesUntil(done), 30);
    EXPECT_EQ(s.node->getOpacity(), 0);
}

TEST(ActionMove, MoveByKeepsOtherChangesToThePosition) {
    Stage s;
    s.node->runAction(MoveBy::create(1, {60, 0}));
    for (int i = 0; i < 60; ++i) {
        // MoveBy must add its share to the current position each frame. If it wrote start plus
        // progress instead, it would put y back and these changes would be lost.
        s.node->setPositionY(s.node->getPositionY() + 1);  // someone else moves it up
        s.driver.step();
    }
    EXPECT_NEAR(s.node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(s.node->getPositionY(), 60, 1e-3);
}

TEST(ActionFade, FadeInOutAndTint) {
    Stage s;
    s.node->setOpacity(0);
    // Fade and tint run side by side on one node, one changing opacity and the other colour. At
    // frame 30 the fade-in has just ended and the fade-out has no time yet, which is why the
    // opacity is exactly 255.
    s.node->runAction(Sequence::create(FadeIn::create(0.5), FadeOut::create(0.5)));
    s.node->runAction(TintTo::create(1, {0, 128, 255}));
    s.driver.steps(30);
    EXPECT_EQ(s.node->getOpacity(), 255);
    s.driver.steps(30);
    EXPECT_EQ(s.node->getOpacity(), 0);
    EXPECT_EQ(s.node->getColor(), (Color3B{0, 128, 255}));
}
