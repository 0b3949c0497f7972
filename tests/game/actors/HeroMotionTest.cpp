// The hero's per-frame step: the jump's worked numbers, falling off blocks, landing on them,
// the scenery's vertical shift, push-back by blocks, hazards of every world and the scroll speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actors/EnemyManage.h"
#include "tests/game/actors/HeroFixture.h"

namespace {

using hero_test::HeroFixture;
using hero_test::kFrame;

// The vertical parallax of every scenery layer but the sky, back to front, as the game
// sets it.
std::vector<float> parallaxOf(int nWorld) {
    if (nWorld == 5) return {0.02f, 0.03f, 0.06f, 0.10f, 0.13f, 0.16f};
    return {0.02f, 0.06f, 0.10f, 0.16f};
}

class HeroMotionTest : public HeroFixture, public ::testing::WithParamInterface<int> {
  protected:
    // Every scenery layer but the sky stands at shift * its factor; the sky never moves.
    void expectLayersShiftedBy(float fShift) {
        const std::vector<float> factors = parallaxOf(GetParam());
        ASSERT_EQ(stage->vecLayers.size(), factors.size() + 1);
        EXPECT_EQ(stage->vecLayers[0]->getPositionY(), 0);
        for (size_t i = 0; i < factors.size(); ++i)
            EXPECT_NEAR(stage->vecLayers[i + 1]->getPositionY(), fShift * factors[i], 1e-3)
                << "layer " << i + 1;
    }

    // One tick, following the layers' shift: minus the new speed, or none at all once he has
    // landed on the plain ground.
    void tickShifting(float& fShift) {
        tick();
        if (hero->getPositionY() == Tovan::initY() && hero->fVelocityY == 0)
            fShift = 0;
        else
            fShift -= hero->fVelocityY;
    }
};

TEST_P(HeroMotionTest, AJumpRisesEighteenTicksToAbout400LandsBelow180AndIsBackAfterSixty) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    ASSERT_EQ(s, 1);
    float fShift = 0;
    hero->jumpAction();
    // The impulse comes 0.1 s after the swipe; the tick it comes in is the first of the jump.
    int nWaited = 0;
    while (hero->nState != Tovan::kJumping && nWaited < 20) {
        tickShifting(fShift);
        ++nWaited;
    }
    EXPECT_NEAR(static_cast<float>(nWaited) * kFrame, 0.1f, kFrame);

    float fPeak = hero->getPositionY();
    int nRising = 1, nLandingTick = 0, nBackTick = 0;
    float fBeforeLanding = 0, fTwoBeforeLanding = 0, fPrevious = hero->getPositionY();
    float fPreviousPrevious = Tovan::initY();
    for (int t = 2; t <= 120 && !nBackTick; ++t) {
        const int nStateBefore = hero->nState;
        tickShifting(fShift);
        const float y = hero->getPositionY();
        if (y > fPrevious) ++nRising;
        fPeak = std::max(fPeak, y);
        if (nStateBefore == Tovan::kJumping) {
            EXPECT_FLOAT_EQ(stage->fScrollSpeed, 5 * s);
        }
        if (nStateBefore == Tovan::kJumping && hero->nState == Tovan::kRunning) {
            nLandingTick = t;
            fBeforeLanding = fPrevious;
            fTwoBeforeLanding = fPreviousPrevious;
        }
        if (nLandingTick && t == nLandingTick + 1) {
            EXPECT_TRUE(shows("jump19.png"));
        }
        if (y == Tovan::initY() && hero->fVelocityY == 0) nBackTick = t;
        if (t == 18) expectLayersShiftedBy(fShift);
        fPreviousPrevious = fPrevious;
        fPrevious = y;
    }
    EXPECT_EQ(nRising, 18);
    EXPECT_NEAR(fPeak, 400, 1);
    // The landing starts in the first tick that begins below 180.
    ASSERT_GT(nLandingTick, 0);
    EXPECT_LT(fBeforeLanding, 180);
    EXPECT_GE(fTwoBeforeLanding, 180);
    EXPECT_NEAR(nBackTick, 60, 1);
    expectLayersShiftedBy(0);
    EXPECT_EQ(hero->nJumpCount, 0);

    // After the landing animation (13 frames of 0.03 s) he runs at the normal speed again.
    tick(30);
    EXPECT_EQ(hero->nState, Tovan::kRunning);
    EXPECT_TRUE(showsOneOf("run%02d.png", 1, 17));
    EXPECT_FLOAT_EQ(stage->fScrollSpeed, 4 * s);
}

TEST_P(HeroMotionTest, FallingIsFasterWhileRunningThanInAnyOtherState) {
    ASSERT_TRUE(openHero(GetParam()));
    struct Case {
        const char* pName;
        int nState;
        float k;
    };
    const Case kCases[] = {
        {"running", Tovan::kRunning, 2.9f},   {"jumping", Tovan::kJumping, 0.9f},
        {"punching", Tovan::kPunching, 0.9f}, {"combo", Tovan::kCombo, 0.9f},
        {"hurt", Tovan::kHurt, 0.9f},
    };
    const float s = fScaleY;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        standOnGround();
        hero->nState = c.nState;
        hero->setPositionY(300 * s);
        hero->fVelocityY = -1 * s;
        hero->nFallStep = 5;
        hero->update(kFrame);
        EXPECT_FLOAT_EQ(hero->getPositionY(), 299 * s);
        EXPECT_FLOAT_EQ(hero->fVelocityY, -1 * s - kFrame * c.k * 5 * s);
        EXPECT_EQ(hero->nFallStep, 6);
    }
}

TEST_P(HeroMotionTest, WalkingOffABlockHeFallsWithTheRunningGravityAndLandsOnTheGround) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    engine::Sprite* block = addBlock(Tovan::initX() - 100 * s, 300 * s);
    const float fOnBlock = 300 * s - stage->world().fBlockTopDrop * s;
    hero->setPositionY(fOnBlock);
    tick();
    tick();
    EXPECT_FLOAT_EQ(hero->getPositionY(), fOnBlock);
    tick(10);
    EXPECT_FLOAT_EQ(hero->getPositionY(), fOnBlock);
    EXPECT_EQ(hero->nState, Tovan::kRunning);

    block->setPositionX(-1000 * s);
    int nFalling = 0;
    for (int t = 0; t < 120 && hero->getPositionY() > Tovan::initY(); ++t) {
        const float v = hero->fVelocityY;
        const int nStep = hero->nFallStep;
        const float y = hero->getPositionY();
        tick();
        if (v < 0 && y + v >= Tovan::initY()) {
            ++nFalling;
            EXPECT_FLOAT_EQ(hero->fVelocityY, v - kFrame * 2.9f * static_cast<float>(nStep) * s);
        }
    }
    EXPECT_GT(nFalling, 5);
    EXPECT_EQ(hero->getPositionY(), Tovan::initY());
    EXPECT_EQ(hero->fVelocityY, 0);
    EXPECT_EQ(hero->nState, Tovan::kRunning);
}

TEST_P(HeroMotionTest, OverRaisedGroundHighUpHeRunsAgainInMidAirWithoutTheLandingAnimation) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    // An upper block: its top at 450, the ground on it 40 (dark sun 20) lower.
    addBlock(Tovan::initX() - 50 * s, 450 * s);
    const float fOnBlock = 450 * s - stage->world().fBlockTopDrop * s;
    hero->nState = Tovan::kJumping;
    hero->nJumpCount = 2;
    hero->setPositionY(460 * s);
    hero->fVelocityY = -2 * s;
    hero->nFallStep = 5;
    ASSERT_GT(stage->getCurrentHeight(), Tovan::initY());

    tick();
    EXPECT_EQ(hero->nState, Tovan::kRunning);
    EXPECT_EQ(hero->nJumpCount, 0);
    EXPECT_FLOAT_EQ(stage->fScrollSpeed, 4 * s);
    // Running already: the fast fall of the running state.
    EXPECT_FLOAT_EQ(hero->fVelocityY, -2 * s - kFrame * 2.9f * 5 * s);
    frames(1);
    EXPECT_TRUE(shows("run01.png"));

    tick(30);
    EXPECT_FLOAT_EQ(hero->getPositionY(), fOnBlock);
    EXPECT_EQ(hero->nState, Tovan::kRunning);
    EXPECT_FALSE(shows("jump19.png"));
}

TEST_P(HeroMotionTest, TheLayersKeepTheirShiftOnABlockAndLoseItOnThePlainGround) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    hero->jumpAction();
    float fShift = 0;
    while (hero->nState != Tovan::kJumping)
        tickShifting(fShift);
    while (hero->fVelocityY >= 0)
        tickShifting(fShift);
    // A block arrives under him on the way down.
    engine::Sprite* block = addBlock(Tovan::initX() - 100 * s, 300 * s);
    const float fOnBlock = 300 * s - stage->world().fBlockTopDrop * s;
    for (int t = 0; t < 120 && hero->getPositionY() != fOnBlock; ++t)
        tickShifting(fShift);
    ASSERT_FLOAT_EQ(hero->getPositionY(), fOnBlock);
    tickShifting(fShift);
    tickShifting(fShift);
    // Roughly the block's height above the ground, times each layer's factor.
    EXPECT_LT(fShift, -0.5f * (fOnBlock - Tovan::initY()));
    expectLayersShiftedBy(fShift);

    block->setPositionX(-1000 * s);
    for (int t = 0; t < 120 && hero->getPositionY() != Tovan::initY(); ++t)
        tickShifting(fShift);
    ASSERT_EQ(hero->getPositionY(), Tovan::initY());
    expectLayersShiftedBy(0);
    EXPECT_EQ(hero->nJumpCount, 0);
}

TEST_P(HeroMotionTest, RunningIntoABlockPushesTheWorldBackEveryTickHeIsInIt) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    // The point tested: 30 ahead of him and 150 above his feet, on the block's left edge.
    addBlock(Tovan::initX() + 30 * s, 300 * s);
    for (int t = 0; t < 3; ++t) {
        tick();
        EXPECT_FLOAT_EQ(stage->fScrollSpeed, -9 * s + kFrame * 15 * s) << t;
    }
    EXPECT_EQ(hero->getPositionY(), Tovan::initY());
    clearBlocks(stage);
    addBlock(Tovan::initX() + 31 * s, 300 * s);
    stage->fScrollSpeed = 4 * s;
    tick();
    EXPECT_FLOAT_EQ(stage->fScrollSpeed, 4 * s);
}

TEST_P(HeroMotionTest, TheScrollSpeedOfOneTickFromBlockHazardAndJump) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    struct Case {
        const char* pName;
        bool bBlock, bHazard;
        int nState;
        float fSpeed;  // in units of the scale
    };
    // The hazard's slow-down comes after the push-back and wins; both then recover a little.
    const Case kCases[] = {
        {"nothing", false, false, Tovan::kRunning, 4},
        {"block", true, false, Tovan::kRunning, -9 + kFrame * 15},
        {"hazard", false, true, Tovan::kRunning, 2 + kFrame * 15},
        {"block and hazard", true, true, Tovan::kRunning, 2 + kFrame * 15},
        {"jumping", false, false, Tovan::kJumping, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        standOnGround();
        clearBlocks(stage);
        clearHazards();
        hero->nState = c.nState;
        if (c.bBlock) addBlock(Tovan::initX(), 300 * s);
        // Right over his head: every world's danger box meets his.
        if (c.bHazard) addHazard({Tovan::initX() - 40 * s, 320 * s}, 0);
        hero->update(kFrame);
        EXPECT_FLOAT_EQ(stage->fScrollSpeed, c.fSpeed * s);
        EXPECT_EQ(hero->nState == Tovan::kHurt, c.bHazard);
    }
}

TEST_P(HeroMotionTest, OnTheLowerOfTwoRowsWithBothJumpsUsedHeStillJumpsOverTheUpperRow) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    // A double row as the stage places one: the lower row's tops at 300, the upper row's at 450
    // starting a little further on, right in front of him.
    engine::Sprite* first = addBlock(0, 300 * s);
    const float fStep = first->getBoundingBox().size.width * 0.97f;
    const float x0 = Tovan::initX() - 1.5f * fStep;
    first->setPositionX(x0);
    for (int i = 1; i < 7; ++i)
        addBlock(x0 + static_cast<float>(i) * fStep, 300 * s);
    std::vector<engine::Sprite*> upper;
    for (int i = 2; i < 5; ++i)
        upper.push_back(addBlock(x0 + 60 * s + static_cast<float>(i) * fStep, 450 * s));
    // Nothing else comes: no enemy, block or hazard.
    stage->pEnemyManage->bGapChosen = true;
    stage->pEnemyManage->nGap = 1 << 30;

    // He came down on the lower row running (a hurt in the air, or two swipes before the
    // impulse), with both jumps of the last take-off spent.
    hero->setPositionY(300 * s - stage->world().fBlockTopDrop * s);
    hero->nJumpCount = 2;
    // A player who swipes up twice a second for five seconds; the stage's own loop scrolls.
    bool bPast = false;
    for (int t = 0; t < 300 && !bPast; ++t) {
        if (t % 30 == 0) hero->jumpAction();
        driver().step(kFrame);
        stage->gameTimer(kFrame);
        const engine::Sprite* last = upper.back();
        bPast = last->getPositionX() + last->getBoundingBox().size.width < Tovan::initX();
    }
    EXPECT_TRUE(bPast) << "still in front of the upper row, jump count " << hero->nJumpCount;
}

INSTANTIATE_TEST_SUITE_P(Worlds, HeroMotionTest, ::testing::Range(1, 6), runner_test::worldName);

// Where each world's hazards hurt, and how they keep the mark of a hit.
struct HazardCase {
    const char* pName;
    int nWorld;
    int nTag;
    float fX, fY;  // the hazard's position: x from initX(), in units of the scale
    uint8_t nOpacity;
    bool bHurts;
    uint8_t nAfter;  // its opacity after the tick
};

// The hero stands on the ground: his box spans x from -52.5 to 52.5 around initX() and y from
// 150 to 330.
const HazardCase kHazardCases[] = {
    {"bush over his head", 1, 0, 0, 300, 255, true, 254},
    {"bush whose box touches his from below", 1, 0, 0, 150, 255, true, 254},
    {"bush just below him", 1, 0, 0, 149.5f, 255, false, 255},
    {"bush whose box touches his on the right", 1, 0, 202.5f, 300, 255, true, 254},
    {"bush just right of him", 1, 0, 203, 300, 255, false, 255},
    {"woken bush (tag 1) keeps the bush box", 1, 1, 0, 300, 255, true, 254},
    {"bush that has hurt him", 1, 0, 0, 300, 254, false, 254},
    {"ice rock over his head", 2, 0, 0, 300, 255, true, 254},
    {"ice rock that has hurt him", 2, 1, 0, 300, 254, false, 254},
    {"lightning cloud above him", 3, 1, -100, 400, 255, true, 254},
    {"lightning cloud whose box touches his on the right", 3, 0, 22.5f, 400, 255, true, 254},
    {"lightning cloud too far right", 3, 0, 23, 400, 255, false, 255},
    {"lightning cloud below his box", 3, 0, -100, 149, 255, false, 255},
    {"fire geyser around him", 4, 0, 0, 300, 255, true, 254},
    {"fire geyser touching his right edge", 4, 1, 122.5f, 300, 255, true, 254},
    {"fire geyser just right of him", 4, 1, 123, 300, 255, false, 255},
    {"fresh water geyser", 5, 0, 0, 300, 255, true, 253},
    {"water geyser that has woken (254)", 5, 0, 0, 300, 254, true, 253},
    {"water geyser that has hurt him (253)", 5, 0, 0, 300, 253, false, 253},
    {"blue lightning cloud that has woken", 5, 1, -100, 400, 254, true, 253},
    {"blue lightning cloud that has hurt him", 5, 1, -100, 400, 253, false, 253},
    {"blue lightning where only a geyser's box would reach", 5, 1, 60, 300, 254, false, 254},
    {"water geyser where only a cloud's box would reach", 5, 0, -200, 400, 254, false, 254},
};

class HeroHazardTest : public HeroFixture, public ::testing::WithParamInterface<int> {};

TEST_P(HeroHazardTest, EachHazardHurtsOnceWhereItsWorldsDangerBoxMeetsHim) {
    ASSERT_TRUE(openHero(GetParam()));
    const float s = fScaleY;
    for (const HazardCase& c : kHazardCases) {
        if (c.nWorld != GetParam()) continue;
        SCOPED_TRACE(c.pName);
        clearHazards();
        standOnGround();
        Counter::nScore = 3;
        engine::Sprite* hazard =
            addHazard({Tovan::initX() + c.fX * s, c.fY * s}, c.nTag, c.nOpacity);
        const std::string label = stage->pCounter->pLabel->getString();
        hero->update(kFrame);
        EXPECT_EQ(hero->nState == Tovan::kHurt, c.bHurts);
        EXPECT_EQ(hazard->getOpacity(), c.nAfter);
        EXPECT_EQ(Counter::nScore, c.bHurts ? 2 : 3);
        EXPECT_EQ(stage->pCounter->pLabel->getString(),
                  c.bHurts ? "2 / " + std::to_string(stage->pCounter->nTarget) : label);
        EXPECT_FLOAT_EQ(stage->fScrollSpeed, c.bHurts ? 2 * s + kFrame * 15 * s : 4 * s);
        // Staying inside it does not hurt again.
        tick(5);
        EXPECT_EQ(Counter::nScore, c.bHurts ? 2 : 3);
        EXPECT_EQ(hazard->getOpacity(), c.nAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, HeroHazardTest, ::testing::Range(1, 6), runner_test::worldName);

}  // namespace
