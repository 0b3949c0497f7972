// The ice boss through the test driver: the arena and its bodies, the spit and its draws, rocks
// bouncing off the edges, each other and the shield, the boss timer's scan (misses, returns,
// hits, one rock handled a call), the finger's vertical control, the tenth hit and a fight
// played to the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/app/Random.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using engine::Vec2;
using Ice = LevelTwoMonsterScene;

constexpr long kSeed = 2024;
constexpr const char* kBounceSound = "snd/Boss_2/eground_ball.mp3";
constexpr const char* kShieldSound = "snd/Boss_2/shield.mp3";

engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

class IceBossTest : public boss_test::BossFixture {
  protected:
    Ice* open() {
        srand48(kSeed);
        ice = openBoss<Ice>(2);
        return ice;
    }
    // The stage opened without its first spit, so that only the test's own rocks fly.
    Ice* openQuiet() {
        open();
        ice->dragon()->stopAllActions();
        ice->pLeg->stopAllActions();
        return ice;
    }
    engine::PhysicsWorld* physics() { return ice->getScene()->getPhysicsWorld(); }
    // A point in shares of the screen.
    static Vec2 at(float fx, float fy) { return {fx * winSize.width, fy * winSize.height}; }
    float rockWidth() const { return ice->rocks().front()->getBoundingBox().size.width; }
    int hurtSounds() {
        return audio().countCalls("playEffect", "snd/Boss_2/ice_dragon_hurt1.mp3") +
               audio().countCalls("playEffect", "snd/Boss_2/ice_dragon_hurt2.mp3");
    }
    // A returned rock: one the shield has sent back, flying right at the dragon's head.
    engine::Sprite* returnedRock(Vec2 p) {
        engine::Sprite* pRock = ice->addRock(p, {800, 0});
        pRock->setTag(Ice::kRockReturned);
        return pRock;
    }
    void stepUntil(const std::function<bool()>& done, int nMaxFrames) {
        for (int i = 0; i < nMaxFrames && !done(); ++i)
            driver().step();
    }
    bool holds(const engine::Sprite* pRock) const {
        for (const auto& r : ice->rocks())
            if (r.get() == pRock) return true;
        return false;
    }

    Ice* ice = nullptr;
};

TEST_F(IceBossTest, BuildsTheArenaTheDragonWithItsLegAndTheHeroBehindAStaticShield) {
    open();
    const float s = fScaleY;
    ASSERT_NE(physics(), nullptr);
    EXPECT_EQ(physics()->getGravity(), Vec2(0, -400));
    // The edges: floor at 0.14 H, roof at the top, walls half a width beyond each side; the
    // arena inside is open. They report contacts with every category.
    for (Vec2 p : {at(0.5f, 0.14f), at(0.5f, 1), at(-0.5f, 0.5f), at(1.5f, 0.5f)}) {
        const auto shapes = physics()->getShapesAtPoint(p);
        ASSERT_EQ(shapes.size(), 1u) << p.x << "," << p.y;
        EXPECT_EQ(shapes[0]->getBody()->getType(), engine::PhysicsBodyType::Static);
        EXPECT_EQ(shapes[0]->getBody()->getContactTestMask(), engine::kPhysicsAllBits);
    }
    EXPECT_TRUE(physics()->getShapesAtPoint(at(0.5f, 0.5f)).empty());

    EXPECT_EQ(ice->dragon()->getPosition(), at(0.87f, 0.63f));
    EXPECT_FLOAT_EQ(ice->dragon()->getScale(), 1.2f * s);
    EXPECT_EQ(ice->dragon()->getLocalZOrder(), 2);
    ASSERT_EQ(ice->pLeg->getParent(), ice->dragon());
    EXPECT_EQ(ice->pLeg->getPosition(), Vec2(370, 70));
    EXPECT_EQ(ice->pLeg->getAnchorPoint(), Vec2(0.8f, 0.8f));
    EXPECT_FLOAT_EQ(ice->pLeg->getScale(), 0.64f);

    // At a tenth of the width, or right of the pause button where that would stand over him.
    EXPECT_EQ(ice->shield()->getPosition(), Vec2(Ice::shieldX(), 0.5f * winSize.height));
    EXPECT_GE(Ice::shieldX(), 0.1f * winSize.width);
    EXPECT_GT(ice->shield()->getBoundingBox().minX(), StageScene::pauseButtonBox(false).maxX());
    EXPECT_EQ(ice->shield()->getSpriteFrame(), frameNamed(Ice::kShieldFrame));
    engine::PhysicsBody* pShieldBody = ice->shield()->getPhysicsBody();
    ASSERT_NE(pShieldBody, nullptr);
    EXPECT_EQ(pShieldBody->getType(), engine::PhysicsBodyType::Static);
    EXPECT_EQ(pShieldBody->getContactTestMask(), 0u) << "the shield reports no contacts";
    ASSERT_EQ(pShieldBody->getShapeCount(), 1u);
    const engine::PhysicsShapeDef& box = pShieldBody->getShape(0)->getDef();
    const engine::Size drawn = ice->shield()->getBoundingBox().size;
    EXPECT_FLOAT_EQ(box.size.width, 0.8f * drawn.width);
    EXPECT_FLOAT_EQ(box.size.height, 0.85f * drawn.height);
    EXPECT_FLOAT_EQ(box.material.density, 100.5f);
    EXPECT_FLOAT_EQ(box.material.restitution, 1);
    EXPECT_FLOAT_EQ(box.material.friction, 0.7f);
    // The hero's box stands where the shield is drawn.
    EXPECT_EQ(physics()->getShapesAtPoint(ice->shield()->getPosition()).size(), 1u);

    EXPECT_EQ(ice->pCounter->getLocalZOrder(), 100);
    EXPECT_EQ(audio().countCalls("playMusic", StageExits::kBossMusic), 1);
}

// The spit: a sound at once, the rock 0.4 s later from the dragon's mouth with the drawn
// vertical speed; the draws replayed from the same seed (the spit's sound, the interval, then
// the rock's coin and its size).
TEST_F(IceBossTest, TheOpeningSpitThrowsOneRockFromTheMouthWithTheDrawnSpeed) {
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L}) {
        SCOPED_TRACE(seed);
        srand48(seed);
        const int nSpit = 1 + randomBelow(2);
        randomBelow(3);  // the interval
        const bool bDown = randomBelow(2) == 1;
        const float vy = bDown ? -70.0f * static_cast<float>(randomBelow(13))
                               : 70.0f * static_cast<float>(randomBelow(9));

        audio().clearCalls();
        srand48(seed);
        ice = openBoss<Ice>(2);
        EXPECT_EQ(audio().countCalls("playEffect",
                                     "snd/Boss_2/ice_dragon_spit" + std::to_string(nSpit) + ".mp3"),
                  1);
        // One frame has run with the opening.
        int nFrames = 1;
        for (; ice->rocks().empty() && nFrames < 60; ++nFrames)
            driver().step();
        ASSERT_EQ(ice->rocks().size(), 1u);
        EXPECT_NEAR(nFrames / 60.0, 0.4, 1.5 / 60);

        engine::Sprite* pRock = ice->rocks().front().get();
        const engine::Rect dragon = ice->dragon()->getBoundingBox();
        const Vec2 mouth(ice->dragon()->getPositionX() - 0.3f * dragon.size.width,
                         ice->dragon()->getPositionY() + 0.18f * dragon.size.height);
        EXPECT_NEAR(pRock->getPositionX(), mouth.x, 1e-3);
        EXPECT_NEAR(pRock->getPositionY(), mouth.y, 1e-3);
        EXPECT_EQ(pRock->getTag(), Ice::kRockFromDragon);
        EXPECT_EQ(pRock->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(pRock->getScale(), fScaleY);
        EXPECT_EQ(pRock->getSpriteFrame(), frameNamed(Ice::kRockFrame));
        engine::PhysicsBody* pBody = pRock->getPhysicsBody();
        EXPECT_EQ(pBody->getVelocity(), Vec2(-800, vy));
        EXPECT_FALSE(pBody->isGravityEnabled());
        EXPECT_EQ(pBody->getContactTestMask(), engine::kPhysicsAllBits);
        const engine::PhysicsShapeDef& circle = pBody->getShape(0)->getDef();
        const float r = 0.5f * pRock->getBoundingBox().size.width;
        EXPECT_FLOAT_EQ(circle.radius, r);
        EXPECT_FLOAT_EQ(circle.material.restitution, 1);
        EXPECT_FLOAT_EQ(circle.material.friction, 0);
        EXPECT_NEAR(pBody->getMass(), 10 * std::numbers::pi_v<float> * r * r, 1);
        // The leg stamps: +50° by 1 s, back to 0 by 1.3 s.
        driver().advance(1.0 - 0.4);
        EXPECT_NEAR(ice->pLeg->getRotation(), 50, 1e-3);
        driver().advance(0.35);
        EXPECT_NEAR(ice->pLeg->getRotation(), 0, 1e-3);
    }
}

// Rocks fly without gravity and bounce off the floor, the roof and each other, each bounce
// heard once; off the shield they bounce too, but the shield reports nothing.
struct BounceCase {
    const char* pName;
    std::vector<std::pair<Vec2, Vec2>> rocks;  // (place in shares of the screen, velocity)
    std::vector<Vec2> after;                   // their velocities 0.6 s later
    int nBounceSounds;
};

class IceBounceTest : public IceBossTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(IceBounceTest, RocksBounceUnderPhysicsAndEachReportedBounceIsHeard) {
    const BounceCase& c = GetParam();
    openQuiet();
    audio().clearCalls();
    std::vector<engine::Sprite*> placed;
    for (const auto& [p, v] : c.rocks)
        placed.push_back(ice->addRock(at(p.x, p.y), v));
    driver().advance(0.6);
    ASSERT_EQ(ice->rocks().size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const Vec2 v = placed[i]->getPhysicsBody()->getVelocity();
        EXPECT_NEAR(v.x, c.after[i].x, 0.05f * 800) << "rock " << i;
        EXPECT_NEAR(v.y, c.after[i].y, 0.05f * 800) << "rock " << i;
    }
    EXPECT_EQ(audio().countCalls("playEffect", kBounceSound), c.nBounceSounds);
}

// The edges have the default restitution 0.5 and the rocks 1, which multiply to 0.5; rock on
// rock and rock on shield are 1.
INSTANTIATE_TEST_SUITE_P(
    Bounces, IceBounceTest,
    ::testing::Values(BounceCase{"Floor", {{{0.5f, 0.3f}, {0, -400}}}, {{0, 200}}, 1},
                      BounceCase{"Roof", {{{0.5f, 0.9f}, {-100, 400}}}, {{-100, -200}}, 1},
                      BounceCase{"EachOther",
                                 {{{0.4f, 0.5f}, {300, 0}}, {{0.6f, 0.5f}, {-300, 0}}},
                                 {{-300, 0}, {300, 0}},
                                 1},
                      BounceCase{"Shield", {{{0.3f, 0.5f}, {-800, 0}}}, {{800, 0}}, 0},
                      BounceCase{"Flying", {{{0.5f, 0.5f}, {-100, 0}}}, {{-100, 0}}, 0}),
    [](const auto& row) { return std::string(row.param.pName); });

TEST_F(IceBossTest, ARockMeetingTheShieldTwiceIsReturnedAndFlashesOnce) {
    openQuiet();
    audio().clearCalls();
    const float fShieldY = ice->shield()->getPositionY();
    engine::Sprite* pRock = ice->addRock({0.3f * winSize.width, fShieldY}, {-800, 0});
    stepUntil([&] { return Ice::isReturned(pRock); }, 60);
    ASSERT_TRUE(Ice::isReturned(pRock));
    driver().step();  // the flash starts on the stage's next frame
    EXPECT_EQ(pRock->getLocalZOrder(), 2);
    EXPECT_EQ(ice->shield()->getSpriteFrame(), frameNamed(Ice::kShieldHitFrame));
    EXPECT_EQ(audio().countCalls("playEffect", kShieldSound), 1);
    driver().advance(0.12);
    EXPECT_EQ(ice->shield()->getSpriteFrame(), frameNamed(Ice::kShieldFrame));
    EXPECT_GT(pRock->getPhysicsBody()->getVelocity().x, 700) << "sent back";

    // Sent at the shield again: it bounces, but it was returned already.
    pRock->setPosition(0.3f * winSize.width, fShieldY);
    pRock->getPhysicsBody()->setVelocity({-800, 0});
    bool bFlashed = false;
    for (int i = 0; i < 30; ++i) {
        driver().step();
        bFlashed |= ice->shield()->getSpriteFrame() == frameNamed(Ice::kShieldHitFrame);
    }
    EXPECT_GT(pRock->getPhysicsBody()->getVelocity().x, 700) << "bounced again";
    EXPECT_FALSE(bFlashed);
    EXPECT_EQ(audio().countCalls("playEffect", kShieldSound), 1);
    EXPECT_TRUE(Ice::isReturned(pRock));
}

TEST_F(IceBossTest, AReturnedRockOnTheDragonCountsOnceIsGoneAndHurtsItForHalfASecond) {
    openQuiet();
    audio().clearCalls();
    // Sent back by the shield, the rock flies right into the dragon's head.
    const engine::Rect head = ice->dragonTargets()[0];
    ice->shield()->setPositionY(head.midY());
    engine::Sprite* pRock = ice->addRock({0.3f * winSize.width, head.midY()}, {-800, 0});
    const engine::RefPtr<engine::Sprite> keep(pRock);
    stepUntil([&] { return Counter::nScore > 0; }, 120);
    ASSERT_EQ(Counter::nScore, 1);
    driver().step();  // the reaction starts on the stage's next frame
    EXPECT_TRUE(Ice::isReturned(pRock));
    EXPECT_TRUE(ice->rocks().empty());
    EXPECT_EQ(pRock->getParent(), nullptr);
    EXPECT_EQ(pRock->getPhysicsBody()->getWorld(), nullptr);
    // The explosion at the rock's front, the hurt look held, the timer stopped.
    EXPECT_EQ(ice->pExplosion->getPositionX(),
              pRock->getPositionX() + pRock->getBoundingBox().size.width);
    EXPECT_EQ(ice->pExplosion->getPositionY(), pRock->getPositionY());
    EXPECT_TRUE(head.intersectsRect(pRock->getBoundingBox()));
    EXPECT_EQ(hurtSounds(), 1);
    EXPECT_EQ(ice->dragon()->getSpriteFrame(), frameNamed(Ice::kDragonHurtFrame));
    for (engine::Node* pPart :
         {static_cast<engine::Node*>(ice->dragon()), static_cast<engine::Node*>(ice->pLeg)}) {
        EXPECT_TRUE(pPart->isFrozen());
        EXPECT_EQ(pPart->getColor(), BossScene::kHurtTint);
    }
    EXPECT_FALSE(ice->isScheduled(BossScene::kTimerKey));

    driver().advance(0.45);
    EXPECT_TRUE(ice->isReacting());
    driver().advance(0.1);
    EXPECT_FALSE(ice->isReacting());
    EXPECT_TRUE(ice->isScheduled(BossScene::kTimerKey));
    EXPECT_EQ(ice->dragon()->getSpriteFrame(), frameNamed(Ice::kDragonFrame));
    EXPECT_EQ(ice->dragon()->getColor(), BossScene::kNoTint);
    EXPECT_FALSE(ice->pLeg->isFrozen());
    EXPECT_EQ(Counter::nScore, 1) << "counted once";
    EXPECT_EQ(hurtSounds(), 1);
}

// A rock on its way from the dragon overlaps the dragon's rectangles where it is born, and one
// placed over the body; neither is a hit.
TEST_F(IceBossTest, ARockFromTheDragonOverlappingTheDragonIsNoHit) {
    open();
    stepUntil([&] { return !ice->rocks().empty(); }, 60);
    ASSERT_EQ(ice->rocks().size(), 1u);
    engine::Sprite* pSpat = ice->rocks().front().get();
    const std::array<engine::Rect, 2> targets = ice->dragonTargets();
    EXPECT_TRUE(targets[0].intersectsRect(pSpat->getBoundingBox()));
    const Vec2 body(targets[1].midX(), targets[1].midY());
    engine::Sprite* pPlaced = ice->addRock(body, {0, 0});
    driver().advance(0.2);
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(ice->rocks().size(), 2u);
    EXPECT_TRUE(targets[1].intersectsRect(pPlaced->getBoundingBox()));
    EXPECT_FALSE(ice->isReacting());
}

// A rock leaves by the side: on the left it costs a point (never below 0); a returned rock that
// missed the dragon leaves on the right for nothing.
struct LeaveCase {
    const char* pName;
    int nStart;
    bool bLeft;
    int nAfter;
};

class IceLeaveTest : public IceBossTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(IceLeaveTest, ARockLeavingTheScreenIsTakenOutAndOnTheLeftCostsAPoint) {
    const LeaveCase& c = GetParam();
    openQuiet();
    for (int i = 0; i < c.nStart; ++i)
        ice->pCounter->increaseScore();
    const float w = 90 * fScaleY;
    const float x = c.bLeft ? -w - 1 : winSize.width + w + 1;
    engine::Sprite* pRock = ice->addRock({x, 0.5f * winSize.height}, {c.bLeft ? -800.f : 800.f, 0});
    if (!c.bLeft) pRock->setTag(Ice::kRockReturned);
    const engine::RefPtr<engine::Sprite> keep(pRock);
    driver().step();
    EXPECT_EQ(Counter::nScore, c.nAfter);
    EXPECT_TRUE(ice->rocks().empty());
    EXPECT_EQ(pRock->getParent(), nullptr);
    EXPECT_EQ(pRock->getPhysicsBody()->getWorld(), nullptr);
    EXPECT_EQ(pRock->referenceCount(), 1u) << "the stage let go of it";
}

INSTANTIATE_TEST_SUITE_P(Sides, IceLeaveTest,
                         ::testing::Values(LeaveCase{"LeftAtThree", 3, true, 2},
                                           LeaveCase{"LeftAtZero", 0, true, 0},
                                           LeaveCase{"RightAtThree", 3, false, 3}),
                         [](const auto& row) { return std::string(row.param.pName); });

TEST_F(IceBossTest, AnOnScreenRockStaysUntilItIsPastOneWidthBeyondTheEdge) {
    openQuiet();
    const float w = 90 * fScaleY;
    // Just inside the limit on both sides, still: nothing leaves.
    ice->addRock({-w + 1, 0.5f * winSize.height}, {0, 0});
    ice->addRock({winSize.width + w - 1, 0.5f * winSize.height}, {0, 0});
    driver().steps(3);
    EXPECT_EQ(ice->rocks().size(), 2u);
    EXPECT_EQ(Counter::nScore, 0);
}

// Each timer call handles one rock that leaves or hits; a return found on the way does not stop
// the scan.
TEST_F(IceBossTest, OneRockLeavingOrHittingIsHandledPerTimerCall) {
    openQuiet();
    for (int i = 0; i < 3; ++i)
        ice->pCounter->increaseScore();
    const float w = 90 * fScaleY, H = winSize.height;
    // In scan order: a new rock on the shield, two rocks past the left edge, a returned rock in
    // the dragon's head. Still, so that only the scan moves things on.
    engine::Sprite* pOnShield = ice->addRock(ice->shield()->getPosition(), {0, 0});
    ice->addRock({-w - 10, 0.3f * H}, {0, 0});
    ice->addRock({-w - 10, 0.6f * H}, {0, 0});
    const engine::Rect head = ice->dragonTargets()[0];
    engine::Sprite* pReturned = ice->addRock({head.midX(), head.midY()}, {0, 0});
    pReturned->setTag(Ice::kRockReturned);

    ice->MonsterTimer(0);
    EXPECT_TRUE(Ice::isReturned(pOnShield)) << "the scan went on past the return";
    EXPECT_EQ(ice->rocks().size(), 3u);
    EXPECT_EQ(Counter::nScore, 2);
    ice->MonsterTimer(0);
    EXPECT_EQ(ice->rocks().size(), 2u);
    EXPECT_EQ(Counter::nScore, 1);
    ice->MonsterTimer(0);
    EXPECT_EQ(ice->rocks().size(), 1u);
    EXPECT_EQ(Counter::nScore, 2) << "the hit";
    EXPECT_FALSE(holds(pReturned));
    EXPECT_TRUE(holds(pOnShield));
    EXPECT_TRUE(ice->isReacting());
}

// A rock taken out by the scan is out of the world at once: a bounce it was about to make never
// happens, and the other rock flies on untouched. Kept, the same two bounce off each other.
struct TakenOutCase {
    const char* pName;
    bool bTakenOut;
};

class IceTakenOutTest : public IceBossTest, public ::testing::WithParamInterface<TakenOutCase> {};

TEST_P(IceTakenOutTest, ContactsNeverReachARockTheScanTookOut) {
    const bool bTakenOut = GetParam().bTakenOut;
    openQuiet();
    audio().clearCalls();
    const float w = 90 * fScaleY, y = 0.5f * winSize.height;
    // The first rock stands past the left edge (or just inside it); the second closes in on it
    // and would touch it within three frames.
    const float x = bTakenOut ? -w - 2 : -w + 2;
    const engine::RefPtr<engine::Sprite> gone(ice->addRock({x, y}, {0, 0}));
    const engine::RefPtr<engine::Sprite> other(ice->addRock({x + w + 20, y}, {-600, 0}));
    driver().steps(6);
    EXPECT_EQ(audio().countCalls("playEffect", kBounceSound), bTakenOut ? 0 : 1);
    if (bTakenOut) {
        EXPECT_EQ(gone->getParent(), nullptr);
        EXPECT_EQ(gone->getPhysicsBody()->getWorld(), nullptr);
        EXPECT_EQ(gone->getPosition(), Vec2(x, y)) << "nothing moved it after it left";
        EXPECT_EQ(gone->referenceCount(), 1u);
        EXPECT_FLOAT_EQ(other->getPhysicsBody()->getVelocity().x, -600) << "on through";
    } else {
        EXPECT_LT(gone->getPhysicsBody()->getVelocity().x, -500) << "struck";
        EXPECT_GT(other->getPhysicsBody()->getVelocity().x, -100) << "stopped by the bounce";
    }
    EXPECT_NE(other->getParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rocks, IceTakenOutTest,
                         ::testing::Values(TakenOutCase{"TakenOut", true},
                                           TakenOutCase{"Kept", false}),
                         [](const auto& row) { return std::string(row.param.pName); });

// The finger moves the hero by its vertical motion only, inside 0.2 H..0.9 H narrowed to keep
// all of him in the window; a move that would cross a limit is dropped whole, and the next one
// counts from where the finger is then.
struct BandCase {
    const char* pName;
    float fStart;                   // the hero's y, in shares of the height
    std::vector<Vec2> fingerMoves;  // one a frame, in points from the finger's last place
    float fMoved;                   // how far the hero ends up from his start, in points
};

class IceBandTest : public IceBossTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(IceBandTest, TheHeroFollowsTheFingerUpAndDownInsideHisBand) {
    const BandCase& c = GetParam();
    openQuiet();
    const float fStart = c.fStart * winSize.height;
    ice->shield()->setPositionY(fStart);
    Vec2 finger = openGround();
    driver().touchBegin(1, finger);
    driver().step();
    EXPECT_FLOAT_EQ(ice->shield()->getPositionY(), fStart) << "a touch alone moves nothing";
    for (Vec2 by : c.fingerMoves) {
        finger = finger + by;
        driver().touchMove(1, finger);
        driver().step();
    }
    driver().touchEnd(1, finger);
    driver().step();
    EXPECT_NEAR(ice->shield()->getPositionY(), fStart + c.fMoved, 1e-3);
    EXPECT_FLOAT_EQ(ice->shield()->getPositionX(), Ice::shieldX());
    // The shield's body went with it.
    EXPECT_NEAR(ice->shield()->getPhysicsBody()->getPosition().y, fStart + c.fMoved, 1e-3);
}

// At the default window H = 768, with the hero 300 points tall: the band is 153.6..618 points.
INSTANTIATE_TEST_SUITE_P(
    Band, IceBandTest,
    ::testing::Values(
        BandCase{"SlowDragUp", 0.5f, {{0, 40}, {0, 40}}, 80},
        BandCase{"SidewaysMovesNothing", 0.5f, {{200, 0}, {-300, 0}}, 0},
        BandCase{"FastSwipeOverTheTopIsDropped", 0.5f, {{0, 350}}, 0},
        BandCase{"FastSwipeUnderTheBottomIsDropped", 0.5f, {{30, -250}}, 0},
        BandCase{"AfterADroppedSwipeTheNextMoveCounts", 0.5f, {{0, 350}, {0, -80}}, -80},
        BandCase{"UpToTheTopThenNoFurther", 0.7f, {{0, 40}, {0, 40}, {0, 40}}, 80},
        BandCase{"DownToTheBottomThenNoFurther", 0.3f, {{0, -40}, {0, -40}, {0, -40}}, -40}),
    [](const auto& row) { return std::string(row.param.pName); });

TEST_F(IceBossTest, WhilePausedANewTouchDoesNotMoveTheHero) {
    openQuiet();
    pauseAndSettle(ice);
    const float y = ice->shield()->getPositionY();
    driver().swipe(openGround(), openGround() + Vec2(0, 60));
    EXPECT_FLOAT_EQ(ice->shield()->getPositionY(), y);
    EXPECT_TRUE(ice->dragon()->isFrozen());
    EXPECT_TRUE(ice->isFrozen()) << "the boss timer stands still with the stage";
}

// At every window size a rock crosses the arena in the same time, so the shield's scan, every
// 0.05 s after a hit, still sees each rock meet it and sends it back.
class IceWindowTest : public IceBossTest, public ::testing::WithParamInterface<engine::Size> {};

TEST_P(IceWindowTest, TheShieldReturnsARockAfterAHitAtEveryWindowSize) {
    restartDriver(GetParam());
    openQuiet();
    ice->resumeMonster(nullptr);  // the boss timer as a hit reaction leaves it
    ice->shootRock(nullptr);
    ASSERT_EQ(ice->rocks().size(), 1u);
    engine::Sprite* pRock = ice->rocks().front().get();
    const Vec2 v = pRock->getPhysicsBody()->getVelocity();
    EXPECT_NEAR(v.x, -800 * fScaleY, 1e-3);
    // Straight at the hero, wherever the draw sent it.
    pRock->getPhysicsBody()->setVelocity({v.x, 0});
    ice->shield()->setPositionY(pRock->getPositionY());
    const engine::RefPtr<engine::Sprite> pKeep(pRock);
    stepUntil([&] { return Ice::isReturned(pRock) || !holds(pRock); }, 90);
    EXPECT_TRUE(Ice::isReturned(pRock));
    EXPECT_EQ(Counter::nScore, 0) << "no point taken";
}

INSTANTIATE_TEST_SUITE_P(Windows, IceWindowTest,
                         ::testing::Values(engine::Size{1363, 768}, engine::Size{1100, 620},
                                           engine::Size{960, 540}, engine::Size{640, 360},
                                           engine::Size{320, 180}),
                         [](const ::testing::TestParamInfo<engine::Size>& param) {
                             return std::to_string(static_cast<int>(param.param.width)) + "x" +
                                    std::to_string(static_cast<int>(param.param.height));
                         });

// A finger held when the overlay comes up moves the hero no more, behind the overlay or after
// the resume, until it is lifted; the next finger moves him as ever.
TEST_F(IceBossTest, AFingerHeldAcrossThePauseMovesTheHeroNoMoreUntilItIsLifted) {
    openQuiet();
    const Vec2 p = openGround();
    driver().touchBegin(3, p);
    driver().touchMove(3, p + Vec2(0, 20));
    const float y = ice->shield()->getPositionY();
    pauseAndSettle(ice);
    driver().touchMove(3, p + Vec2(0, 40));
    tapOn(ice->pPlayItem);
    driver().steps(boss_test::kFollowUpFrames);
    driver().touchMove(3, p + Vec2(0, 60));
    driver().touchEnd(3, p + Vec2(0, 60));
    EXPECT_FLOAT_EQ(ice->shield()->getPositionY(), y);
    driver().swipe(p, p + Vec2(0, 30), 3, 3);
    EXPECT_FLOAT_EQ(ice->shield()->getPositionY(), y + 30);
}

// A restart from the overlay builds the whole arena anew, its bounces heard as before.
TEST_F(IceBossTest, ARestartedStageHearsItsBounces) {
    openQuiet();
    pauseAndSettle(ice);
    tapOn(ice->pRestartItem);
    driver().steps(boss_test::kFollowUpFrames);
    driver().advance(0.8);
    Ice* fresh = stageOf<Ice>(runningScene());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, ice);
    ice = fresh;
    // The new stage's opening spit is parked out of the way.
    ice->dragon()->stopAllActions();
    for (const auto& pRock : ice->rocks()) {
        pRock->setPosition(at(0.2f, 0.7f));
        pRock->getPhysicsBody()->setVelocity({0, 0});
    }
    audio().clearCalls();
    ice->addRock(at(0.5f, 0.3f), {0, -400});
    driver().advance(0.4);
    EXPECT_EQ(audio().countCalls("playEffect", kBounceSound), 1);
}

// The tenth hit: the hurt sound and look at once and no death sound of its own, the stage
// stopped and deaf, the dragon off to the right in 2.5 s, then the map with the cloud world open.
TEST_F(IceBossTest, TheTenthHitSendsTheDragonOffToTheRightAndOpensTheCloudWorld) {
    openQuiet();
    for (int i = 0; i < 9; ++i)
        ice->pCounter->increaseScore();
    audio().clearCalls();
    const Vec2 start = ice->dragon()->getPosition();
    const engine::Rect head = ice->dragonTargets()[0];
    returnedRock({head.minX() - 60, head.midY()});
    stepUntil([&] { return ice->isDying(); }, 30);
    ASSERT_TRUE(ice->isDying());
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_EQ(hurtSounds(), 1);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/dragon_death.mp3"), 0);
    EXPECT_EQ(ice->dragon()->getSpriteFrame(), frameNamed(Ice::kDragonHurtFrame));
    EXPECT_EQ(ice->dragon()->getColor(), BossScene::kHurtTint);
    EXPECT_FALSE(ice->isTouchEnabled());
    EXPECT_TRUE(ice->isFrozen());
    EXPECT_FALSE(ice->isScheduled(BossScene::kTimerKey));

    // Nothing counts any more: a rock out on the left takes no point.
    ice->addRock({-200, 0.5f * winSize.height}, {-800, 0});
    int nFrames = 0;
    while (!loadingSceneRuns() && nFrames++ < 200)
        driver().step();
    EXPECT_NEAR(nFrames / 60.0, 2.5, 0.05);
    EXPECT_EQ(Counter::nScore, 10);
    EXPECT_NEAR(ice->dragon()->getPositionX(), start.x + 0.5f * winSize.width, 0.5f);
    EXPECT_FLOAT_EQ(ice->dragon()->getPositionY(), start.y);
    EXPECT_EQ(hurtSounds(), 1) << "the reaction of the tenth hit never played";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 3);
    EXPECT_EQ(nPrevStage, 7);
    EXPECT_EQ(nNextStage, 0);
}

// The whole fight through touches: the finger keeps the hero level with the nearest rock on its
// way, the shield sends it back and the dragon takes the hits until the tenth.
TEST_F(IceBossTest, AFightPlayedWithTheFingerIsWonAndUnlocksTheCloudWorld) {
    open();
    store().setInteger(StageExits::kProgressKey, 2);
    Vec2 finger = openGround();
    driver().touchBegin(1, finger);
    const float fMaxStep = 25;
    int nFrames = 0, nPenalties = 0, nLastScore = 0;
    while (!ice->isDying() && nFrames++ < 60 * 240) {
        // The nearest rock on its way from the dragon, still in front of the hero.
        const engine::Sprite* pNext = nullptr;
        for (const auto& r : ice->rocks()) {
            if (Ice::isReturned(r.get()) || r->getPositionX() < ice->shield()->getPositionX())
                continue;
            if (!pNext || r->getPositionX() < pNext->getPositionX()) pNext = r.get();
        }
        if (pNext) {
            const float fTarget =
                std::clamp(pNext->getPositionY(), Ice::bandBottom() + 1, Ice::bandTop() - 1);
            const float dy =
                std::clamp(fTarget - ice->shield()->getPositionY(), -fMaxStep, fMaxStep);
            finger.y += dy;
            driver().touchMove(1, finger);
        }
        driver().step();
        if (Counter::nScore < nLastScore) ++nPenalties;
        nLastScore = Counter::nScore;
    }
    driver().touchEnd(1, finger);
    ASSERT_TRUE(ice->isDying()) << "score " << Counter::nScore << " after " << nFrames / 60
                                << " s, " << nPenalties << " points lost";
    while (!loadingSceneRuns() && nFrames++ < 60 * 250)
        driver().step();
    ASSERT_TRUE(loadingSceneRuns());
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 3);
    EXPECT_EQ(nPrevStage, 7);
    EXPECT_EQ(nNextStage, 0);
    driver().advance(0.3);
    EXPECT_NE(stageOf<MenuScene>(runningScene()), nullptr);
    RecordProperty("SecondsToWin", nFrames / 60);
    RecordProperty("PointsLost", nPenalties);
}

}  // namespace
