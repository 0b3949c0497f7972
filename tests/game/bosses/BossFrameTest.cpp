// The boss frame through the tests' own boss: creation in order, the boss timer and its interval
// draw, time that the timer does not count, hits, the reaction, the death at the tenth hit, the
// departure, penalties, and what the pause holds still and which touches it lets through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/scene/Scheduler.h"
#include "game/actors/Counter.h"
#include "game/flow/StageExits.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFollowUpFrames;
using boss_test::kFrame;
using boss_test::kPopInFrames;
using boss_test::TestBoss;

constexpr const char* kWorldNames[] = {"", "Forest", "Ice", "Cloud", "DarkSun", "Sea"};

std::string worldName(const ::testing::TestParamInfo<int>& info) {
    return kWorldNames[info.param];
}

// The interval of a node's scheduled callback; negative when it is not scheduled.
float intervalOf(engine::Node* node, const std::string& key) {
    for (const engine::Timer* t : node->timers())
        if (t->key == key) return t->interval;
    return -1;
}

class BossFrameTest : public boss_test::BossFixture {
  protected:
    // The boss's own timer held far away, so that no action comes in the middle of a test.
    static void holdActions(TestBoss* boss) {
        boss->bMonsterIntervalSet = true;
        boss->nMonsterInterval = 1000;
    }
    // Hits without the frame (the counter alone), up to `n`.
    static void countUpTo(TestBoss* boss, int n) {
        while (Counter::nScore < n)
            boss->pCounter->increaseScore();
    }
};

class BossCreationTest : public BossFrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(BossCreationTest, BuildsTheFrameInItsOrderWithTheWorldsTimerAndFirstAction) {
    const BossWorld& row = BossWorld::get(GetParam());
    Counter::nScore = 7;
    TestBoss* boss = openTestBoss(row);
    ASSERT_NE(boss, nullptr);

    EXPECT_EQ(audio().currentMusic(), StageExits::kBossMusic);
    EXPECT_TRUE(audio().isMusicLooping());
    ASSERT_NE(boss->pCounter, nullptr);
    EXPECT_EQ(boss->pCounter->getLocalZOrder(), 100);
    EXPECT_EQ(boss->pCounter->nTarget, 10);
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(boss->getChildren().front()->getLocalZOrder(), 0) << "the background";
    if (row.bExplosion) {
        ASSERT_NE(boss->pExplosion, nullptr);
        EXPECT_EQ(boss->pExplosion->getLocalZOrder(), 20);
        EXPECT_EQ(boss->pExplosion->getPosition(), engine::Vec2(0, 0));
    } else {
        EXPECT_EQ(boss->pExplosion, nullptr);
    }
    EXPECT_FLOAT_EQ(intervalOf(boss, BossScene::kTimerKey), row.fTimerInterval);
    EXPECT_EQ(boss->count("action"), row.bFirstActionAtOnce ? 1 : 0);
    EXPECT_EQ(boss->vecEvents.front(), "world");
    EXPECT_FALSE(boss->bPaused);
    EXPECT_FALSE(boss->isDying());

    // Music, background and counter before the world's sprites; the timer after them; then the
    // touch listener, the world's listeners and last the overlay.
    EXPECT_TRUE(boss->bCounterBeforeWorld);
    EXPECT_TRUE(boss->bMusicBeforeWorld);
    EXPECT_FALSE(boss->bTimerBeforeWorld);
    EXPECT_TRUE(boss->bTimerBeforeListeners);
    EXPECT_TRUE(boss->bTouchBeforeListeners);
    EXPECT_FALSE(boss->bOverlayBeforeListeners);
    ASSERT_NE(boss->pPauseMenu, nullptr);
    EXPECT_EQ(boss->pPauseMenu->getLocalZOrder(), 151);
    EXPECT_TRUE(boss->pPauseItem->isVisible());
    EXPECT_FALSE(boss->pPauseDim->isVisible());
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, BossCreationTest, ::testing::Range(1, 6), worldName);

TEST_F(BossFrameTest, WithTheSoundOffNoMusicStarts) {
    bSoundStatus = false;
    openTestBoss(BossWorld::get(4));
    EXPECT_EQ(audio().countCalls("playMusic"), 0);
}

class BossIntervalTest : public BossFrameTest, public ::testing::WithParamInterface<int> {};

// An interval is drawn once per action and holds until that action: two actions are never
// closer than the world's smallest interval, nor further apart than its largest.
TEST_P(BossIntervalTest, EachActionWaitsForTheOneIntervalDrawnForIt) {
    const BossWorld& row = BossWorld::get(GetParam());
    TestBoss* boss = openTestBoss(row);
    int nActions = boss->count("action");
    int nInterval = -1;
    double t = 0, lastAction = -1;
    int nGaps = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        driver().step();
        t += kFrame;
        if (boss->count("action") > nActions) {
            nActions = boss->count("action");
            if (lastAction >= 0) {
                ASSERT_GE(nInterval, row.nIntervalBase);
                ASSERT_LT(nInterval, row.nIntervalBase + row.nIntervalSpan);
                const double gap = t - lastAction;
                EXPECT_GE(gap, nInterval - 1e-3) << "action " << nActions;
                EXPECT_LE(gap, nInterval + row.fTimerInterval + 2 * kFrame)
                    << "action " << nActions;
                ++nGaps;
            }
            lastAction = t;
            nInterval = -1;
        } else if (boss->bMonsterIntervalSet) {
            if (nInterval < 0) nInterval = boss->nMonsterInterval;
            ASSERT_EQ(boss->nMonsterInterval, nInterval) << "drawn again at " << t << " s";
        }
    }
    EXPECT_GE(nGaps, 60 / (row.nIntervalBase + row.nIntervalSpan) - 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, BossIntervalTest, ::testing::Range(1, 6), worldName);

class BossUncountedTimeTest : public BossFrameTest, public ::testing::WithParamInterface<int> {};

// Where the reaction stops the boss timer its time is not counted towards the next action.
TEST_P(BossUncountedTimeTest, TheReactionCountsOnlyWhereItLeavesTheTimerRunning) {
    const BossWorld& row = BossWorld::get(GetParam());
    TestBoss* boss = openTestBoss(row);
    driver().advance(1);
    holdActions(boss);
    const float before = boss->fMonsterElapsed;
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    driver().step();
    EXPECT_EQ(boss->count("hurt"), 1);
    EXPECT_EQ(boss->isScheduled(BossScene::kTimerKey), !row.bTimerStopsOnHit);
    driver().advance(row.fHitReaction + 0.5);
    EXPECT_EQ(boss->count("recovered"), 1);
    ASSERT_TRUE(boss->isScheduled(BossScene::kTimerKey));
    EXPECT_FLOAT_EQ(intervalOf(boss, BossScene::kTimerKey),
                    row.bTimerStopsOnHit ? row.fResumeInterval : row.fTimerInterval);
    const double counted = boss->fMonsterElapsed - before;
    const double expected = row.bTimerStopsOnHit ? 0.5 : row.fHitReaction + 0.5;
    EXPECT_NEAR(counted, expected, 0.1) << "seconds counted from the hit on";
}

// The worlds with a hit reaction.
INSTANTIATE_TEST_SUITE_P(ReactingWorlds, BossUncountedTimeTest, ::testing::Values(1, 2, 4, 5),
                         worldName);

// Behind the overlay the boss timer stands still at its own rate: the pause's seconds are not
// counted, and after the resume it runs at the rate it had, the row's rate from creation or,
// after a hit reaction that stopped it, the row's rate from the reaction's end.
class BossPauseRateTest : public BossFrameTest,
                          public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(BossPauseRateTest, PauseTimeIsNotCountedAndTheTimerKeepsTheRowsRate) {
    const auto [nWorld, bAfterHit] = GetParam();
    const BossWorld& row = BossWorld::get(nWorld);
    TestBoss* boss = openTestBoss(row);
    driver().advance(1);
    holdActions(boss);
    float rate = row.fTimerInterval;
    if (bAfterHit) {
        ASSERT_TRUE(boss->scoreHitAt({300, 300}));
        driver().advance(row.fHitReaction + 0.1);
        if (row.bTimerStopsOnHit) rate = row.fResumeInterval;
    }
    ASSERT_FLOAT_EQ(intervalOf(boss, BossScene::kTimerKey), rate);
    pauseAndSettle(boss);
    const float before = boss->fMonsterElapsed;
    driver().advance(3);
    EXPECT_FLOAT_EQ(boss->fMonsterElapsed, before);
    tapOn(boss->pPlayItem);
    driver().steps(kFollowUpFrames);
    EXPECT_FLOAT_EQ(intervalOf(boss, BossScene::kTimerKey), rate);
    driver().advance(1);
    EXPECT_NEAR(boss->fMonsterElapsed - before, 1, 0.1);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, BossPauseRateTest,
                         ::testing::Combine(::testing::Range(1, 6), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& param) {
                             return std::string(kWorldNames[std::get<0>(param.param)]) +
                                    (std::get<1>(param.param) ? "AfterAHit" : "FromCreation");
                         });

// A hit reaction's sequence, as each world runs it, in the table of the fight: the tenth hit ends
// the fight at once also while a reaction runs, and neither that reaction nor the tenth's plays.
class BossDeathTest : public BossFrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(BossDeathTest, TheTenthHitEndsTheFightAtOnceAndTheBossDepartsToTheMap) {
    const BossWorld& row = BossWorld::get(GetParam());
    TestBoss* boss = openTestBoss(row);
    driver().advance(1.2);  // a first action's move is over
    holdActions(boss);
    countUpTo(boss, 8);
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    driver().steps(3);
    const int hurtBefore = boss->count("hurt");
    EXPECT_EQ(hurtBefore, row.fHitReaction > 0 ? 1 : 0);
    EXPECT_EQ(boss->isReacting(), row.fHitReaction > 0);
    audio().clearCalls();

    ASSERT_TRUE(boss->scoreHitAt({320, 320}));
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_TRUE(boss->isDying());
    EXPECT_FALSE(boss->isScheduled(BossScene::kTimerKey));
    EXPECT_EQ(boss->isFrozen(), row.bPauseStageAtDeath);
    EXPECT_EQ(boss->count("hurt"), hurtBefore + (row.bHurtAtDeath ? 1 : 0));
    EXPECT_EQ(audio().countCalls("playEffect", row.pDeathSound ? row.pDeathSound : ""),
              row.pDeathSound ? 1 : 0);
    EXPECT_EQ(boss->isTouchEnabled(), !row.bTouchOffAtDeath);
    EXPECT_EQ(boss->pWeapon->isEnabled(), !row.bWeaponsOffAtDeath);
    EXPECT_FALSE(boss->pPauseItem->isEnabled()) << "no pause during the departure";
    if (row.bExplosion) {
        EXPECT_EQ(boss->pExplosion->getPosition(), engine::Vec2(320, 320));
    }

    // Nothing counts any more: no hit, no penalty, no touch, no reaction's end.
    EXPECT_FALSE(boss->scoreHitAt({300, 300}));
    boss->penalty();
    EXPECT_EQ(Counter::nScore, 10);
    const engine::Vec2 start = boss->pMonster->getPosition();
    driver().tap(boss_test::BossFixture::openGround(), 7);
    driver().advance(row.fDepartureSeconds - 0.2);
    EXPECT_EQ(boss->count("began 7"), 0);
    EXPECT_EQ(boss->count("recovered"), 0);
    EXPECT_EQ(boss->count("hurt"), hurtBefore + (row.bHurtAtDeath ? 1 : 0));
    EXPECT_EQ(stageOf<TestBoss>(runningScene()), boss);

    driver().advance(0.3);
    const engine::Vec2 by(row.departure.x * winSize.width, row.departure.y * winSize.height);
    EXPECT_NEAR(boss->pMonster->getPositionX(), start.x + by.x, 0.5);
    EXPECT_NEAR(boss->pMonster->getPositionY(), start.y + by.y, 0.5);
    EXPECT_EQ(stageOf<TestBoss>(runningScene()), nullptr) << "left for the map";
    EXPECT_EQ(nPrevStage, row.nWorld + 5);
    EXPECT_EQ(nNextStage, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, BossDeathTest, ::testing::Range(1, 6), worldName);

TEST_F(BossFrameTest, APenaltyAtZeroLeavesZeroAndOtherwiseTakesOnePoint) {
    TestBoss* boss = openTestBoss(BossWorld::get(5));
    holdActions(boss);
    boss->penalty();
    EXPECT_EQ(Counter::nScore, 0);
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    boss->penalty();
    EXPECT_EQ(Counter::nScore, 1);
    // After the ninth hit a penalty means two more hits are needed.
    countUpTo(boss, 9);
    boss->penalty();
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    EXPECT_FALSE(boss->isDying());
    ASSERT_TRUE(boss->scoreHitAt({300, 300}));
    EXPECT_TRUE(boss->isDying());
}

TEST_F(BossFrameTest, RoundHitsCountUpToTheWorldsLimitAndStartAgainWithEachAction) {
    TestBoss* boss = openTestBoss(BossWorld::get(4));  // three hits per dive
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(boss->roundIsFull()) << i;
        boss->scoreHitAt({300, 300});
    }
    EXPECT_TRUE(boss->roundIsFull());
    driver().advance(8);  // past the reactions and one whole interval
    EXPECT_GE(boss->count("action"), 1);
    EXPECT_FALSE(boss->roundIsFull());
    EXPECT_EQ(boss->nRoundHits, 0);
}

TEST_F(BossFrameTest, TheExplosionPlaysAtTheHitAndReturnsToItsFirstFrame) {
    TestBoss* boss = openTestBoss(BossWorld::get(4));
    holdActions(boss);
    boss->scoreHitAt({250, 410});
    EXPECT_EQ(boss->pExplosion->getPosition(), engine::Vec2(250, 410));
    EXPECT_EQ(boss->pExplosion->getNumberOfRunningActions(), 1);
    driver().advance(0.45);
    EXPECT_EQ(boss->pExplosion->getNumberOfRunningActions(), 0);
}

// The pause: the stage held with its timer, the weapon buttons off, the boss held; and the resume.
TEST_F(BossFrameTest, PauseHoldsTheBossAndItsWeaponsAndTheResumeLetsThemGo) {
    TestBoss* boss = openTestBoss(BossWorld::get(4));
    while (boss->count("action") == 0)
        driver().step();
    driver().advance(0.3);  // the dive is under way
    pauseAndSettle(boss);
    EXPECT_TRUE(boss->bPaused);
    EXPECT_TRUE(boss->isFrozen()) << "the stage holds its timer and its own actions";
    EXPECT_FALSE(boss->pWeapon->isEnabled());
    EXPECT_TRUE(boss->pMonster->isFrozen());
    EXPECT_TRUE(boss->pTail->isFrozen());
    EXPECT_TRUE(boss->pExplosion->isFrozen());
    EXPECT_FALSE(boss->pPauseItem->isVisible());
    const engine::Vec2 held = boss->pMonster->getPosition();
    driver().advance(2);
    EXPECT_EQ(boss->pMonster->getPosition(), held);

    tapOn(boss->pPlayItem);
    driver().steps(kFollowUpFrames);
    EXPECT_FALSE(boss->bPaused);
    EXPECT_FALSE(boss->isFrozen());
    EXPECT_TRUE(boss->pWeapon->isEnabled());
    EXPECT_FALSE(boss->pMonster->isFrozen());
    EXPECT_FALSE(boss->pTail->isFrozen());
    EXPECT_FALSE(boss->pExplosion->isFrozen());
    EXPECT_TRUE(boss->pPauseItem->isVisible());
    driver().advance(0.2);
    EXPECT_LT(boss->pMonster->getPositionY(), held.y);
}

// The overlay holds the whole fight: a reaction under way when it comes up waits behind it and
// runs out its own time after the resume.
TEST_F(BossFrameTest, AReactionUnderWayWaitsBehindTheOverlayAndEndsItsTimeAfterTheResume) {
    const BossWorld& row = BossWorld::get(4);
    TestBoss* boss = openTestBoss(row);
    holdActions(boss);
    boss->scoreHitAt({300, 300});
    driver().advance(0.2);
    ASSERT_EQ(boss->count("hurt"), 1);
    pauseAndSettle(boss);
    driver().advance(1);
    EXPECT_EQ(boss->count("recovered"), 0);
    EXPECT_TRUE(boss->pMonster->isFrozen());
    EXPECT_EQ(boss->pMonster->getColor(), BossScene::kHurtTint);
    EXPECT_FALSE(boss->isScheduled(BossScene::kTimerKey)) << "the reaction stopped it";
    tapOn(boss->pPlayItem);
    driver().steps(kFollowUpFrames);
    EXPECT_EQ(boss->count("recovered"), 0) << "0.2 s of the reaction had gone before the pause";
    EXPECT_TRUE(boss->isReacting());
    driver().advance(row.fHitReaction - 0.2 - kFrame);
    EXPECT_EQ(boss->count("recovered"), 1);
    EXPECT_FALSE(boss->pMonster->isFrozen());
    EXPECT_FALSE(boss->pTail->isFrozen());
    EXPECT_EQ(boss->pMonster->getColor(), BossScene::kNoTint);
    EXPECT_FLOAT_EQ(intervalOf(boss, BossScene::kTimerKey), row.fResumeInterval);
}

// No touch is taken behind the overlay, and one held across it does nothing more until it is
// lifted, before the resume or after it; a new touch after the resume plays as ever.
TEST_F(BossFrameTest, ATouchHeldAcrossThePauseDoesNothingUntilItIsLifted) {
    TestBoss* boss = openTestBoss(BossWorld::get(4));
    const engine::Vec2 p = openGround();
    driver().touchBegin(2, p);
    driver().touchBegin(5, p);
    driver().step();
    pauseAndSettle(boss);
    driver().touchMove(2, p + engine::Vec2(0, 30));
    driver().touchEnd(2, p + engine::Vec2(0, 30));
    driver().touchBegin(3, p);
    driver().touchMove(3, p + engine::Vec2(0, 30));
    driver().touchEnd(3, p + engine::Vec2(0, 30));
    driver().touchMove(5, p + engine::Vec2(0, 30));
    tapOn(boss->pPlayItem);
    driver().steps(kFollowUpFrames);
    driver().touchMove(5, p + engine::Vec2(0, 60));
    driver().touchEnd(5, p + engine::Vec2(0, 60));
    driver().tap(p, 4);
    driver().tap(p, 5);
    const std::vector<std::string> expected = {"began 2", "began 5", "began 4",
                                               "ended 4", "began 5", "ended 5"};
    std::vector<std::string> touches;
    for (const std::string& e : boss->vecEvents)
        if (e.rfind("began", 0) == 0 || e.rfind("moved", 0) == 0 || e.rfind("ended", 0) == 0)
            touches.push_back(e);
    EXPECT_EQ(touches, expected);
}

TEST_F(BossFrameTest, ARefusedTouchDeliversNeitherItsMovesNorItsEnd) {
    TestBoss* boss = openTestBoss(BossWorld::get(3));
    boss->bTakeTouches = false;
    driver().swipe(openGround(), openGround() + engine::Vec2(0, 100), 4, 5);
    EXPECT_EQ(boss->count("began 5"), 1);
    EXPECT_EQ(boss->count("moved 5"), 0);
    EXPECT_EQ(boss->count("ended 5"), 0);
}

}  // namespace
