// Grum: one smash charged at the start, a double tap that spends one charge, a medallion smashed
// during a call that recharges him at once, a lower level replacing a higher one, the
// earthquake's shake that ends at (0, 0), the slide, and the sound switch.
#include <gtest/gtest.h>

#include "tests/game/actors/EnemyFixture.h"

namespace {

using enemy_test::EnemyFixture;
using enemy_test::kFrame;

// Calls Grum on the stage of world 3 with the spawner held, then ticks and reads his level, button
// light, sounds, the enemies' nLife and the stage's position. A call spends the charge at once but
// strikes later, so the tests look at the enemies shortly before and after the expected moment. He
// starts charged with kSmash; a test that wants another level sets it through enableGrum first.
class GrumTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // The fatal check returns from SetUp, so the next line does not read pGrum through a null
        // stage.
        ASSERT_TRUE(openWorld(3));
        grum = stage->pGrum;
    }
    Grum* grum = nullptr;
};

TEST_F(GrumTest, StartsWithOneSmashChargedOnTheStageAtZ150) {
    EXPECT_EQ(grum->getParent(), stage);
    EXPECT_EQ(grum->getLocalZOrder(), 150);
    EXPECT_EQ(grum->nLevel, Grum::kSmash);
    EXPECT_TRUE(grum->pButtonLight->isVisible());
    EXPECT_EQ(grum->pButtonLight->getNumberOfRunningActions(), 1);
    EXPECT_EQ(grum->pEarthquake->getOpacity(), 0);
    EXPECT_EQ(grum->pSmashEffect->getOpacity(), 0);
    EXPECT_EQ(grum->pButton->getPosition(),
              engine::Vec2(0.1f * winSize.width, 0.1f * winSize.height));
    EXPECT_EQ(audio().countCalls("playEffect", "snd/powerup.mp3"), 0);
}

TEST_F(GrumTest, ADoubleTapSpendsOneChargeAndTheEnemiesDieHalfASecondLater) {
    EnemyObject* pEnemy = place(ENEMY_HANDS, {3000, 500});
    grum->grumAction(nullptr);
    // The first tap has already set the level to kNone, so this one finds no charge; the single
    // attack sound and the score of 1 show it.
    grum->grumAction(nullptr);
    EXPECT_EQ(grum->nLevel, Grum::kNone);
    EXPECT_FALSE(grum->pButtonLight->isVisible());
    EXPECT_EQ(audio().countCalls("playEffect", "snd/BigBro_attack.mp3"), 1);
    tick(29);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
    tick(2);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kDying);
    EXPECT_EQ(Counter::nScore, 1);
}

TEST_F(GrumTest, AMedallionSmashedDuringACallRechargesAtOnceEvenALowerLevel) {
    grum->enableGrum(Grum::kSlide);
    EnemyObject* pMedallion = place(ENEMY_MEDALLION2, {3000, 500});
    grum->grumAction(nullptr);
    // Checked before any tick: the charge is spent when the call starts, so the one that the
    // medallion brings later in the same call is not wiped.
    EXPECT_EQ(grum->nLevel, Grum::kNone);
    // The slide strikes after about 54 ticks and a collected medallion stays for 0.44 s more, so
    // at 60 ticks the raw pointer can still be read.
    tick(60);
    EXPECT_EQ(pMedallion->nLife, EnemyObject::kDying);
    EXPECT_EQ(grum->nLevel, Grum::kEarthquake);
    EXPECT_TRUE(grum->pButtonLight->isVisible());
    EXPECT_EQ(audio().countCalls("playEffect", "snd/green_coin.mp3"), 1);
}

TEST_F(GrumTest, TheEarthquakeShakesTheStageThirteenStepsAndLeavesItAtTheOrigin) {
    grum->enableGrum(Grum::kEarthquake);
    EnemyObject* pEnemy = place(ENEMY_DRAG, {3000, 500});
    grum->grumAction(nullptr);
    tick(62);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
    tick(2);
    // Read before the loop, which lasts a second, while a killed enemy is removed after about 0.3
    // s.
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kDying);
    EXPECT_EQ(grum->nShakeCount, Grum::kShakeSteps);
    bool bMoved = false;
    for (int i = 0; i < 60; ++i) {
        tick();
        bMoved = bMoved || stage->getPosition() != engine::Vec2(0, 0);
        EXPECT_LE(std::abs(stage->getPositionX()), 10 * fScaleY);
    }
    // Without this, a stage that had not shaken at all would pass the check on the origin.
    EXPECT_TRUE(bMoved);
    EXPECT_EQ(grum->nShakeCount, 0);
    EXPECT_EQ(stage->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(audio().countCalls("playEffect", "snd/BigBro_attack_2.mp3"), 1);
}

TEST_F(GrumTest, TheSlideKillsAfterNineTenthsOfASecondAndComesBackToItsPlace) {
    grum->enableGrum(Grum::kSlide);
    const engine::Vec2 home = grum->pSlide->getPosition();
    EnemyObject* pEnemy = place(ENEMY_ROC, {3000, 500});
    grum->grumAction(nullptr);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/BigBro_attack_3.mp3"), 1);
    tick(53);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
    tick(2);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kDying);
    tick(60);
    EXPECT_NEAR(grum->pSlide->getPositionX(), home.x, 1e-2);
}

TEST_F(GrumTest, WithTheSoundOffNothingPlays) {
    bSoundStatus = false;
    audio().clearCalls();
    for (int nLevel : {Grum::kSmash, Grum::kEarthquake, Grum::kSlide}) {
        grum->enableGrum(nLevel);
        grum->grumAction(nullptr);
        // Two seconds let the call strike before the next level is set.
        tick(120);
    }
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
    EXPECT_EQ(stage->getPosition(), engine::Vec2(0, 0));
}

TEST(GrumRange, RangeRandomStaysInItsHalfOpenRange) {
    srand48(5);
    for (int i = 0; i < 1000; ++i) {
        const float f = Grum::rangeRandom(-10, 10);
        EXPECT_GE(f, -10);
        EXPECT_LT(f, 10);
    }
}

}  // namespace
