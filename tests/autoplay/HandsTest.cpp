// The bot's hands: a gesture starts a reaction time after it is planned, takes one step a frame,
// and waits for the gesture before it on the same hands.
#include <gtest/gtest.h>

#include <vector>

#include "autoplay/Hands.h"

namespace {

using autoplay::Hands;
using autoplay::PlayerInput;
using Kind = PlayerInput::Kind;

constexpr double kStep = Hands::kStep;

// The kinds due frame by frame from `from` on, for `frames` frames: one string a frame.
std::vector<std::string> byFrame(Hands& hands, double from, int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
        std::string frame;
        for (const PlayerInput& in : hands.takeDue(from + i * kStep))
            frame += in.kind == Kind::Down   ? "d"
                     : in.kind == Kind::Move ? "m"
                     : in.kind == Kind::Up   ? "u"
                                             : "t";
        out.push_back(frame);
    }
    return out;
}

TEST(Hands, GesturesStartAReactionTimeAfterTheyArePlanned) {
    struct Case {
        const char* name;
        double reaction;
        std::vector<std::string> frames;  // from the frame the plan is made on
    };
    const std::vector<Case> cases = {
        {"no delay: down now, up next frame", 0, {"d", "u", "", ""}},
        {"three frames", 3 * kStep, {"", "", "", "d", "u", ""}},
        {"200 ms is twelve frames",
         0.2,
         {"", "", "", "", "", "", "", "", "", "", "", "", "d", "u"}},
    };
    for (const Case& c : cases) {
        Hands hands(c.reaction);
        const double now = 10;
        const double lifts = hands.tap(now, {5, 5});
        EXPECT_NEAR(lifts, now + c.reaction + kStep, 1e-9) << c.name;
        EXPECT_EQ(byFrame(hands, now, static_cast<int>(c.frames.size())), c.frames) << c.name;
        EXPECT_TRUE(hands.idle()) << c.name;
    }
}

TEST(Hands, ASwipeMovesInEvenStepsAndTheNextGestureWaitsForIt) {
    Hands hands(0);
    hands.swipe(0, {100, 100}, {100, 160}, 3);
    hands.tap(0, {7, 7});
    EXPECT_EQ(byFrame(hands, 0, 8),
              (std::vector<std::string>{"d", "m", "m", "m", "u", "d", "u", ""}));

    Hands points(0);
    points.swipe(0, {100, 100}, {100, 160}, 3);
    std::vector<float> ys;
    for (int i = 0; i < 5; ++i)
        for (const PlayerInput& in : points.takeDue(i * kStep))
            ys.push_back(in.point.y);
    EXPECT_EQ(ys, (std::vector<float>{100, 120, 140, 160, 160}));
}

TEST(Hands, NotBeforeHoldsAGestureBackButNeverEarlierThanTheReaction) {
    Hands hands(0.1);
    // Later than the reaction: it waits.
    EXPECT_NEAR(hands.tap(0, {1, 1}, 1, 0.5), 0.5 + kStep, 1e-9);
    // Earlier than the reaction and than the gesture before: both win.
    EXPECT_NEAR(hands.tap(0.2, {1, 1}, 1, 0.0), 0.5 + 3 * kStep, 1e-9);
}

TEST(Hands, TiltsKeepTheirOwnTimeBesideTheFingers) {
    Hands hands(2 * kStep);
    hands.swipe(0, {0, 0}, {0, 50}, 4);
    hands.tilt(0, 0.1, -0.2, 0.9);
    const std::vector<std::string> frames = byFrame(hands, 0, 8);
    EXPECT_EQ(frames[2], "dt");
    const PlayerInput reading = [&] {
        Hands h(0);
        h.tilt(0, 0.1, -0.2, 0.9);
        return h.takeDue(0).front();
    }();
    EXPECT_EQ(reading.kind, Kind::Tilt);
    EXPECT_DOUBLE_EQ(reading.y, -0.2);
}

TEST(Hands, LettingGoLiftsAFingerThatIsDownAndDropsTheRest) {
    Hands hands(0);
    hands.swipe(0, {10, 10}, {10, 70}, 3, 4);
    hands.tap(0, {50, 50}, 2);
    hands.takeDue(kStep);  // the swipe's down and first move have happened
    const std::vector<PlayerInput> lifts = hands.letGo();
    ASSERT_EQ(lifts.size(), 1u);
    EXPECT_EQ(lifts[0].kind, Kind::Up);
    EXPECT_EQ(lifts[0].touchId, 4);
    EXPECT_EQ(lifts[0].point, engine::Vec2(10, 30));  // where the first move took it
    EXPECT_TRUE(hands.idle());
    EXPECT_TRUE(hands.takeDue(1).empty());

    // A finger held with nothing more planned still lifts.
    Hands holding(0);
    holding.press(0, {3, 4});
    holding.drag(0, {3, 9});
    holding.takeDue(1);
    EXPECT_TRUE(holding.idle());
    EXPECT_EQ(holding.letGo(), (std::vector<PlayerInput>{{Kind::Up, 1, {3, 9}}}));

    // A gesture that has not begun leaves nothing to lift.
    Hands waiting(1);
    waiting.tap(0, {1, 1});
    EXPECT_TRUE(waiting.letGo().empty());
}

}  // namespace
