// The forest boss played through the test driver's touches: the rise with its drop and shakes, the
// logs, grabs and flings with one and two fingers, the taps on the dragon, the win and its save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using engine::Node;
using engine::Vec2;
using Forest = LevelOneMonsterScene;

// From the start of a rise: the dragon is up and the drop made after 1.2 s; by 3 s the logs lie
// on the ground; the second roar shakes the stage from 3.66 s to 4.54 s.
constexpr double kStanding = 1.25;
constexpr double kSettled = 3;
constexpr long kSeed = 1234;

class ForestBossTest : public boss_test::BossFixture {
  protected:
    Forest* open() {
        srand48(kSeed);  // the same drop every run
        forest = openBoss<Forest>(1);
        return forest;
    }
    engine::PhysicsWorld* physics() { return forest->getScene()->getPhysicsWorld(); }
    // Where a point of the stage is on screen now (the stage moves while it shakes).
    Vec2 onScreen(Vec2 stagePoint) { return forest->convertToWorldSpace(stagePoint); }
    bool logUnder(Vec2 stagePoint) {
        for (engine::PhysicsShape* pShape : physics()->getShapesAtPoint(stagePoint))
            if (pShape->getBody()->getTag() & Forest::kLogTag) return true;
        return false;
    }
    // A point of the dragon's target with no log under it, from the top down.
    Vec2 openSpotOnDragon() {
        const engine::Rect r = forest->dragonTarget();
        for (float y = r.maxY() - 5; y > r.minY(); y -= 10)
            for (float x = r.minX() + 5; x < r.maxX(); x += 10)
                if (!logUnder({x, y})) return {x, y};
        ADD_FAILURE() << "logs cover the whole dragon";
        return r.origin;
    }
    void tapStage(Vec2 stagePoint, int id = 1) { driver().tap(onScreen(stagePoint), id); }
    // The first log (in the stage's list) whose centre lies in the rectangle.
    engine::Sprite* logIn(const engine::Rect& r) {
        for (auto& log : forest->vecLogs)
            if (r.containsPoint(log->getPosition())) return log.get();
        return nullptr;
    }
    // The resting log nearest to x with nothing on top (its centre point on the log itself).
    engine::Sprite* restingLogNear(float x, const engine::Sprite* pOther = nullptr) {
        engine::Sprite* best = nullptr;
        for (auto& log : forest->vecLogs) {
            const Vec2 p = log->getPosition();
            if (log.get() == pOther) continue;
            if (p.x < 50 || p.x > winSize.width - 50 || !logUnder(p)) continue;
            if (log->getPhysicsBody()->getVelocity().length() > 5) continue;
            // Nothing lies on it.
            if (logUnder(p + Vec2(0, log->getBoundingBox().size.height))) continue;
            if (!best || std::abs(p.x - x) < std::abs(best->getPositionX() - x)) best = log.get();
        }
        return best;
    }
    // Finger `id` down on a stage point, then moved by `by` over `frames` frames.
    void dragBy(int id, Vec2 from, Vec2 by, int frames) {
        driver().touchBegin(id, onScreen(from));
        for (int f = 1; f <= frames; ++f) {
            driver().step();
            driver().touchMove(id, onScreen(from + by * (static_cast<float>(f) / frames)));
        }
    }
    void waitOutReaction() {
        while (forest->isReacting())
            driver().step();
    }

    Forest* forest = nullptr;
};

TEST_F(ForestBossTest, BuildsAPhysicsStageWithTheDragonHiddenBelowTheGround) {
    open();
    const float W = winSize.width, H = winSize.height, s = fScaleY;
    ASSERT_NE(physics(), nullptr);
    EXPECT_EQ(physics()->getGravity(), Vec2(0, -400));
    EXPECT_EQ(physics()->getSpaceNode(), forest);
    // The edge box: its floor at 0.14 H, its walls two widths beyond each side.
    for (Vec2 p : {Vec2(0.5f * W, 0.14f * H), Vec2(-2 * W, 0.5f * H), Vec2(3 * W, 0.5f * H)}) {
        const auto shapes = physics()->getShapesAtPoint(p);
        ASSERT_EQ(shapes.size(), 1u) << p.x << "," << p.y;
        EXPECT_EQ(shapes[0]->getBody()->getType(), engine::PhysicsBodyType::Static);
    }
    EXPECT_TRUE(physics()->getShapesAtPoint({0.5f * W, 0.5f * H}).empty());

    EXPECT_EQ(forest->pMonster->getPosition(), Forest::hiddenPlace());
    EXPECT_FLOAT_EQ(forest->pMonster->getScale(), 1.5f * s);
    ASSERT_EQ(forest->pWingLeft->getParent(), forest->pMonster);
    ASSERT_EQ(forest->pWingRight->getParent(), forest->pMonster);
    EXPECT_EQ(forest->pWingLeft->getPosition(), Vec2(330, 50));
    EXPECT_EQ(forest->pWingRight->getPosition(), Vec2(370, 50));
    EXPECT_TRUE(forest->pWingRight->isFlippedX());
    EXPECT_EQ(forest->pWingLeft->getLocalZOrder(), -1);
    EXPECT_EQ(forest->pPawLeft->getPosition(), Vec2(0.25f * W, 0.14f * H));
    EXPECT_EQ(forest->pPawRight->getPosition(), Vec2(0.75f * W, 0.14f * H));
    EXPECT_TRUE(forest->pPawRight->isFlippedX());
    EXPECT_EQ(forest->pCounter->getLocalZOrder(), 100);
    EXPECT_TRUE(forest->vecLogs.empty());
    EXPECT_EQ(audio().countCalls("playMusic", StageExits::kBossMusic), 1);
}

TEST_F(ForestBossTest, OneRiseDropsTheLogsRoarsTwiceWithShakesAndSinksAfter582Seconds) {
    open();
    const float H = winSize.height, s = fScaleY;
    const Vec2 hidden = Forest::hiddenPlace();
    driver().advance(kStanding);
    EXPECT_NEAR(forest->pMonster->getPositionY(), hidden.y + H, 0.5f);
    EXPECT_EQ(forest->vecLogs.size(), 28u);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/logs_fall_massive.mp3"), 1);

    // The second roar: a resting log, the counter and the pause button all move with the stage
    // on screen while the log keeps its place in the world.
    driver().advance(3.6 - kStanding);
    EXPECT_EQ(forest->getPosition(), Vec2(0, 0));
    engine::Sprite* pLog = restingLogNear(0.5f * winSize.width);
    ASSERT_NE(pLog, nullptr);
    const Vec2 logBefore = onScreen(pLog->getPosition());
    const Vec2 bodyBefore = pLog->getPhysicsBody()->getPosition();
    const Vec2 counterBefore = onScreen(forest->pCounter->getPosition());
    int nShakenFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        driver().step();
        const Vec2 offset = forest->getPosition();
        EXPECT_LE(std::abs(offset.x), 30 * s);
        EXPECT_LE(std::abs(offset.y), 10 * s);
        if (offset == Vec2(0, 0)) continue;
        ++nShakenFrames;
        EXPECT_NEAR(onScreen(pLog->getPosition()).x - logBefore.x, offset.x, 1.0f);
        EXPECT_NEAR(onScreen(pLog->getPosition()).y - logBefore.y, offset.y, 1.0f);
        EXPECT_NEAR(pLog->getPhysicsBody()->getPosition().x, bodyBefore.x, 1.0f);
        EXPECT_EQ(onScreen(forest->pCounter->getPosition()), counterBefore + offset);
    }
    // Ten offsets of 0.08 s, then back at the eleventh step.
    EXPECT_NEAR(nShakenFrames, 53, 3);
    EXPECT_EQ(forest->getPosition(), Vec2(0, 0));
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/daragon_roar1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_1/daragon_roar2.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_1/daragon_roar3.mp3"),
              2);

    driver().advance(Forest::kRiseSeconds + 0.05 - 4.6);
    EXPECT_NEAR(forest->pMonster->getPositionY(), hidden.y, 0.5f);
    EXPECT_EQ(forest->pPawLeft->getNumberOfRunningActions(), 0);
    EXPECT_EQ(forest->pPawLeft->getPosition(), Vec2(0.25f * winSize.width, 0.14f * H));
    // The wings beat on a little longer: 1 s and eight beats of 0.62 s.
    driver().advance(6.2 - Forest::kRiseSeconds);
    EXPECT_EQ(forest->pWingRight->getNumberOfRunningActions(), 0);
    EXPECT_NEAR(forest->pWingRight->getRotation(), 0, 1e-3);
}

// The drop: four columns of seven from the left edge above the screen, each log's frame and
// tilt drawn in order, its body as the stage makes it; none at 16 or more logs left.
struct DropCase {
    const char* pName;
    int nLeft;
    size_t nAfter;
};

class ForestDropTest : public ForestBossTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ForestDropTest, DropsTwentyEightLogsOnlyWhileFewerThanSixteenAreLeft) {
    const DropCase& c = GetParam();
    open();
    driver().advance(kSettled);
    ASSERT_EQ(forest->vecLogs.size(), 28u);
    // Logs sent off the side leave at the next timer calls, as flung logs do.
    for (size_t i = static_cast<size_t>(c.nLeft); i < forest->vecLogs.size(); ++i)
        forest->vecLogs[i]->setPosition(3 * winSize.width, 0.5f * winSize.height);
    driver().advance(0.1);
    ASSERT_EQ(forest->vecLogs.size(), static_cast<size_t>(c.nLeft));
    audio().clearCalls();

    const long kDropSeed = 4242;
    srand48(kDropSeed);
    forest->addWoodArray(nullptr);
    ASSERT_EQ(forest->vecLogs.size(), c.nAfter);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/logs_fall_massive.mp3"),
              c.nAfter > static_cast<size_t>(c.nLeft) ? 1 : 0);
    if (c.nAfter == static_cast<size_t>(c.nLeft)) return;

    srand48(kDropSeed);
    const float widths[3] = {200, 230, 180};  // truk1..3 at scale 1
    const float heights[3] = {64, 70, 60};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 7; ++j) {
            const int nFrame = static_cast<int>(lrand48() % 3);
            const bool bPositive = lrand48() % 2 == 1;
            const float fTilt = static_cast<float>(lrand48() % 20);
            const float w = widths[nFrame] * fScaleY, h = heights[nFrame] * fScaleY;
            engine::Sprite* pLog = forest->vecLogs[static_cast<size_t>(c.nLeft + i * 7 + j)].get();
            SCOPED_TRACE("column " + std::to_string(i) + " row " + std::to_string(j));
            EXPECT_FLOAT_EQ(pLog->getContentSize().width, widths[nFrame]);
            EXPECT_FLOAT_EQ(pLog->getRotation(), bPositive ? fTilt : -fTilt);
            EXPECT_NEAR(pLog->getPositionX(), static_cast<float>(i) * w * 1.2f, 1e-3);
            EXPECT_NEAR(pLog->getPositionY(), static_cast<float>(j) * h * 1.3f + winSize.height,
                        1e-3);
            EXPECT_EQ(pLog->getLocalZOrder(), 15);
            engine::PhysicsBody* pBody = pLog->getPhysicsBody();
            ASSERT_NE(pBody, nullptr);
            EXPECT_EQ(pBody->getTag(), 0x80);
            EXPECT_EQ(pBody->getVelocity(), Vec2(0, -900));
            EXPECT_NEAR(pBody->getMass(), 100.5f * w * 0.8f * h + 50000, 1);
            const engine::PhysicsShapeDef& box = pBody->getShape(0)->getDef();
            EXPECT_FLOAT_EQ(box.size.width, w);
            EXPECT_FLOAT_EQ(box.size.height, 0.8f * h);
            EXPECT_FLOAT_EQ(box.material.friction, 0.7f);
            EXPECT_FLOAT_EQ(box.material.restitution, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LogsLeft, ForestDropTest,
                         ::testing::Values(DropCase{"Fifteen", 15, 43}, DropCase{"Sixteen", 16, 16},
                                           DropCase{"None", 0, 28}),
                         [](const auto& row) { return std::string(row.param.pName); });

TEST_F(ForestBossTest, ATapOnALogOverTheDragonGrabsTheLogAndDoesNotHit) {
    open();
    driver().advance(kStanding);
    // Frame by frame until a falling log crosses the dragon.
    engine::Sprite* pLog = nullptr;
    for (int frame = 0; frame < 60 && !pLog; ++frame) {
        driver().step();
        engine::Sprite* pCandidate = logIn(forest->dragonTarget());
        if (pCandidate && logUnder(pCandidate->getPosition())) pLog = pCandidate;
    }
    ASSERT_NE(pLog, nullptr);
    const Vec2 p = pLog->getPosition();
    driver().touchBegin(5, onScreen(p));
    ASSERT_EQ(forest->mapDragNodes.count(5), 1u);
    EXPECT_EQ(forest->mapDragNodes[5].pLog, pLog);
    ASSERT_EQ(physics()->getJointCount(), 1u);
    engine::PhysicsJoint* pJoint = physics()->getJoint(0);
    EXPECT_EQ(pJoint->getBodyB(), pLog->getPhysicsBody());
    EXPECT_FLOAT_EQ(pJoint->getMaxForce(), 5000 * pLog->getPhysicsBody()->getMass());
    EXPECT_EQ(pJoint->getWorldPoint(), p);
    driver().step();
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_FALSE(forest->isReacting());
    driver().touchEnd(5, onScreen(p));
    EXPECT_TRUE(forest->mapDragNodes.empty());
    EXPECT_EQ(physics()->getJointCount(), 0u);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/log_move1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_1/log_move2.mp3"),
              1);
}

TEST_F(ForestBossTest, TwoFingersDragTwoLogsEachByItsOwnAnchor) {
    open();
    // Until the towers of the drop have settled.
    driver().advance(kSettled + 2);
    engine::Sprite* pLeft = restingLogNear(0.2f * winSize.width);
    engine::Sprite* pRight = restingLogNear(0.6f * winSize.width, pLeft);
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    ASSERT_NE(pLeft, pRight);
    const Vec2 a = pLeft->getPosition(), b = pRight->getPosition();
    driver().touchBegin(1, onScreen(a));
    driver().touchBegin(2, onScreen(b));
    ASSERT_EQ(forest->mapDragNodes.size(), 2u);
    EXPECT_EQ(forest->mapDragNodes[1].pLog, pLeft);
    EXPECT_EQ(forest->mapDragNodes[2].pLog, pRight);
    // Both fingers up by 200 points over a second; the left one also 100 to the left.
    const Vec2 byLeft(-100, 200), byRight(0, 200);
    for (int f = 1; f <= 60; ++f) {
        driver().step();
        driver().touchMove(1, onScreen(a + byLeft * (f / 60.0f)));
        driver().touchMove(2, onScreen(b + byRight * (f / 60.0f)));
    }
    driver().advance(0.5);
    EXPECT_LT((pLeft->getPosition() - (a + byLeft)).length(), 40);
    EXPECT_LT((pRight->getPosition() - (b + byRight)).length(), 40);
    EXPECT_EQ(forest->mapDragNodes[1].pAnchor->getPosition(), a + byLeft);
    EXPECT_EQ(physics()->getJointCount(), 2u);

    driver().touchEnd(2, onScreen(b + byRight));
    EXPECT_EQ(forest->mapDragNodes.count(2), 0u);
    EXPECT_EQ(physics()->getJointCount(), 1u);
    driver().advance(1);
    EXPECT_LT(pRight->getPositionY(), b.y + byRight.y - 100) << "let go, it falls";
    EXPECT_LT((pLeft->getPosition() - (a + byLeft)).length(), 40) << "still held";
    driver().touchEnd(1, onScreen(a + byLeft));
    EXPECT_TRUE(forest->mapDragNodes.empty());
    EXPECT_EQ(physics()->getJointCount(), 0u);
}

// A finger that holds a log when the overlay comes up lets it go: behind the overlay the log
// stands still, and after the resume the finger drags nothing until it is lifted.
TEST_F(ForestBossTest, AFingerHoldingALogAcrossThePauseLetsItGo) {
    open();
    driver().advance(kSettled + 2);
    engine::Sprite* pLog = restingLogNear(0.3f * winSize.width);
    ASSERT_NE(pLog, nullptr);
    const Vec2 a = pLog->getPosition();
    driver().touchBegin(1, onScreen(a));
    ASSERT_EQ(forest->mapDragNodes.size(), 1u);
    pauseAndSettle(forest);
    EXPECT_TRUE(forest->mapDragNodes.empty());
    EXPECT_EQ(physics()->getJointCount(), 0u);
    driver().touchMove(1, onScreen(a + Vec2(0, 200)));
    EXPECT_EQ(pLog->getPosition(), a) << "the physics world stands still";
    tapOn(forest->pPlayItem);
    driver().steps(boss_test::kFollowUpFrames);
    audio().clearCalls();
    for (int f = 1; f <= 30; ++f) {
        driver().touchMove(1, onScreen(a + Vec2(0, 200 + 5.0f * f)));
        driver().step();
    }
    driver().touchEnd(1, onScreen(a + Vec2(0, 350)));
    EXPECT_TRUE(forest->mapDragNodes.empty());
    EXPECT_LT(pLog->getPositionY(), a.y + 20) << "not dragged up";
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/log_move1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_1/log_move2.mp3"),
              0)
        << "nothing to let go";
}

// A log flung sideways flies on with the drag's speed and leaves the stage at the first timer
// call after it is more than its width beyond the edge.
struct FlingCase {
    const char* pName;
    float fDirection;  // +1 to the right, -1 to the left
};

class ForestFlingTest : public ForestBossTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(ForestFlingTest, AFlungLogIsRemovedOnceItIsALogWidthOffScreen) {
    const FlingCase& c = GetParam();
    open();
    driver().advance(kSettled);
    engine::Sprite* pLog =
        restingLogNear(c.fDirection > 0 ? 0.7f * winSize.width : 0.15f * winSize.width);
    ASSERT_NE(pLog, nullptr);
    engine::RefPtr<engine::Sprite> keep(pLog);
    const Vec2 from = pLog->getPosition();
    const Vec2 by(c.fDirection * 600, 250);
    dragBy(1, from, by, 20);
    driver().touchEnd(1, onScreen(from + by));
    const float fSpeed = pLog->getPhysicsBody()->getVelocity().x * c.fDirection;
    EXPECT_GT(fSpeed, 500) << "the release keeps the drag's speed";

    const float w = pLog->getBoundingBox().size.width;
    const size_t nBefore = forest->vecLogs.size();
    int nFramesBeyond = -1;
    for (int frame = 0; frame < 300 && pLog->getParent(); ++frame) {
        const float x = pLog->getPositionX();
        const bool bBeyond = x < -w || x > winSize.width + w;
        if (bBeyond && nFramesBeyond < 0) nFramesBeyond = 0;
        driver().step();
        if (nFramesBeyond >= 0) ++nFramesBeyond;
        if (!pLog->getParent()) {
            // Removed only past the edge, and by the timer call that first saw it there.
            const float xNow = pLog->getPositionX();
            EXPECT_TRUE(xNow < -w || xNow > winSize.width + w) << xNow;
        }
    }
    ASSERT_EQ(pLog->getParent(), nullptr);
    ASSERT_GE(nFramesBeyond, 0);
    EXPECT_LE(nFramesBeyond, 4) << "0.05 s between timer calls";
    EXPECT_EQ(pLog->getPhysicsBody()->getWorld(), nullptr);
    EXPECT_LT(forest->vecLogs.size(), nBefore);
    for (auto& log : forest->vecLogs)
        EXPECT_NE(log.get(), pLog);
    EXPECT_EQ(keep->referenceCount(), 1u) << "the stage dropped its reference";
}

INSTANTIATE_TEST_SUITE_P(Sides, ForestFlingTest,
                         ::testing::Values(FlingCase{"Right", 1}, FlingCase{"Left", -1}),
                         [](const auto& row) { return std::string(row.param.pName); });

// A log carried off the side by one finger while another holds it too: both anchors and joints
// go with the log, and the fingers' later moves and ends do nothing.
TEST_F(ForestBossTest, ALogThatLeavesWhileHeldTakesItsAnchorsAndJointsWithIt) {
    open();
    driver().advance(kSettled);
    engine::Sprite* pLog = restingLogNear(0.8f * winSize.width);
    ASSERT_NE(pLog, nullptr);
    // No reference of the test's own: the log is freed when the stage lets it go, as in play.
    auto onStage = [&] {
        for (auto& log : forest->vecLogs)
            if (log.get() == pLog) return true;
        return false;
    };
    const Vec2 from = pLog->getPosition();
    const Vec2 second = from + Vec2(10, 0);
    driver().touchBegin(2, onScreen(second));
    ASSERT_EQ(forest->mapDragNodes.size(), 1u);
    // Both fingers carry it past the edge (the window ends, the touches go on).
    const Vec2 by(winSize.width - from.x + 400, 300);
    driver().touchBegin(1, onScreen(from));
    ASSERT_EQ(forest->mapDragNodes.size(), 2u);
    for (int frame = 1; frame <= 160 && onStage(); ++frame) {
        driver().step();
        const Vec2 step = by * std::min(1.0f, static_cast<float>(frame) / 40);
        driver().touchMove(1, onScreen(from + step));
        driver().touchMove(2, onScreen(second + step));
    }
    ASSERT_FALSE(onStage()) << "the log left the stage";
    EXPECT_TRUE(forest->mapDragNodes.empty());
    EXPECT_EQ(physics()->getJointCount(), 0u);
    for (size_t i = 0; i < physics()->getBodyCount(); ++i)
        EXPECT_NE(physics()->getBody(i)->getType(), engine::PhysicsBodyType::Kinematic);
    audio().clearCalls();
    driver().touchMove(1, onScreen(from));
    driver().touchMove(2, onScreen(from));
    driver().step();
    driver().touchEnd(1, onScreen(from));
    driver().touchEnd(2, onScreen(from));
    driver().step();
    EXPECT_EQ(audio().countCalls("playEffect"), 0) << "no release sound for a log gone";
    EXPECT_EQ(physics()->getJointCount(), 0u);
}

TEST_F(ForestBossTest, ThreeHitsARiseThenAFourthTapSendsTheDragonDownEarly) {
    open();
    driver().advance(kSettled);
    const Vec2 standing = forest->pMonster->getPosition();
    for (int hit = 1; hit <= 3; ++hit) {
        const Vec2 p = openSpotOnDragon();
        tapStage(p);
        ASSERT_EQ(Counter::nScore, hit);
        EXPECT_EQ(forest->nRoundHits, hit);
        EXPECT_EQ(forest->pExplosion->getPosition(), p);
        driver().step();
        EXPECT_TRUE(forest->isReacting());
        EXPECT_FALSE(forest->isScheduled(BossScene::kTimerKey));
        EXPECT_TRUE(forest->pMonster->isFrozen());
        EXPECT_EQ(forest->pPawLeft->getColor(), BossScene::kHurtTint);
        EXPECT_EQ(forest->pWingRight->getColor(), BossScene::kHurtTint);
        // Taps while the reaction runs do nothing.
        driver().advance(0.5);
        tapStage(openSpotOnDragon());
        EXPECT_EQ(Counter::nScore, hit);
        waitOutReaction();
        driver().step();
        EXPECT_FALSE(forest->pMonster->isFrozen());
        EXPECT_EQ(forest->pMonster->getColor(), BossScene::kNoTint);
        EXPECT_TRUE(forest->isScheduled(BossScene::kTimerKey));
        EXPECT_EQ(forest->pMonster->getPosition(), standing) << "still up: frozen while hurt";
    }
    EXPECT_EQ(audio().countCalls("playEffect", "snd/Boss_1/daragon_hurt1.mp3") +
                  audio().countCalls("playEffect", "snd/Boss_1/daragon_hurt2.mp3"),
              3);
    forest->fMonsterElapsed = 2;
    const Vec2 fourth = onScreen(openSpotOnDragon());
    driver().touchBegin(1, fourth);
    EXPECT_EQ(forest->fMonsterElapsed, 0);
    driver().step();
    driver().touchEnd(1, fourth);
    EXPECT_EQ(Counter::nScore, 3) << "the fourth tap is no hit";
    EXPECT_FALSE(forest->isReacting());
    driver().advance(1.55);
    EXPECT_EQ(forest->pMonster->getPosition(), Forest::hiddenPlace());
}

// The whole fight through the driver's touches: taps on the dragon at every rise until the
// tenth hit, the 2.5 s sinking, the map, and the save that opens the ice world.
TEST_F(ForestBossTest, TenHitsBeatTheDragonAndOpenTheIceWorld) {
    open();
    ASSERT_EQ(store().getInteger(StageExits::kProgressKey, 1), 1);
    int frames = 0;
    while (Counter::nScore < 10 && frames++ < 60 * 90) {
        driver().step();
        const float fStandingY = Forest::hiddenPlace().y + winSize.height;
        if (std::abs(forest->pMonster->getPositionY() - fStandingY) > 1 || forest->isReacting())
            continue;
        if (forest->roundIsFull()) continue;  // a fourth tap would send it down
        tapStage(openSpotOnDragon());
    }
    ASSERT_EQ(Counter::nScore, 10);
    EXPECT_TRUE(forest->isDying());
    EXPECT_EQ(audio().countCalls("playEffect", "snd/dragon_death.mp3"), 1);
    EXPECT_FALSE(forest->isTouchEnabled());
    tapStage(openSpotOnDragon());
    EXPECT_EQ(Counter::nScore, 10) << "no tap counts after the tenth hit";
    int nSinking = 0;
    while (!loadingSceneRuns() && nSinking++ < 200)
        driver().step();
    EXPECT_NEAR(nSinking / 60.0, 2.5, 0.05);
    EXPECT_LE(forest->pMonster->getPositionY(), Forest::hiddenPlace().y + 1) << "sunk out of sight";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 2);
    EXPECT_EQ(nPrevStage, 6);
    EXPECT_EQ(nNextStage, 0);
    driver().advance(0.3);
    EXPECT_NE(stageOf<MenuScene>(runningScene()), nullptr);
}

}  // namespace
