// What an enemy does once it is out: contact with the hero in each of his states, the mark of an
// enemy that hurt him, medallions, the move and bob of a tick, leaving the screen, its sounds
// with the sound on and off, and a kill that is never counted twice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/app/Common.h"
#include "tests/game/actors/EnemyFixture.h"

namespace {

using enemy_test::EnemyFixture;
using enemy_test::kFrame;

class EnemyBehaviourTest : public EnemyFixture {
  protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        ASSERT_TRUE(openWorld(1));
    }
    // The beholder at the middle of the hero's box.
    EnemyObject* onHero(EnemyType eType = ENEMY_BEHOLDER) { return place(eType, heroMiddle()); }
};

TEST_F(EnemyBehaviourTest, ContactDependsOnTheHerosState) {
    struct Case {
        int nState;
        bool bDies, bHurts;
    };
    const Case cases[] = {
        {Tovan::kRunning, false, true},  {Tovan::kJumping, false, true},
        {Tovan::kPunching, true, false}, {Tovan::kCombo, true, false},
        {Tovan::kHurt, false, false},
    };
    for (const Case& c : cases) {
        Counter::nScore = 3;
        hero->nState = c.nState;
        stage->fScrollSpeed = 4;
        EnemyObject* pEnemy = onHero();
        pEnemy->checkCollisionWithTovan();
        SCOPED_TRACE("state " + std::to_string(c.nState));
        EXPECT_EQ(pEnemy->nLife, c.bDies ? EnemyObject::kDying : EnemyObject::kAlive);
        EXPECT_EQ(Counter::nScore, c.bDies ? 4 : c.bHurts ? 2 : 3);
        EXPECT_EQ(pEnemy->getOpacity(), c.bHurts ? 254 : 255);
        EXPECT_FLOAT_EQ(stage->fScrollSpeed, c.bHurts ? 2 * fScaleY : 4);
        if (c.bHurts) {
            EXPECT_EQ(hero->nState, Tovan::kHurt);
        }
        pEnemy->die(0);
        tick(25);
    }
}

TEST_F(EnemyBehaviourTest, AnEnemyThatHurtTheHeroCanNeitherBePunchedNorHurtAgain) {
    EnemyObject* pEnemy = onHero();
    hero->nState = Tovan::kRunning;
    pEnemy->checkCollisionWithTovan();
    ASSERT_EQ(pEnemy->getOpacity(), 254);
    Counter::nScore = 5;
    for (int nState : {Tovan::kPunching, Tovan::kCombo, Tovan::kRunning}) {
        hero->nState = nState;
        pEnemy->checkCollisionWithTovan();
        EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
        EXPECT_EQ(Counter::nScore, 5);
    }
    // It goes on moving with its mark until it leaves the screen.
    const float x = pEnemy->getPositionX();
    tick(1, 4);
    EXPECT_LT(pEnemy->getPositionX(), x);
    EXPECT_EQ(pEnemy->getOpacity(), 254);
}

TEST_F(EnemyBehaviourTest, AHurtHeroPassesThroughEnemiesButStillCollectsMedallions) {
    hero->nState = Tovan::kHurt;
    stage->pGrum->nLevel = 0;
    EnemyObject* pEnemy = onHero();
    EnemyObject* pMedallion = onHero(ENEMY_MEDALLION);
    tick(3);
    EXPECT_EQ(pEnemy->nLife, EnemyObject::kAlive);
    EXPECT_EQ(pEnemy->getOpacity(), 255);
    EXPECT_EQ(pMedallion->nLife, EnemyObject::kDying);
    EXPECT_EQ(stage->pGrum->nLevel, 1);
    EXPECT_EQ(Counter::nScore, 0);
}

TEST_F(EnemyBehaviourTest, AMedallionTouchedInItsLastTickOnScreenIsStillCollected) {
    // So fast a scroll that this tick's move takes it past x = 0: the contact comes first.
    stage->pGrum->nLevel = 0;
    EnemyObject* pMedallion = onHero(ENEMY_MEDALLION2);
    const float fPast = pMedallion->getPositionX() + 1;
    driver().step(kFrame);
    stage->fScrollSpeed = fPast;
    spawner->update(kFrame);
    EXPECT_FALSE(inList(pMedallion));
    EXPECT_EQ(stage->pGrum->nLevel, 2);
}

// A tick moves by the scroll and the own speed; the bob swings around the start height, the
// roc's twice as far at half the phase step. Up high, out of the hero's reach.
void checkMotion(EnemyFixture& f, EnemyType eType, float fAmplitude, int nStep) {
    SCOPED_TRACE("type " + std::to_string(eType));
    EnemyObject* pEnemy = f.place(eType, {1300, 700});
    EXPECT_EQ(pEnemy->fBob, fAmplitude > 0 ? 1 : 0);
    float x = 1300;
    int nAngle = 0;
    // 190 ticks: the phase passes 360 once, and the fastest of them is still on screen.
    for (int t = 1; t <= 190; ++t) {
        f.tick(1, 3);
        x -= 3 + kFrame * pEnemy->fSpeed;
        nAngle += nStep;
        if (nAngle > 360) nAngle = 0;
        ASSERT_EQ(pEnemy->nBobAngle, nAngle) << "tick " << t;
        ASSERT_NEAR(pEnemy->getPositionX(), x, 0.05f);
        ASSERT_NEAR(pEnemy->getPositionY(),
                    700 + std::cos(nAngle * M_PI / 180) * fAmplitude * winSize.height, 1e-2);
    }
    pEnemy->die(0);
}

TEST_F(EnemyBehaviourTest, ATickMovesByTheScrollAndTheOwnSpeedAndBobsAroundTheStartHeight) {
    checkMotion(*this, ENEMY_EYES, 0.1f, 2);
    checkMotion(*this, ENEMY_GNOLL, 0, 2);
}

class CloudEnemyTest : public EnemyFixture {};

TEST_F(CloudEnemyTest, TheRocBobsTwiceAsFarAtHalfThePhaseStep) {
    ASSERT_TRUE(openWorld(3));
    checkMotion(*this, ENEMY_ROC, 0.2f, 1);
    checkMotion(*this, ENEMY_AIRBALLON, 0.1f, 2);
}

TEST_F(EnemyBehaviourTest, TheBobPhaseHoldsAt360ForOneTickThenStartsAgain) {
    EnemyObject* pEnemy = place(ENEMY_BEHOLDER, {3000, 400});
    pEnemy->nBobAngle = 358;
    tick();
    EXPECT_EQ(pEnemy->nBobAngle, 360);
    tick();
    EXPECT_EQ(pEnemy->nBobAngle, 0);
}

TEST_F(EnemyBehaviourTest, LeavingTheScreenOnTheLeftStopsItsLoopAndRemovesItAtOnce) {
    // Held here too, so that it can be looked at once the stage has let it go.
    const engine::RefPtr<EnemyObject> pEnemy = place(ENEMY_EYES, {2000, 700});
    tick(31);
    const unsigned nLoop = pEnemy->nLoopSoundId;
    ASSERT_NE(nLoop, 0u);
    pEnemy->setPosition(10, 700);
    pEnemy->fBaseY = 700;
    tick(1, 20);
    EXPECT_FALSE(inList(pEnemy.get()));
    EXPECT_EQ(pEnemy->getParent(), nullptr);
    EXPECT_EQ(audio().effectState(nLoop), engine::RecordingAudioEngine::EffectState::Stopped);
}

TEST_F(EnemyBehaviourTest, AnEnemyKilledBeforeHalfASecondNeverMakesItsPresenceSound) {
    for (EnemyType eType : {ENEMY_BEHOLDER, ENEMY_EYES, ENEMY_GNOLL}) {
        EnemyObject* pEnemy = place(eType, {3000, 400});
        tick(29);
        pEnemy->die(0);
        tick(60);
    }
    for (const char* pPath : {"snd/monster_red.mp3", "snd/monster_purple.mp3",
                              "snd/monster_orangewolf.mp3", "snd/monster_orangewolf_step.mp3"})
        EXPECT_EQ(countEffects(pPath), 0) << pPath;
    EXPECT_EQ(countEffects("snd/monster_red_death.mp3"), 1);
}

TEST_F(EnemyBehaviourTest, ADyingEnemyStaysWhereItDiedAndIsNotKilledTwice) {
    EnemyObject* pEnemy = onHero();
    hero->nState = Tovan::kPunching;
    tick(1, 4);
    ASSERT_EQ(pEnemy->nLife, EnemyObject::kDying);
    EXPECT_EQ(Counter::nScore, 1);
    const engine::Vec2 where = pEnemy->getPosition();
    audio().clearCalls();
    // Helper's smash during the death: the kill counts once, no second round of sounds.
    stage->pGrum->smashEnemies(nullptr);
    tick(5, 4);
    EXPECT_EQ(Counter::nScore, 1);
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
    EXPECT_EQ(pEnemy->getPosition(), where);
}

TEST_F(EnemyBehaviourTest, WithTheSoundOffNoEffectStartsOrStops) {
    bSoundStatus = false;
    audio().clearCalls();
    hero->nState = Tovan::kPunching;
    EnemyObject* pLoud = place(ENEMY_GNOLL, {3000, 400});
    EnemyObject* pLeaving = place(ENEMY_EYES, {3000, 400});
    EnemyObject* pMedallion = place(ENEMY_MEDALLION, {3000, 400});
    tick(40);
    EXPECT_EQ(pLoud->nLoopSoundId, 0u);
    pLoud->die(0);
    pMedallion->die(0);
    pLeaving->setPosition(1, 400);
    tick(40, 5);
    EXPECT_TRUE(spawner->vecEnemies.empty());
    EXPECT_EQ(Counter::nScore, 1);
    EXPECT_EQ(stage->pGrum->nLevel, 1);
    for (const char* pCall : {"playEffect", "stopEffect", "pauseEffect", "resumeEffect"})
        EXPECT_EQ(audio().countCalls(pCall), 0) << pCall;
}

TEST_F(EnemyBehaviourTest, AMedallionOverABlockMovesOnceFurtherRight) {
    engine::Sprite* pBlock = Common::newSpriteFromPlist_Y(stage->world().pBlockFrames[0], 0, 0,
                                                          stage->pFrontLayer, 0, false, 1);
    pBlock->setAnchorPoint({0, 1});
    // A tall wall of blocks around 1.1 widths: whatever height the medallion draws, it meets it.
    pBlock->setScale(1, 20);
    pBlock->setPosition(1.1f * winSize.width - 50, 2000);
    stage->vecBlocks.push_back(pBlock);
    srand48(3);
    for (int i = 0; i < 20; ++i) {
        EnemyObject* pMedallion = EnemyObject::create(ENEMY_MEDALLION, stage);
        EXPECT_FLOAT_EQ(pMedallion->getPositionX(), 1.5f * winSize.width);
        EXPECT_FLOAT_EQ(pMedallion->fBaseY, pMedallion->getPositionY());
        // Enemies are never moved for blocks.
        EnemyObject* pEnemy = EnemyObject::create(ENEMY_BEHOLDER, stage);
        EXPECT_FLOAT_EQ(pEnemy->getPositionX(), 1.1f * winSize.width);
    }
}

TEST_F(EnemyBehaviourTest, TheObstacleTestReachesAHundredAndFiftyPointsEachWay) {
    engine::Sprite* pBlock = Common::newSpriteFromPlist_Y(stage->world().pBlockFrames[0], 0, 0,
                                                          stage->pFrontLayer, 0, false, 1);
    pBlock->setAnchorPoint({0, 0});
    pBlock->setPosition(1000, 300);
    stage->vecBlocks.push_back(pBlock);
    const engine::Rect box = pBlock->getBoundingBox();
    EnemyObject* pMedallion = place(ENEMY_MEDALLION, {box.minX() - 150, 350});
    EXPECT_TRUE(pMedallion->checkObstaclePos());
    pMedallion->setPosition(box.minX() - 151, 350);
    EXPECT_FALSE(pMedallion->checkObstaclePos());
    pMedallion->setPosition(1050, box.maxY() + 150);
    EXPECT_TRUE(pMedallion->checkObstaclePos());
    pMedallion->setPosition(1050, box.maxY() + 151);
    EXPECT_FALSE(pMedallion->checkObstaclePos());
}

TEST_F(EnemyBehaviourTest, ATypeOutsideTheCatalogueIsNeverMade) {
    EXPECT_EQ(EnemyObject::create(static_cast<EnemyType>(-1), stage), nullptr);
    EXPECT_EQ(EnemyObject::create(static_cast<EnemyType>(kEnemyTypeCount), stage), nullptr);
    EXPECT_EQ(spawner->addEnemy(static_cast<EnemyType>(kEnemyTypeCount)), nullptr);
    EXPECT_TRUE(spawner->vecEnemies.empty());
}

}  // namespace
