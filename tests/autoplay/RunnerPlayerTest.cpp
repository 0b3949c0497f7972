// The runner stages' player on real stages: a hazard alone is cleared with a timed double jump
// (no single jump clears it), an enemy coming along the ground is punched before it touches the
// hero, and Grum is called on a crowd. Its gestures reach the stage as touches, nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "autoplay/Hands.h"
#include "autoplay/RunnerPlayer.h"
#include "game/actors/Counter.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/Grum.h"
#include "tests/autoplay/DriverInput.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using autoplay::Hands;
using autoplay::RunnerPlayer;

constexpr double kReaction = 0.2;

class RunnerPlayerTest : public runner_test::RunnerFixture {
  protected:
    // The world's stage running with its hero, and nothing in it but what the test places.
    RunnerScene* openEmptyStage(int nWorld) {
        RunnerScene* stage = openStage(nWorld, true, true);
        if (!stage) return nullptr;
        clearBlocks(stage);
        holdBlocks(stage);
        clearHazards(stage);
        holdHazards(stage);
        stage->pEnemyManage->bGapChosen = true;
        stage->pEnemyManage->nGap = 1 << 30;
        return stage;
    }

    // Frames of play: the player looks, its hands' steps arrive as touches, the frame runs.
    // Returns the times the hero was hurt; counts the jump impulses (his upward speed rising).
    int play(RunnerScene* stage, RunnerPlayer& player, Hands& hands, int frames,
             int* impulses = nullptr) {
        int hurts = 0;
        int lastState = stage->pTovan->nState;
        float lastSpeed = stage->pTovan->fVelocityY;
        for (int i = 0; i < frames; ++i) {
            const double now = driver().director().getGameTime();
            player.play(now, hands);
            autoplay_test::deliver(driver(), hands.takeDue(now));
            driver().step();
            const int state = stage->pTovan->nState;
            if (state == Tovan::kHurt && lastState != Tovan::kHurt) ++hurts;
            lastState = state;
            // A landing stops his fall too; only an impulse sends him up fast.
            const float up = stage->pTovan->fVelocityY;
            if (impulses && up > lastSpeed + 1 && up > Tovan::kJumpImpulse * fScaleY / 2)
                ++*impulses;
            lastSpeed = stage->pTovan->fVelocityY;
        }
        return hurts;
    }
};

class RunnerPlayerHazardTest : public RunnerPlayerTest,
                               public ::testing::WithParamInterface<int> {};

TEST_P(RunnerPlayerHazardTest, ALoneHazardIsClearedWithATimedDoubleJumpThatNoSingleJumpMatches) {
    RunnerScene* stage = openEmptyStage(GetParam());
    ASSERT_NE(stage, nullptr);
    stage->createNewObs();
    ASSERT_EQ(stage->vecHazards.size(), 1u);
    RunnerPlayer player(*stage);

    // Played forward from here: every single jump is hurt, some double jump is not.
    constexpr int kHorizon = 400;
    bool doubleClears = false;
    for (int first = 1; first <= 250; ++first) {
        EXPECT_GT(player.cost({first, -1}, kHorizon), 0) << "a single jump at frame " << first;
        for (int b = 4; b <= 48 && !doubleClears; b += 2)
            doubleClears = player.cost({first, first + b}, kHorizon) == 0;
    }
    EXPECT_TRUE(doubleClears);
    EXPECT_GT(player.cost({}, kHorizon), 0);

    // And played for real: the hazard goes by and the hero is never hurt.
    Hands hands(kReaction);
    int impulses = 0;
    const int score = Counter::nScore;
    EXPECT_EQ(play(stage, player, hands, 8 * 60, &impulses), 0);
    EXPECT_TRUE(stage->vecHazards.empty());
    EXPECT_EQ(impulses, 2);
    EXPECT_EQ(Counter::nScore, score);
}

INSTANTIATE_TEST_SUITE_P(Worlds, RunnerPlayerHazardTest, ::testing::Values(1, 2, 4),
                         runner_test::worldName);

TEST_F(RunnerPlayerTest, AnEnemyOnTheGroundIsPunchedBeforeItTouchesTheHero) {
    for (EnemyType type : {ENEMY_GNOLL, ENEMY_GOBLIN, ENEMY_MUD, ENEMY_ONE_EYE}) {
        RunnerScene* stage = openEmptyStage(1);
        ASSERT_NE(stage, nullptr);
        EnemyObject* enemy = stage->pEnemyManage->addEnemy(type);
        ASSERT_NE(enemy, nullptr);
        RunnerPlayer player(*stage);
        Hands hands(kReaction);
        const int score = Counter::nScore;
        EXPECT_EQ(play(stage, player, hands, 6 * 60), 0) << type;
        EXPECT_EQ(Counter::nScore, score + 1) << type;
    }
}

TEST_F(RunnerPlayerTest, GrumIsCalledWhenTwoEnemiesAreOnScreen) {
    RunnerScene* stage = openEmptyStage(1);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->pGrum->nLevel, Grum::kSmash);
    RunnerPlayer player(*stage);
    Hands hands(kReaction);
    stage->pEnemyManage->addEnemy(ENEMY_GNOLL);
    // One enemy is the fist's work.
    play(stage, player, hands, 30);
    EXPECT_EQ(stage->pGrum->nLevel, Grum::kSmash);
    stage->pEnemyManage->addEnemy(ENEMY_GOBLIN);
    play(stage, player, hands, 60);
    EXPECT_EQ(stage->pGrum->nLevel, Grum::kNone);
}

}  // namespace
