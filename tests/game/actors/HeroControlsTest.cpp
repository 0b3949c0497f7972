// The runner stage's touch controls: swipes and taps at their thresholds on two screen sizes,
// the combo by whole seconds of the clock, the stored time of every touch end, and a button
// in front that takes its own touch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/Grum.h"
#include "tests/game/actors/HeroFixture.h"

namespace {

using hero_test::HeroFixture;
using hero_test::kFrame;

constexpr int64_t kSecond = 1800000000;

class HeroControlsTest : public HeroFixture {
  protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_TRUE(openHero(1));
    }

    // A touch that begins at one point and ends at another a frame later.
    void gesture(engine::Vec2 from, engine::Vec2 to) {
        driver().touchBegin(1, from);
        driver().step();
        driver().touchEnd(1, to);
    }
    void tapAt(float x = 600, float y = 300) { gesture({x, y}, {x, y}); }

    // Running again with nothing pending, and no touch remembered.
    void reset() {
        hero->stopAllActions();
        hero->goStand();
        hero->nJumpCount = 0;
        stage->lastTouchSec = stage->lastTouchUsec = 0;
        audio().clearCalls();
    }

    int played(const std::string& prefix) {
        int n = 0;
        for (const auto& call : audio().calls())
            if (call.name == "playEffect" && call.path.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

enum class Outcome { Jump, Punch, Nothing };

// The vertical movement of a gesture, measured from its thresholds.
enum class Move {
    JustOverJump,
    ExactlyJump,
    UnderTapUp,
    ExactlyTapUp,
    UnderTapDown,
    ExactlyTapDown
};

struct GestureCase {
    const char* pName;
    Move move;
    float fSideways;
    Outcome outcome;
};

const GestureCase kGestures[] = {
    {"a swipe up just over 5 % of the height jumps", Move::JustOverJump, 0, Outcome::Jump},
    {"however far it went sideways", Move::JustOverJump, 900, Outcome::Jump},
    {"a swipe up of exactly 5 % is no jump", Move::ExactlyJump, 0, Outcome::Nothing},
    {"a tap that moved up a little punches", Move::UnderTapUp, 0, Outcome::Punch},
    {"a move up of exactly the tap limit does nothing", Move::ExactlyTapUp, 0, Outcome::Nothing},
    {"a tap that moved down a little punches", Move::UnderTapDown, 0, Outcome::Punch},
    {"a move down of exactly the tap limit does nothing", Move::ExactlyTapDown, 0,
     Outcome::Nothing},
    {"a tap that moved far sideways still punches", Move::UnderTapUp, 700, Outcome::Punch},
};

TEST_F(HeroControlsTest, GesturesAtTheirThresholdsOnTwoScreenHeights) {
    for (float fHeight : {768.0f, 384.0f}) {
        restartDriver({1363, fHeight});
        ASSERT_TRUE(openHero(1));
        const float fJump = 0.05f * winSize.height;
        const float fTap = 20 * fScaleY;
        ASSERT_GT(fJump, fTap);
        for (const GestureCase& c : kGestures) {
            SCOPED_TRACE(std::string(c.pName) + " at height " + std::to_string(fHeight));
            reset();
            // Upward moves start at the bottom edge, so that the end point is the movement
            // itself, with no rounding.
            engine::Vec2 from(200, 0), to(200 + c.fSideways, 0);
            switch (c.move) {
                case Move::JustOverJump:
                    to.y = std::nextafter(fJump, 1000.0f);
                    break;
                case Move::ExactlyJump:
                    to.y = fJump;
                    break;
                case Move::UnderTapUp:
                    to.y = fTap - 0.5f * fScaleY;
                    break;
                case Move::ExactlyTapUp:
                    to.y = fTap;
                    break;
                case Move::UnderTapDown:
                    from.y = 300;
                    to.y = 300 - (fTap - 0.5f * fScaleY);
                    break;
                case Move::ExactlyTapDown:
                    from.y = 300;
                    to.y = 300 - fTap;
                    break;
            }
            gesture(from, to);
            EXPECT_EQ(hero->nJumpCount, c.outcome == Outcome::Jump ? 1 : 0);
            EXPECT_EQ(hero->nState,
                      c.outcome == Outcome::Punch ? Tovan::kPunching : Tovan::kRunning);
            EXPECT_EQ(played("snd/character_attack"), c.outcome == Outcome::Punch ? 1 : 0);
            EXPECT_EQ(played("snd/character_jump"), c.outcome == Outcome::Jump ? 1 : 0);
        }
    }
}

TEST_F(HeroControlsTest, TheFirstTapOfAStageIsASinglePunch) {
    driver().clock().set(kSecond, 500000);
    tapAt();
    EXPECT_EQ(hero->nState, Tovan::kPunching);
    EXPECT_EQ(played("snd/character_attack"), 1);
    EXPECT_EQ(played("snd/character_multiple_hit_2.mp3"), 0);
}

TEST_F(HeroControlsTest, TwoTapsInOneSecondOfTheClockThrowTheCombo) {
    driver().clock().set(kSecond, 20000);
    tapAt();
    ASSERT_EQ(hero->nState, Tovan::kPunching);
    driver().advance(0.85);  // the second tap ends about 0.9 s after the first
    tapAt();
    EXPECT_EQ(hero->nState, Tovan::kCombo);
    EXPECT_EQ(played("snd/character_multiple_hit_2.mp3"), 1);
}

TEST_F(HeroControlsTest, TwoTapsAcrossASecondBoundaryAreTwoSinglePunches) {
    driver().clock().set(kSecond, 850000);
    tapAt();
    driver().advance(0.15);
    tapAt();
    EXPECT_EQ(stage->lastTouchSec, static_cast<int32_t>(kSecond + 1));
    // The second is a single punch, which the first still running refuses.
    EXPECT_EQ(hero->nState, Tovan::kPunching);
    EXPECT_EQ(played("snd/character_multiple_hit_2.mp3"), 0);
    EXPECT_EQ(played("snd/character_attack"), 1);
}

TEST_F(HeroControlsTest, ATapInANewSecondDuringTheComboCutsItWithASinglePunch) {
    driver().clock().set(kSecond, 100000);
    tapAt();
    driver().advance(0.3);
    tapAt();
    ASSERT_EQ(hero->nState, Tovan::kCombo);
    // The combo lasts 1.12 s; this tap ends in the next second of the clock, so it is a single
    // punch, and only a single punch already running refuses one.
    driver().advance(0.7);
    audio().clearCalls();
    tapAt();
    EXPECT_EQ(stage->lastTouchSec, static_cast<int32_t>(kSecond + 1));
    EXPECT_EQ(hero->nState, Tovan::kPunching);
    EXPECT_EQ(played("snd/character_attack"), 1);
    EXPECT_EQ(played("snd/character_multiple_hit_2.mp3"), 0);
    frames(1);
    EXPECT_TRUE(showsOneOf("punch1_%02d.png", 1, 16) || showsOneOf("punch2_%02d.png", 1, 14));
}

TEST_F(HeroControlsTest, AJumpThenATapWithinTheSameSecondThrowsTheCombo) {
    driver().clock().set(kSecond, 100000);
    gesture({600, 100}, {600, 400});
    ASSERT_EQ(hero->nJumpCount, 1);
    EXPECT_EQ(stage->lastTouchSec, static_cast<int32_t>(kSecond));
    // Before the impulse he is not jumping yet, so the tap is taken.
    tapAt();
    EXPECT_EQ(hero->nState, Tovan::kCombo);
    EXPECT_EQ(played("snd/character_multiple_hit_2.mp3"), 1);
    frames(6);
    EXPECT_EQ(hero->nState, Tovan::kJumping);
}

TEST_F(HeroControlsTest, EveryTouchEndIsStoredIgnoredGesturesIncluded) {
    driver().clock().set(kSecond, 250000);
    gesture({600, 600}, {600, 100});  // a swipe down: nothing
    EXPECT_EQ(hero->nState, Tovan::kRunning);
    int64_t nSec = 0, nUsec = 0;
    engine::Clock::timeOfDay(&nSec, &nUsec);
    EXPECT_EQ(stage->lastTouchSec, static_cast<int32_t>(nSec));
    EXPECT_EQ(stage->lastTouchUsec, static_cast<int32_t>(nUsec));
    EXPECT_EQ(stage->startPos, engine::Vec2(600, 600));
    // So a tap in the same second is the combo.
    tapAt();
    EXPECT_EQ(hero->nState, Tovan::kCombo);
}

// A finger down when the overlay comes up and lifted after the resume neither jumps nor punches;
// the next tap punches.
TEST_F(HeroControlsTest, AFingerHeldAcrossThePauseNeitherJumpsNorPunches) {
    for (const float fLift : {0.f, 200.f}) {
        SCOPED_TRACE(fLift);
        reset();
        driver().touchBegin(1, {600, 300});
        driver().step();
        const engine::Size size = stage->pPauseItem->getContentSize();
        const engine::Vec2 pause =
            stage->pPauseItem->convertToWorldSpace({size.width / 2, size.height / 2});
        driver().tap(pause, 2);
        ASSERT_TRUE(stage->pauseOverlay.isPaused());
        driver().steps(stage_test::kPopInFrames);
        const engine::Size play = stage->pPlayItem->getContentSize();
        driver().tap(stage->pPlayItem->convertToWorldSpace({play.width / 2, play.height / 2}), 2);
        driver().steps(stage_test::kFollowUpFrames);
        ASSERT_FALSE(stage->pauseOverlay.isPaused());
        driver().touchEnd(1, {600, 300 + fLift});
        EXPECT_EQ(hero->nState, Tovan::kRunning);
        EXPECT_EQ(played("snd/character_attack"), 0);
        tapAt();
        EXPECT_EQ(hero->nState, Tovan::kPunching);
    }
}

TEST_F(HeroControlsTest, ATapOnAButtonInFrontIsTheButtonsAlone) {
    ASSERT_NE(stage->pGrum, nullptr);
    struct Case {
        const char* pName;
        engine::Node* pButton;
    };
    const Case kCases[] = {{"pause", stage->pPauseItem}, {"helper", stage->pGrum->pButton}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        const engine::Size size = c.pButton->getContentSize();
        const engine::Vec2 centre =
            c.pButton->convertToWorldSpace({size.width / 2, size.height / 2});
        tapAt(centre.x, centre.y);
        EXPECT_EQ(hero->nState, Tovan::kRunning);
        EXPECT_EQ(played("snd/character_attack"), 0);
        EXPECT_EQ(stage->lastTouchSec, 0);
    }
}

}  // namespace
