// The sea boss: the sea it builds and its swells, steering by tilt with its bounds and blocks,
// the anchor's throw and reload, the serpent's emergence and its dragon ball, the scans (hits,
// anchors meeting balls, balls at the boat, removals mid-scan), the stun, the pause, the death
// with the save, and a fight played to the win through tilts and taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "game/actors/Counter.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFrame;
using engine::Sprite;
using engine::Vec2;
using Sea = LevelFiveMonsterScene;

constexpr engine::Color3B kRed{220, 20, 60};
constexpr engine::Color3B kWhite{255, 255, 255};

engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

bool listedIn(const Sea::SpriteList& list, const engine::Node* node) {
    return std::any_of(list.begin(), list.end(),
                       [node](const engine::RefPtr<Sprite>& p) { return p.get() == node; });
}

// Moves a sprite so that the middle of its box is at p.
void centreAt(Sprite* pSprite, Vec2 p) {
    const engine::Rect box = pSprite->getBoundingBox();
    pSprite->setPosition(pSprite->getPositionX() + p.x - box.midX(),
                         pSprite->getPositionY() + p.y - box.midY());
}

class SeaBossTest : public boss_test::BossFixture {
  protected:
    Sea* open() {
        srand48(4321);
        stage = openBoss<Sea>(5);
        EXPECT_NE(stage, nullptr);
        return stage;
    }
    // No emergence of the serpent's own comes during the test.
    void holdSerpent() {
        stage->bMonsterIntervalSet = true;
        stage->nMonsterInterval = 100000;
    }
    bool stepUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i)
            driver().step();
        return done();
    }
    void tap() { driver().tap(openGround()); }
    int throwSounds() { return audio().countCalls("playEffect", "snd/Boss_5/throw_anchor.mp3"); }

    // The head held still, up and exposed, with its hit rectangle's middle at `hitMiddle`.
    void exposedHeadAt(Vec2 hitMiddle) {
        Sprite* pHead = stage->pMonster;
        pHead->stopAllActions();
        pHead->setTag(Sea::kHeadExposedTag);
        const engine::Size size = pHead->getBoundingBox().size;
        pHead->setPosition(hitMiddle.x + 0.15f * size.width, hitMiddle.y - 0.2f * size.height);
    }
    // The middle of the head's hit rectangle where it is now.
    Vec2 headHitMiddle() const {
        const Sprite* pHead = stage->head();
        const engine::Size size = pHead->getBoundingBox().size;
        return {pHead->getPositionX() - 0.15f * size.width,
                pHead->getPositionY() + 0.2f * size.height};
    }
    // An anchor thrown from the boat and held still in the air at p.
    Sprite* flyingAnchorAt(Vec2 p) {
        if (stage->bAnchorFlying) stage->createAnchor(nullptr);
        stage->throwAnchor();
        Sprite* pAnchor = stage->vecAnchors.front().get();
        pAnchor->stopAllActions();
        centreAt(pAnchor, p);
        return pAnchor;
    }
    // A dragon ball from the tail, held still at p.
    Sprite* ballAt(Vec2 p) {
        stage->shootDragonBall(stage->pTail);
        Sprite* pBall = stage->vecDragonBalls.front().get();
        pBall->stopAllActions();
        centreAt(pBall, p);
        return pBall;
    }
    Vec2 deckMiddle() const {
        const engine::Rect boat = stage->boat()->getBoundingBox();
        return {stage->boat()->getPositionX(),
                stage->boat()->getPositionY() + 0.5f * boat.size.height};
    }
    // Somewhere in the open sky, away from the head, the boat and each other.
    static Vec2 sky(float fx) { return {fx * winSize.width, 0.9f * winSize.height}; }
    void setBoatX(float x) {
        stage->pBoat->setPositionX(x);
        driver().tilt(0, 0);  // a level reading places the hero and the anchor
    }

    Sea* stage = nullptr;
};

// What the stage builds: the sea in its layers, the boat with the hero aboard, the first anchor
// on it, head and tail behind the waves; nothing of the serpent comes before the first interval.
TEST_F(SeaBossTest, TheStageBuildsTheSeaTheBoatAndTheSerpentBehindTheWaves) {
    open();
    const float W = winSize.width, H = winSize.height, s = fScaleY;
    EXPECT_TRUE(stage->isAccelerometerEnabled());
    EXPECT_EQ(stage->pStaticWave->getLocalZOrder(), 8);
    EXPECT_EQ(stage->pWaveNear->getLocalZOrder(), 7);
    EXPECT_EQ(stage->pWaveFar->getLocalZOrder(), 6);
    EXPECT_EQ(stage->boat()->getLocalZOrder(), 9);
    EXPECT_EQ(stage->head()->getLocalZOrder(), 5);
    EXPECT_EQ(stage->tail()->getLocalZOrder(), 5);
    EXPECT_NEAR(stage->boat()->getPositionX(), 0.2f * W, 0.01f);
    EXPECT_NEAR(stage->boat()->getPositionY(), 0.1f * H, 0.01f);

    const Sprite* pHero = stage->hero();
    EXPECT_EQ(pHero->getParent(), stage->boat());
    EXPECT_EQ(pHero->getPosition(), Vec2(145, 145));
    EXPECT_EQ(pHero->getTag(), Sea::kHeroReadyTag);
    EXPECT_EQ(pHero->getSpriteFrame(), frameNamed("tovan.png"));
    EXPECT_FALSE(pHero->isFlippedX());

    ASSERT_EQ(stage->anchors().size(), 1u);
    const Sprite* pAnchor = stage->anchors().front().get();
    const engine::Rect boat = stage->boat()->getBoundingBox();
    EXPECT_EQ(pAnchor->getSpriteFrame(), frameNamed("ancora.png"));
    EXPECT_EQ(pAnchor->getTag(), Sea::kAnchorRestingTag);
    EXPECT_EQ(pAnchor->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(pAnchor->getScale(), s);
    EXPECT_NEAR(pAnchor->getPositionX(), stage->boat()->getPositionX() + 0.1f * boat.size.width,
                0.01f);
    EXPECT_NEAR(pAnchor->getPositionY(), stage->boat()->getPositionY() + 0.9f * boat.size.height,
                0.01f);

    EXPECT_EQ(stage->head()->getTag(), Sea::kHeadCoveredTag);
    EXPECT_EQ(stage->head()->getPosition(), Vec2(0.5f * W, 0.2f * H));
    EXPECT_EQ(stage->tail()->getPosition(), Vec2(0.5f * W, 0.5f * H));
    EXPECT_TRUE(stage->balls().empty());

    // Each swell, at its lowest: the near band 0.03 W down after 2 s, the far one after 3.5 s.
    const float nearY = stage->pWaveNear->getPositionY(), farY = stage->pWaveFar->getPositionY();
    driver().advance(2 - kFrame);
    EXPECT_NEAR(stage->pWaveNear->getPositionY(), nearY - 0.03f * W, 0.5f);
    driver().advance(1.5);
    EXPECT_NEAR(stage->pWaveFar->getPositionY(), farY - 0.03f * W, 0.5f);
    driver().advance(0.95);  // 4.45 s: the near band back up, in its second pause
    EXPECT_NEAR(stage->pWaveNear->getPositionY(), nearY, 0.5f);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_5/monster_appear1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_5/monster_appear2.mp3"),
              0)
        << "the first emergence waits for the first interval (6 s at least)";
}

// A reading moves the boat by x * 10 * fScaleY, unless that would take it past 0.15 W or
// 0.85 W, in which case it stays where it is. Hero and resting anchor face the middle.
TEST_F(SeaBossTest, TiltingSteersTheBoatWithinItsBoundsFacingTheMiddle) {
    open();
    holdSerpent();
    const float W = winSize.width, s = fScaleY;
    const struct {
        float fStartX;  // of the width
        double reading;
        float fEndX;  // of the width; < 0: start + reading * 10 s
    } cases[] = {
        {0.3f, 0.5, -1},        // a little to the right
        {0.6f, -1.0, -1},       // to the left, on the right half
        {0.16f, -2.0, 0.16f},   // would cross the left bound: nothing
        {0.84f, 1.5, 0.84f},    // would cross the right bound: nothing
        {0.85f, 0.001, 0.85f},  // at the bound, any further is too far
        {0.45f, 0.0, 0.45f},    // a level reading
        {0.49f, 1.5, -1},       // across the middle: the hero turns round
    };
    for (const auto& c : cases) {
        setBoatX(c.fStartX * W);
        const float startX = stage->boat()->getPositionX();
        driver().tilt(c.reading, 0);
        const float expected =
            c.fEndX < 0 ? static_cast<float>(startX + c.reading * 10 * s) : c.fEndX * W;
        const float x = stage->boat()->getPositionX();
        EXPECT_NEAR(x, expected, 0.01f) << c.fStartX << " " << c.reading;
        EXPECT_GE(x, 0.15f * W);
        EXPECT_LE(x, 0.85f * W);

        const bool bRightHalf = x > 0.5f * W;
        const engine::Rect boat = stage->boat()->getBoundingBox();
        const Sprite* pAnchor = stage->anchors().front().get();
        EXPECT_EQ(stage->hero()->isFlippedX(), bRightHalf);
        EXPECT_EQ(stage->hero()->getPosition(), bRightHalf ? Vec2(195, 145) : Vec2(145, 145));
        EXPECT_EQ(pAnchor->isFlippedX(), bRightHalf);
        EXPECT_NEAR(pAnchor->getPositionX(), x + (bRightHalf ? -0.07f : 0.1f) * boat.size.width,
                    0.01f);
    }
}

// While the anchor flies, while the hero is stunned and while the game is paused, a reading
// moves nothing.
TEST_F(SeaBossTest, NoSteeringWhileTheAnchorFliesTheHeroIsStunnedOrTheGameIsPaused) {
    const struct {
        const char* pName;
        std::function<void()> block;
    } cases[] = {
        {"anchor flying", [this] { tap(); }},
        {"hero stunned",
         [this] {
             ballAt(deckMiddle());
             driver().steps(2);  // the scan, then the stun's first step
         }},
        {"paused", [this] { pauseAndSettle(stage); }},
    };
    for (const auto& c : cases) {
        open();
        holdSerpent();
        c.block();
        const float x = stage->boat()->getPositionX();
        driver().tilt(1, 0);
        driver().step();
        EXPECT_EQ(stage->boat()->getPositionX(), x) << c.pName;
    }
    // And once the block is over, the boat answers again.
    open();
    holdSerpent();
    tap();
    driver().advance(0.85);
    const float x = stage->boat()->getPositionX();
    driver().tilt(1, 0);
    EXPECT_NEAR(stage->boat()->getPositionX(), x + 10 * fScaleY, 0.01f);
}

// A tap throws the anchor toward the middle, spinning and shrinking; the next is on the boat
// 0.8 s later. A tap while it flies, or while the hero is stunned, throws nothing.
TEST_F(SeaBossTest, ATapThrowsTheAnchorOncePerReloadAndNeverWhileStunned) {
    for (const bool bFromRightHalf : {false, true}) {
        open();
        holdSerpent();
        if (bFromRightHalf) setBoatX(0.7f * winSize.width);
        audio().clearCalls();
        engine::RefPtr<Sprite> pThrown = stage->vecAnchors.front();
        const Vec2 from = pThrown->getPosition();
        tap();
        EXPECT_TRUE(stage->isAnchorFlying());
        EXPECT_EQ(pThrown->getTag(), Sea::kAnchorFlyingTag);
        EXPECT_EQ(throwSounds(), 1);
        EXPECT_EQ(stage->hero()->getSpriteFrame(), frameNamed("tovan-throw.png"));

        driver().advance(0.4);
        tap();  // still in the air
        EXPECT_EQ(throwSounds(), 1) << bFromRightHalf;
        EXPECT_NE(pThrown->getRotation(), 0);
        EXPECT_LT(pThrown->getScale(), fScaleY);

        // In its last frame it is almost at (±0.3 W, H) from where it started.
        driver().advance(0.8 - 0.4 - 2 * kFrame);
        const float side = bFromRightHalf ? -0.3f : 0.3f;
        EXPECT_NEAR(pThrown->getPositionX() - from.x, side * winSize.width, 12);
        EXPECT_NEAR(pThrown->getPositionY() - from.y, winSize.height, 30);
        driver().steps(3);
        EXPECT_EQ(pThrown->getParent(), nullptr) << "gone at the end of its flight";
        EXPECT_FALSE(listedIn(stage->anchors(), pThrown.get()));
        ASSERT_EQ(stage->anchors().size(), 1u);
        const Sprite* pNext = stage->anchors().front().get();
        EXPECT_FALSE(stage->isAnchorFlying());
        EXPECT_EQ(pNext->getTag(), Sea::kAnchorRestingTag);
        EXPECT_EQ(pNext->isFlippedX(), bFromRightHalf);
        EXPECT_EQ(pNext->getPosition(), from);
        EXPECT_FLOAT_EQ(pNext->getScale(), fScaleY);
        EXPECT_EQ(stage->hero()->getSpriteFrame(), frameNamed("tovan.png"));
    }

    // Stunned: no throw until the stun is over.
    ballAt(deckMiddle());
    driver().steps(2);
    ASSERT_TRUE(stage->isHeroStunned());
    audio().clearCalls();
    tap();
    EXPECT_EQ(throwSounds(), 0);
    EXPECT_FALSE(stage->isAnchorFlying());
    driver().advance(0.55);
    ASSERT_FALSE(stage->isHeroStunned());
    tap();
    EXPECT_EQ(throwSounds(), 1);
}

// One emergence: the head rises at a place of 0.30 W..0.69 W, is exposed from 0.8 s to 1.6 s and
// sinks; the tail rises at 1.7 s under it and spits a ball at 2.1 s that flies past the boat.
TEST_F(SeaBossTest, AnEmergenceExposesTheHeadForItsWindowAndTheTailShootsABall) {
    open();
    holdSerpent();
    const float H = winSize.height;
    const float restY = stage->head()->getPositionY(), tailY = stage->tail()->getPositionY();
    audio().clearCalls();
    stage->emerge();
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_5/monster_appear1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_5/monster_appear2.mp3"),
              1);
    const float x = stage->head()->getPositionX();
    const float hundredths = x / winSize.width * 100;
    EXPECT_NEAR(hundredths, std::round(hundredths), 0.01f);
    EXPECT_GE(std::round(hundredths), 30);
    EXPECT_LE(std::round(hundredths), 69);
    EXPECT_EQ(stage->tail()->getPositionX(), x);

    // Sampled in the middle of each part of the window, away from the frame of its edges.
    const struct {
        double at;
        bool bExposed;
    } window[] = {{0.75, false}, {0.85, true}, {1.2, true}, {1.55, true}, {1.65, false}};
    double now = 0;
    for (const auto& w : window) {
        driver().advance(w.at - now);
        now = w.at;
        EXPECT_EQ(stage->isHeadExposed(), w.bExposed) << w.at;
        if (w.at == 1.2) {
            EXPECT_NEAR(stage->head()->getPositionY() - restY, 0.5f * H, 0.01f);
        }
    }
    EXPECT_TRUE(stage->balls().empty());
    driver().advance(2.05 - now);
    EXPECT_GT(stage->tail()->getPositionY(), tailY + 0.1f * H) << "the tail is up";
    EXPECT_TRUE(stage->balls().empty());
    driver().advance(0.1);
    ASSERT_EQ(stage->balls().size(), 1u);
    const engine::RefPtr<Sprite> pBall = stage->balls().front();
    EXPECT_EQ(pBall->getTag(), Sea::kBallTag);
    EXPECT_EQ(pBall->getLocalZOrder(), 11);
    // Turned once: asin(dx / |d|) - 30 degrees, d from the boat to where it was fired.
    const Vec2 firedAt(x, tailY + 0.17f * H);
    const Vec2 d = firedAt - stage->boat()->getPosition();
    const double turn = std::asin(d.x / std::hypot(d.x, d.y)) * 180 / std::numbers::pi - 30;
    EXPECT_NEAR(pBall->getRotation(), turn, 0.05);

    // It flies 1.5 times the way to where the boat was in 1.8 s, shrinking, and is gone. The
    // boat has moved away meanwhile, so the ball flies past.
    setBoatX(0.8f * winSize.width);
    driver().advance(1.7);
    EXPECT_LT(pBall->getScale(), 0.55f * fScaleY * fScaleY);
    EXPECT_LT(pBall->getPositionY(), 0.1f * H);
    EXPECT_TRUE(listedIn(stage->balls(), pBall.get()));
    driver().advance(0.1);
    EXPECT_EQ(pBall->getParent(), nullptr);
    EXPECT_TRUE(stage->balls().empty());
    EXPECT_EQ(stage->head()->getTag(), Sea::kHeadCoveredTag);
}

// Hitting the head while it is exposed: the count, the explosion at the anchor, the anchor
// gone, the hurt look for 0.5 s with the boss timer still running, the tail hidden, and no ball
// from that emergence. The next emergence shows the head and tail again.
TEST_F(SeaBossTest, HittingTheExposedHeadCountsAndStopsThatEmergencesBall) {
    open();
    holdSerpent();
    stage->emerge();
    driver().advance(1.1);
    ASSERT_TRUE(stage->isHeadExposed());
    audio().clearCalls();
    Sprite* pAnchor = flyingAnchorAt(headHitMiddle());
    const engine::RefPtr<Sprite> pKeep(pAnchor);
    const Vec2 impact(pAnchor->getPositionX() + 0.5f * pAnchor->getBoundingBox().size.width,
                      pAnchor->getPositionY());
    const float elapsed = stage->fMonsterElapsed;
    driver().step();
    EXPECT_EQ(Counter::nScore, 1);
    EXPECT_EQ(pKeep->getParent(), nullptr);
    EXPECT_FALSE(listedIn(stage->anchors(), pKeep.get()));
    EXPECT_EQ(stage->pExplosion->getPosition(), impact);
    driver().step();  // the reaction's first step
    EXPECT_EQ(stage->head()->getSpriteFrame(), frameNamed("dragon-hit.png"));
    EXPECT_EQ(stage->head()->getColor(), kRed);
    EXPECT_EQ(stage->head()->getOpacity(), Sea::kHitHeadOpacity);
    EXPECT_EQ(stage->tail()->getOpacity(), 0);
    EXPECT_TRUE(stage->head()->isFrozen());
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_5/anchor_hit1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_5/anchor_hit2.mp3"),
              1);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_5/monster_hurt1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_5/monster_hurt2.mp3"),
              1);
    EXPECT_TRUE(stage->isScheduled(BossScene::kTimerKey));
    EXPECT_GT(stage->fMonsterElapsed, elapsed) << "the timer runs through the reaction";

    driver().advance(0.55);
    EXPECT_EQ(stage->head()->getColor(), kWhite);
    EXPECT_FALSE(stage->head()->isFrozen());
    EXPECT_EQ(stage->tail()->getOpacity(), 0) << "the tail stays hidden";
    EXPECT_EQ(stage->head()->getOpacity(), Sea::kHitHeadOpacity);
    driver().advance(2.5);  // well past the tail's shot, delayed by the reaction
    EXPECT_TRUE(stage->balls().empty()) << "no ball after a hit in this emergence";

    stage->emerge();
    EXPECT_EQ(stage->head()->getOpacity(), 255);
    EXPECT_EQ(stage->tail()->getOpacity(), 255);
    driver().advance(2.2);
    EXPECT_EQ(stage->balls().size(), 1u) << "a new emergence shoots again";
}

// An anchor at the head before or after its window, or a resting one, hits nothing.
TEST_F(SeaBossTest, TheCoveredHeadCannotBeHit) {
    open();
    holdSerpent();
    exposedHeadAt(sky(0.5f));
    stage->pMonster->setTag(Sea::kHeadCoveredTag);
    flyingAnchorAt(sky(0.5f));
    driver().steps(3);
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(stage->anchors().size(), 1u);
}

// An anchor in flight that meets a ball destroys both, and that call of the scan looks at
// nothing else: neither the next anchor at the exposed head nor a ball at the boat.
TEST_F(SeaBossTest, AnAnchorMeetingABallDestroysBothAndEndsThatScan) {
    open();
    holdSerpent();
    Counter::nScore = 3;
    exposedHeadAt(sky(0.7f));
    engine::RefPtr<Sprite> pAtHead(flyingAnchorAt(sky(0.7f)));
    engine::RefPtr<Sprite> pAtBall(flyingAnchorAt(sky(0.3f)));  // first in the list
    engine::RefPtr<Sprite> pMet(ballAt(sky(0.3f)));
    engine::RefPtr<Sprite> pAtBoat(ballAt(deckMiddle()));
    ASSERT_EQ(stage->anchors().front().get(), pAtBall.get());

    driver().step();
    EXPECT_EQ(pMet->getParent(), nullptr);
    EXPECT_EQ(pAtBall->getParent(), nullptr);
    EXPECT_FALSE(listedIn(stage->balls(), pMet.get()));
    EXPECT_FALSE(listedIn(stage->anchors(), pAtBall.get()));
    EXPECT_EQ(Counter::nScore, 3) << "neither the hit nor the penalty in that call";
    EXPECT_TRUE(listedIn(stage->anchors(), pAtHead.get()));
    EXPECT_TRUE(listedIn(stage->balls(), pAtBoat.get()));

    driver().step();  // the next call takes them
    EXPECT_EQ(Counter::nScore, 3 + 1 - 1);
    EXPECT_FALSE(listedIn(stage->anchors(), pAtHead.get()));
    EXPECT_FALSE(listedIn(stage->balls(), pAtBoat.get()));
}

// A resting anchor on the boat does not destroy a ball that reaches it.
TEST_F(SeaBossTest, ARestingAnchorLetsABallThrough) {
    open();
    holdSerpent();
    Counter::nScore = 2;
    const engine::RefPtr<Sprite> pResting = stage->vecAnchors.front();
    ballAt({pResting->getBoundingBox().midX(), pResting->getBoundingBox().midY()});
    driver().step();
    EXPECT_TRUE(pResting->getParent() != nullptr);
    EXPECT_EQ(stage->anchors().size(), 1u);
}

// Removing an anchor or a ball during the scan must not skip or misread the one after it: in
// one call, the anchor after one that hit the head still meets its ball or hits the head too.
TEST_F(SeaBossTest, TheScanGoesOnWithTheEntryAfterARemovedOne) {
    const struct {
        const char* pName;
        bool bSecondAtBall;  // else the second anchor is at the head as well
        int nScore;          // after the one call
    } cases[] = {{"second meets a ball", true, 1}, {"both hit the head", false, 2}};
    for (const auto& c : cases) {
        open();
        holdSerpent();
        exposedHeadAt(sky(0.6f));
        const Vec2 second = c.bSecondAtBall ? sky(0.2f) : sky(0.6f);
        engine::RefPtr<Sprite> pSecond(flyingAnchorAt(second));
        engine::RefPtr<Sprite> pFirst(flyingAnchorAt(sky(0.6f)));
        engine::RefPtr<Sprite> pBall(ballAt(sky(0.2f)));
        if (!c.bSecondAtBall) centreAt(pBall.get(), sky(0.9f));
        ASSERT_EQ(stage->anchors().size(), 2u);
        ASSERT_EQ(stage->anchors()[0].get(), pFirst.get()) << "the head's anchor comes first";

        driver().step();
        EXPECT_EQ(Counter::nScore, c.nScore) << c.pName;
        EXPECT_TRUE(stage->anchors().empty()) << c.pName;
        EXPECT_EQ(pFirst->getParent(), nullptr);
        EXPECT_EQ(pSecond->getParent(), nullptr);
        EXPECT_EQ(listedIn(stage->balls(), pBall.get()), !c.bSecondAtBall) << c.pName;
    }
}

// A ball at the boat costs a point (never below 0) and stuns the hero for 0.5 s; a second ball
// during the stun costs another and the stun runs 0.5 s from it.
TEST_F(SeaBossTest, ABallAtTheBoatCostsAPointAndStunsTheHero) {
    open();
    holdSerpent();
    Counter::nScore = 2;
    audio().clearCalls();
    engine::RefPtr<Sprite> pBall(ballAt(deckMiddle()));
    driver().step();
    EXPECT_EQ(Counter::nScore, 1);
    EXPECT_EQ(pBall->getParent(), nullptr);
    EXPECT_TRUE(stage->balls().empty());
    driver().step();
    EXPECT_TRUE(stage->isHeroStunned());
    EXPECT_EQ(stage->hero()->getTag(), Sea::kHeroStunnedTag);
    EXPECT_EQ(stage->hero()->getSpriteFrame(), frameNamed("tovan-hit.png"));
    EXPECT_EQ(stage->hero()->getColor(), kRed);
    int hurt = 0;
    for (int i = 1; i <= 3; ++i)
        hurt += audio().countCalls("playEffect", "snd/character_hurt" + std::to_string(i) + ".mp3");
    EXPECT_EQ(hurt, 1);

    driver().advance(0.3);
    ballAt(deckMiddle());
    driver().step();
    EXPECT_EQ(Counter::nScore, 0);
    driver().advance(0.4);
    EXPECT_TRUE(stage->isHeroStunned()) << "0.7 s after the first ball, 0.4 s after the second";
    driver().advance(0.15);
    EXPECT_FALSE(stage->isHeroStunned());
    EXPECT_EQ(stage->hero()->getSpriteFrame(), frameNamed("tovan.png"));
    EXPECT_EQ(stage->hero()->getColor(), kWhite);

    ballAt(deckMiddle());
    driver().step();
    EXPECT_EQ(Counter::nScore, 0) << "never below 0";
}

// A ball beside the deck, or high over the boat, costs nothing.
TEST_F(SeaBossTest, ABallMissingTheDeckCostsNothing) {
    open();
    holdSerpent();
    Counter::nScore = 2;
    const engine::Rect boat = stage->boat()->getBoundingBox();
    ballAt({boat.maxX() + 0.6f * boat.size.width, boat.midY()});
    ballAt({stage->boat()->getPositionX(), boat.maxY() + 1.5f * boat.size.height});
    driver().steps(3);
    EXPECT_EQ(Counter::nScore, 2);
    EXPECT_EQ(stage->balls().size(), 2u);
    EXPECT_FALSE(stage->isHeroStunned());
}

// The pause holds head, tail and the two moving wave bands; the resume lets them go.
TEST_F(SeaBossTest, ThePauseHoldsTheSerpentAndTheSwells) {
    open();
    holdSerpent();
    stage->emerge();
    driver().advance(0.5);
    pauseAndSettle(stage);
    for (const engine::Node* pNode :
         {stage->head(), stage->tail(), static_cast<const Sprite*>(stage->pWaveNear),
          static_cast<const Sprite*>(stage->pWaveFar)})
        EXPECT_TRUE(pNode->isFrozen());
    const float y = stage->head()->getPositionY();
    tap();
    EXPECT_FALSE(stage->isAnchorFlying()) << "no throw while paused";
    driver().advance(0.5);
    EXPECT_EQ(stage->head()->getPositionY(), y);
    tapOn(stage->pPlayItem);
    driver().steps(boss_test::kFollowUpFrames + 3);
    EXPECT_FALSE(stage->head()->isFrozen());
    EXPECT_GT(stage->head()->getPositionY(), y);
}

// The tenth hit: the death sound, the timer off, the stage held and deaf, the hurt look, and the
// head sinking by half the height in 2.5 s before the way to the map. The first win stores 6
// and asks for the last video; a win after that stores nothing new and asks for none.
TEST_F(SeaBossTest, TheTenthHitSinksTheSerpentAndTheFirstWinSavesWithTheLastVideo) {
    const struct {
        int nStored;
        bool bVideo;
    } cases[] = {{5, true}, {6, false}};
    for (const auto& c : cases) {
        store().setInteger(StageExits::kProgressKey, c.nStored);
        open();
        holdSerpent();
        host().clearCalls();
        Counter::nScore = 9;
        exposedHeadAt(sky(0.5f));
        flyingAnchorAt(sky(0.5f));
        audio().clearCalls();
        driver().step();
        ASSERT_TRUE(stage->isDying());
        EXPECT_EQ(Counter::nScore, 10);
        EXPECT_EQ(audio().countCalls("playEffect", "snd/dragon_death.mp3"), 1);
        EXPECT_FALSE(stage->isScheduled(BossScene::kTimerKey));
        EXPECT_TRUE(stage->isFrozen());
        EXPECT_FALSE(stage->isTouchEnabled());
        EXPECT_EQ(stage->head()->getSpriteFrame(), frameNamed("dragon-hit.png"));
        EXPECT_EQ(stage->head()->getColor(), kRed);

        // Nothing reaches the stage any more.
        const float boatX = stage->boat()->getPositionX();
        driver().tilt(1, 0);
        EXPECT_EQ(stage->boat()->getPositionX(), boatX);
        const float y = stage->head()->getPositionY();
        int frames = 1;
        while (!loadingSceneRuns() && frames++ < 200)
            driver().step();
        EXPECT_NEAR(frames / 60.0, 2.5, 0.05);
        EXPECT_NEAR(stage->head()->getPositionY() - y, -0.5f * winSize.height, 1);
        EXPECT_EQ(Counter::nScore, 10) << "no penalty during the sinking";
        EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 6);
        EXPECT_EQ(host().videoRequests(), c.bVideo ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(nPrevStage, 10);
        EXPECT_EQ(nNextStage, 0);
        if (c.bVideo) endVideo();
    }
}

// A whole fight as a player plays it, through tilts and taps only: at each emergence the boat
// is steered under the head's path and the anchor thrown so that it meets the head at the top
// of its rise. Ten hits, the sinking, the save of the first win, the last video, and the map's
// closing animation.
TEST_F(SeaBossTest, AFightPlayedThroughTiltsAndTapsIsWonAndSaved) {
    store().setInteger(StageExits::kProgressKey, 5);
    open();
    const float W = winSize.width, H = winSize.height, s = fScaleY;
    const float restY = stage->head()->getPositionY();
    const float riseSpeed = 0.5f * H;  // per second
    // The anchor's flight: (0.3 W, H) in 0.8 s.
    const float vx = 0.3f * W / 0.8f, vy = H / 0.8f;
    double now = 0, emergedAt = -1;
    bool bThrown = false;
    int emergences = 0;
    for (int frame = 0; !stage->isDying() && frame < 150 * 60; ++frame) {
        const Sprite* pHead = stage->head();
        const Sprite* pBoat = stage->boat();
        if (emergedAt < 0 && pHead->getPositionY() > restY + 0.5f) {
            emergedAt = now - (pHead->getPositionY() - restY) / riseSpeed;
            bThrown = false;
            ++emergences;
        }
        if (emergedAt >= 0) {
            const double t = now - emergedAt;
            const engine::Size head = pHead->getBoundingBox().size;
            const engine::Rect boat = pBoat->getBoundingBox();
            // Aim near the right edge of the hit rectangle, at its middle height, at 1.2 s.
            const Vec2 aim(pHead->getPositionX() - 0.05f * head.width,
                           restY + riseSpeed + 0.2f * head.height);
            const float anchorY = pBoat->getPositionY() + 0.9f * boat.size.height;
            const float tau = (aim.y - anchorY) / vy;
            float target = aim.x - vx * tau - 0.1f * boat.size.width;
            // Past the middle the hero faces left: thrown from the right, aimed at the left edge.
            if (target > 0.5f * W)
                target = aim.x - 0.2f * head.width + vx * tau + 0.07f * boat.size.width;
            target = std::clamp(target, 0.15f * W + 2, 0.85f * W - 2);
            const float gap = target - pBoat->getPositionX();
            if (!bThrown && std::fabs(gap) > 0.5f)
                driver().tilt(std::clamp(gap / (10 * s), -3.0f, 3.0f), 0);
            if (!bThrown && t >= 1.2 - tau && !stage->isAnchorFlying() && !stage->isHeroStunned()) {
                driver().touchBegin(3, openGround());
                driver().touchEnd(3, openGround());
                bThrown = true;
            }
            if (t > 3.6) emergedAt = -1;
        }
        driver().step();
        now += kFrame;
        ASSERT_GE(Counter::nScore, 0);
    }
    ASSERT_TRUE(stage->isDying()) << "ten hits in 150 s, at " << Counter::nScore << " after "
                                  << emergences << " emergences";
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_LE(emergences, 14) << "nearly every throw hits";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 5) << "saved on the way out";

    ASSERT_TRUE(stepUntil([&] { return loadingSceneRuns(); }, 200));
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 6);
    EXPECT_EQ(host().videoRequests(), std::vector<int>{2});
    endVideo();
    ASSERT_TRUE(stepUntil([&] { return stageOf<MenuScene>(runningScene()) != nullptr; }));
    MenuScene* map = stageOf<MenuScene>(runningScene());
    // The journey's end: the last dash appears and the pawn walks to the castle.
    const Vec2 pawn = map->getPawn()->getPosition();
    driver().advance(2.5);
    EXPECT_TRUE(map->getPathSprite(MenuScene::kPathLength - 1)->isVisible());
    EXPECT_EQ(map->getPathSprite(MenuScene::kPathLength - 1)->getOpacity(), 255);
    EXPECT_NE(map->getPawn()->getPosition(), pawn);

    engine::KeyValueStore reopened(storeDirectory());
    EXPECT_EQ(reopened.getInteger(StageExits::kProgressKey, 1), 6);
}

}  // namespace
