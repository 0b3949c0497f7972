// The cloud boss: the sky it builds, the drifting bands and their refills, the flock, the bow
// with its reload, aim and limits, the catch rule, removals, the pause, the death, and a fight
// played to the win through the player's touches.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "game/actors/Counter.h"
#include "game/app/OnScreen.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFrame;
using engine::Sprite;
using engine::Vec2;
using Cloud = LevelThreeMonsterScene;

// Sprite rotations are in degrees and turn clockwise, while std::cos and std::atan2 work in
// radians counted anticlockwise. So the tests negate a rotation before scaling it by kPi / 180: a
// bird flying right with a rotation of 10 heads 10 degrees below the horizontal.
constexpr float kPi = 3.14159274f;

// The tests compare the returned pointer with a sprite's getSpriteFrame(), so a match means the
// sprite shows the very frame object held in the cache, not merely one that looks the same.
engine::SpriteFrame* frameNamed(const std::string& name) {
    return engine::SpriteFrameCache::instance().getSpriteFrameByName(name);
}

// Compares addresses. Where a sprite may already have left its list, the caller holds a RefPtr to
// it; otherwise it could be freed and its address reused by a newer sprite.
bool listedIn(const Cloud::SpriteList& list, const engine::Node* node) {
    for (const engine::RefPtr<Sprite>& p : list)
        if (p.get() == node) return true;
    return false;
}

class CloudBossTest : public boss_test::BossFixture {
  protected:
    Cloud* open() {
        // Seeded before the boss is built, because building it already draws from lrand48 for the
        // first bird's interval and for the bands. Every run then starts from the same sky.
        srand48(1234);
        Cloud* boss = openBoss<Cloud>(3);
        EXPECT_NE(boss, nullptr);
        return boss;
    }
    // No bird of the boss's own comes during the test.
    static void holdBirds(Cloud* boss) {
        boss->bMonsterIntervalSet = true;
        // The interval is in seconds. 100000 outlasts even the longest run here, the 600 s of
        // timer calls in the drift test.
        boss->nMonsterInterval = 100000;
    }
    // A bird of the flock held still where its catch box has its middle at `centre`.
    static Sprite* birdWithCatchBoxAt(Cloud* boss, Vec2 centre, bool bFlyingRight) {
        // createMonster appends to vecBirds, so the new bird is at the back. Webs go the other
        // way: the newest one is at the front of vecWebs.
        boss->createMonster();
        Sprite* pBird = boss->vecBirds.back().get();
        // Ends the crossing that createMonster started; otherwise the next driver step would carry
        // the bird away from the position set below.
        pBird->stopAllActions();
        pBird->setFlippedX(bFlyingRight);
        // The catch box is 100 points wide and starts `ahead` points left of the bird's position,
        // so its middle lies at x - ahead + 50. Solved for x, a bird flying right stands 20 points
        // left of the centre and one flying left stands 70 points right of it.
        const float ahead = bFlyingRight ? 30 : 120;
        pBird->setPosition(centre.x + (ahead - 50) * fScaleY, centre.y);
        return pBird;
    }
    // A flying web held still with its catching point at p.
    static Sprite* flyingWebWithPointAt(Cloud* boss, Vec2 p) {
        boss->createWeb(nullptr);
        Sprite* pWeb = boss->vecWebs.front().get();
        // The tag alone makes the web count as flying. No flight action is started, so it stays
        // where it is put.
        pWeb->setTag(Cloud::kWebFlyingTag);
        const engine::Size box = pWeb->getBoundingBox().size;
        // The catching point lies 0.6 of the bounding box right of and above the web's position.
        // With a box of 100 x 50 and p at (300, 200), the web goes to (240, 170).
        pWeb->setPosition(p.x - 0.6f * box.width, p.y - 0.6f * box.height);
        return pWeb;
    }
    // The inverse of the placing above: it gives the catching point of a web from where the web
    // stands now.
    static Vec2 webPoint(const Sprite* pWeb) {
        const engine::Size box = pWeb->getBoundingBox().size;
        return {pWeb->getPositionX() + 0.6f * box.width, pWeb->getPositionY() + 0.6f * box.height};
    }
    // A drag on the open sky by dy points (positive: upward), in one move.
    void drag(float dy) {
        // An upward drag starts 20 points above the bottom edge and a downward one 20 points below
        // the top, which leaves nearly the whole window height for the move.
        const Vec2 from(0.5f * winSize.width, dy > 0 ? 20.0f : winSize.height - 20);
        driver().touchBegin(7, from);
        // Each touch event gets a frame of its own. These three steps are part of the four frames
        // that the played fight allows between choosing an aim and the web leaving.
        driver().step();
        driver().touchMove(7, {from.x, from.y + dy});
        driver().step();
        driver().touchEnd(7, {from.x, from.y + dy});
        driver().step();
    }
    // The bow turned to `degrees` through drags.
    void turnBowTo(Cloud* boss, float degrees) {
        // The bow turns 0.15 * fScaleY degrees per point, and an upward drag lowers the rotation.
        // From 0 to 25 at a scale of 1 this gives -25 / 0.15, about -167 points, so downward. A
        // target outside -30 to 40 would leave the bow as it was, since the limit refuses the
        // whole move.
        drag((boss->pBow->getRotation() - degrees) / (0.15f * fScaleY));
    }
};

TEST_F(CloudBossTest, BuildsTheSkyTheBowTheFirstWebTheFireButtonAndThreeBands) {
    Cloud* boss = open();
    ASSERT_NE(boss->pBow, nullptr);
    EXPECT_EQ(boss->pMonster, nullptr);
    EXPECT_EQ(boss->pExplosion, nullptr) << "no explosion in the sky";
    EXPECT_EQ(boss->pBow->getLocalZOrder(), 20);
    EXPECT_EQ(boss->pBow->getAnchorPoint(), Vec2(0.1f, 0.1f));
    // Its corner as near the window's as keeps the whole bow inside at every aim.
    const Vec2 corner = boss->pBow->getPosition();
    EXPECT_GE(corner.x, 0);
    EXPECT_GE(corner.y, 0);
    EXPECT_LT(corner.x, 0.1f * winSize.width);
    EXPECT_LT(corner.y, 0.2f * winSize.height);
    EXPECT_EQ(boss->pBow->getSpriteFrame(), frameNamed("bow1.png"));
    ASSERT_EQ(boss->vecWebs.size(), 1u);
    const Sprite* pWeb = boss->vecWebs.front().get();
    EXPECT_EQ(pWeb->getTag(), Cloud::kWebHeldTag);
    // A negative anchor puts the web's lower-left corner a tenth of its size away from its
    // position. Placed at the bow's corner and given the bow's rotation, the web swings around the
    // same point as the bow.
    EXPECT_EQ(pWeb->getAnchorPoint(), Vec2(-0.1f, -0.1f));
    EXPECT_EQ(pWeb->getLocalZOrder(), 20);
    EXPECT_EQ(pWeb->getSpriteFrame(), frameNamed("close-web.png"));

    ASSERT_NE(boss->pFireItem, nullptr);
    EXPECT_TRUE(boss->pFireItem->isEnabled());
    EXPECT_FLOAT_EQ(boss->pFireItem->getScale(), fScaleY);
    EXPECT_FLOAT_EQ(boss->pFireItem->getPositionX(),
                    winSize.width - boss->pFireItem->getBoundingBox().size.width);
    // The larger value wins: in a window 640 high, a button 100 high sits at 64, but one 160 high
    // sits at 80.
    EXPECT_FLOAT_EQ(
        boss->pFireItem->getPositionY(),
        std::max(0.1f * winSize.height, 0.5f * boss->pFireItem->getBoundingBox().size.height));
    EXPECT_EQ(boss->pFireItem->getParent()->getLocalZOrder(), 21);
    EXPECT_NE(boss->pFireItem->getParent(), boss->pPauseMenu);

    int grounds = 0;
    for (engine::Node* child : boss->getChildren()) {
        const auto* s = dynamic_cast<Sprite*>(child);
        // Children that are no sprites, such as the menus, give a null cast and are passed over,
        // as are sprites with another frame.
        if (!s || s->getSpriteFrame() != frameNamed("ground cloud.png")) continue;
        const float w = s->getBoundingBox().size.width;
        // `grounds` is both the count so far and the index of this piece, so the check relies on
        // the pieces being listed from left to right. The step of 1.1 widths leaves a gap of a
        // tenth: with W = 960 and w = 200 they stand at -19.2, 200.8, 420.8 and so on.
        EXPECT_FLOAT_EQ(s->getPositionX(), -0.02f * winSize.width + grounds * w * 1.1f);
        EXPECT_FLOAT_EQ(s->getPositionY(), 0.05f * winSize.height);
        EXPECT_EQ(s->getLocalZOrder(), 10);
        ++grounds;
    }
    EXPECT_EQ(grounds, 6);
    // One createObstacles call adds five sprites. The check is a lower bound because a band may
    // need more than one call to reach past the window's edge.
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_GE(boss->band(kind).size(), 5u) << kind;
    EXPECT_TRUE(boss->vecBirds.empty());
    EXPECT_FALSE(boss->bShooting);
}

TEST_F(CloudBossTest, TheFirstBirdComesAfterTheFirstIntervalAndEveryTwoToThreeSeconds) {
    Cloud* boss = open();
    // Read before any further step, while it still holds the interval drawn when the boss was
    // built.
    const float first = static_cast<float>(boss->nMonsterInterval);
    EXPECT_TRUE(first == 2 || first == 3) << first;
    float t = kFrame;
    // The bound of 4 s lies past the longest interval of 3 s, so a bird that never comes fails the
    // checks below instead of hanging the test.
    while (boss->vecBirds.empty() && t < 4) {
        driver().step();
        t += kFrame;
    }
    EXPECT_NEAR(t, first, 2 * kFrame);
    ASSERT_EQ(boss->vecBirds.size(), 1u);
    const Sprite* pBird = boss->vecBirds.front().get();
    EXPECT_EQ(pBird->getTag(), Cloud::kBirdTag);
    EXPECT_EQ(pBird->getLocalZOrder(), 15);
    EXPECT_EQ(pBird->getOpacity(), 255);
}

// One bird per side, each from its own seed: the tilt draw, then the side draw.
struct BirdCase {
    // Becomes the test's name suffix. GoogleTest needs these to be unique within the suite and
    // made of letters and digits.
    const char* pName;
    bool bFromTheLeft;
};
const BirdCase kBirdCases[] = {{"FromTheLeft", true}, {"FromTheRight", false}};

class CloudBirdTest : public CloudBossTest, public ::testing::WithParamInterface<BirdCase> {};

TEST_P(CloudBirdTest, CrossesOnItsTiltedLineInTenSecondsScreamingAtTwoAndFlapping) {
    Cloud* boss = open();
    holdBirds(boss);
    long seed = 1;
    int tilt = 0;
    // Replays the draws of createMonster to find a seed that gives the wanted side. The tilt is
    // drawn first and runs from -20 to 15 (0 to 35, less 20); an even second draw means from the
    // left. The tilt found on the way is the one the real bird must show.
    for (;; ++seed) {
        srand48(seed);
        tilt = static_cast<int>(lrand48() % 36) - 20;
        if ((lrand48() % 2 == 0) == GetParam().bFromTheLeft) break;
    }
    // The search used up draws of this seed, so it is set again for createMonster to meet the same
    // two values.
    srand48(seed);
    boss->createMonster();
    ASSERT_EQ(boss->vecBirds.size(), 1u);
    // A reference of the test's own keeps the bird alive after the boss removes it, so that its
    // parent can still be read at the end.
    const engine::RefPtr<Sprite> pBird = boss->vecBirds.front();
    const float w = pBird->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(pBird->getRotation(), static_cast<float>(tilt));
    EXPECT_EQ(pBird->isFlippedX(), GetParam().bFromTheLeft);
    const Vec2 start = pBird->getPosition();
    EXPECT_FLOAT_EQ(start.x, GetParam().bFromTheLeft ? -w : winSize.width + w);
    EXPECT_FLOAT_EQ(start.y, 0.5f * winSize.height);
    EXPECT_EQ(pBird->getSpriteFrame(), frameNamed("cloud-dragon01.png"));

    audio().clearCalls();
    // The driver runs whole frames, so the number it ran is summed up and the expected distance is
    // worked out from that, not from the seconds asked for.
    int frames = driver().advance(1.9);
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
    EXPECT_NE(pBird->getSpriteFrame(), frameNamed("cloud-dragon01.png")) << "it flaps";
    frames += driver().advance(0.2);
    EXPECT_EQ(audio().countCalls("playEffect"), 1) << "the scream at 2 s";

    frames += driver().advance(2.9);  // about half the way
    // With a tilt of 10, a bird from the left heads at -10 degrees (right and down) and one from
    // the right at 170 degrees (left and up).
    const float heading =
        static_cast<float>(GetParam().bFromTheLeft ? -tilt : 180 - tilt) * kPi / 180;
    // The crossing covers two window widths in 10 s, so after these 5 s the bird has flown one
    // width along its tilted line.
    const float way = 2 * winSize.width * static_cast<float>(frames) * kFrame / 10;
    const Vec2 moved = pBird->getPosition() - start;
    EXPECT_NEAR(moved.x, way * std::cos(heading), 1);
    EXPECT_NEAR(moved.y, way * std::sin(heading), 1);
    EXPECT_TRUE(GetParam().bFromTheLeft ? moved.x > 0 : moved.x < 0);

    // Brings the total to 10.1 s, just past the end of the crossing.
    driver().advance(5.1);
    EXPECT_TRUE(boss->vecBirds.empty()) << "removed at the end of its crossing";
    EXPECT_EQ(pBird->getParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sides, CloudBirdTest, ::testing::ValuesIn(kBirdCases),
                         [](const ::testing::TestParamInfo<BirdCase>& c) {
                             return std::string(c.param.pName);
                         });

// Each band's five new sprites replay the draws in the order frame, flip, height, gap and (rocks
// only) depth.
class CloudBandTest : public CloudBossTest, public ::testing::WithParamInterface<int> {};

// Replays the generator against the sprites made. An extra draw in createObstacles, or two draws
// swapped, shifts the values that follow, so a change there has to be repeated in this loop.
TEST_P(CloudBandTest, NewSpritesTakeTheirDrawsInTheirOrder) {
    const int kind = GetParam();
    Cloud* boss = open();
    Cloud::SpriteList& band = boss->band(kind);
    // Clearing the list drops its references only; the sprites would remain children of the boss.
    // An empty band also makes the next sprite the first one, which starts at the edge and draws
    // no gap.
    for (const engine::RefPtr<Sprite>& p : band)
        p->removeFromParent(true);
    band.clear();

    srand48(77);
    boss->createObstacles(kind);
    boss->createObstacles(kind);  // the second five follow the first
    ASSERT_EQ(band.size(), 10u);

    const float W = winSize.width, H = winSize.height, s = fScaleY;
    // Both tables are indexed by kind: high clouds, low clouds, air rocks.
    const float baseY[] = {0.6f, 0.1f, 0.5f};
    const float scale[] = {0.7f * s, s, s};
    srand48(77);
    for (size_t i = 0; i < band.size(); ++i) {
        const Sprite* p = band[i].get();
        std::string frame;
        if (kind == Cloud::kAirRocks)
            frame = lrand48() % 2 == 0 ? "air_rock.png" : "air_rock2.png";
        else
            frame = "cloud" + std::to_string(1 + lrand48() % 4) + ".png";
        const bool flipped = lrand48() % 2 == 1;
        // Five possible heights, 0.05 H apart: high clouds lie between 0.6 H and 0.8 H.
        const float y = (baseY[kind] + 0.05f * static_cast<float>(lrand48() % 5)) * H;
        float x = kind == Cloud::kLowClouds ? W : 0;
        // The gap is measured in widths of the previous sprite, not of the new one. Rocks stand 2
        // to 4 widths apart: after a rock 100 wide at 300, a draw of 7 gives 2 + 1 = 3 widths, so
        // 600. Clouds stand 0.8 to 2 widths apart and may overlap. Low clouds are strung out to
        // the left because they drift to the right.
        if (i > 0) {
            const Sprite* last = band[i - 1].get();
            const float lw = last->getBoundingBox().size.width;
            x = kind == Cloud::kAirRocks
                    ? last->getPositionX() + lw * static_cast<float>(2 + lrand48() % 3)
                : kind == Cloud::kHighClouds
                    ? last->getPositionX() + lw * static_cast<float>(2 + lrand48() % 4) * 0.4f
                    : last->getPositionX() - lw * static_cast<float>(2 + lrand48() % 4) * 0.4f;
        }
        int z = kind == Cloud::kHighClouds ? 1 : 3;
        // Rocks lie either in front of the high clouds (2) or behind them (0). The draw belongs
        // inside this branch: clouds have a fixed depth and must not use up a value.
        if (kind == Cloud::kAirRocks) z = lrand48() % 2 == 1 ? 2 : 0;

        EXPECT_EQ(p->getSpriteFrame(), frameNamed(frame)) << i;
        EXPECT_EQ(p->isFlippedX(), flipped) << i;
        EXPECT_FLOAT_EQ(p->getPositionY(), y) << i;
        EXPECT_NEAR(p->getPositionX(), x, 0.01) << i;
        EXPECT_EQ(p->getLocalZOrder(), z) << i;
        EXPECT_FLOAT_EQ(p->getScale(), scale[kind]) << i;
        EXPECT_EQ(p->getParent(), boss) << i;
    }
}

TEST_P(CloudBandTest, DriftsAFixedDistancePerTimerCallAndNeverRunsEmpty) {
    const int kind = GetParam();
    // Points per call, not per second, at the design height. At 60 calls a second, high clouds
    // move 48 points a second to the left.
    const float perCall[] = {-0.8f, 0.8f, -1.2f};
    Cloud* boss = open();
    holdBirds(boss);
    Cloud::SpriteList& band = boss->band(kind);
    const engine::RefPtr<Sprite> first = band.front();
    const float x0 = first->getPositionX();
    boss->MonsterTimer(0.5f);  // a long call moves no further than a short one
    EXPECT_NEAR(first->getPositionX() - x0, perCall[kind] * fScaleY, 1e-3);

    // Ten minutes of calls at the frame rate: the band always reaches past the edge it comes
    // from, what drifted off is gone, and the band does not grow without end.
    const float W = winSize.width;
    size_t most = 0;
    // 36000 calls move even the slower bands 28800 design points, so each band has to be refilled
    // many times over.
    for (int call = 0; call < 10 * 60 * 60; ++call) {
        boss->MonsterTimer(kFrame);
        ASSERT_FALSE(band.empty()) << call;
        // New sprites join at the end furthest from where the band is drifting, so the last one
        // tells how much is still to come. Once it is inside the window, a hole would follow it.
        const float lastX = band.back()->getPositionX();
        if (kind == Cloud::kLowClouds)
            ASSERT_LE(lastX, 0) << call;
        else
            ASSERT_GE(lastX, W) << call;
        // A sprite may go up to its own width beyond the edge it drifts towards. The check follows
        // each call directly, so the call that takes a sprite past that limit must also remove it.
        for (const engine::RefPtr<Sprite>& p : band) {
            const float w = p->getBoundingBox().size.width;
            ASSERT_TRUE(kind == Cloud::kLowClouds ? p->getPositionX() <= W + w
                                                  : p->getPositionX() >= -w)
                << call;
            ASSERT_EQ(p->getParent(), boss);
        }
        most = std::max(most, band.size());
    }
    EXPECT_LT(most, 40u);
    EXPECT_EQ(first->getParent(), nullptr) << "the first sprite drifted off long ago";
}

// The names stand in the order of the band kinds, because the parameter is used as their index.
std::string bandName(const ::testing::TestParamInfo<int>& band) {
    constexpr const char* kNames[] = {"HighClouds", "LowClouds", "AirRocks"};
    return kNames[band.param];
}

INSTANTIATE_TEST_SUITE_P(Bands, CloudBandTest, ::testing::Range(0, 3), bandName);

// The boss timer keeps its rate across a pause, so the bands drift after it as before it.
TEST_F(CloudBossTest, AfterAPauseTheBandsDriftAsFastAsBefore) {
    Cloud* boss = open();
    holdBirds(boss);
    auto driftOverOneSecond = [&] {
        // Takes whichever rock leads the band at the time of the call, since the one measured
        // before the pause may have gone by the second measurement.
        const engine::RefPtr<Sprite> rock = boss->vecAirRocks.front();
        const float x = rock->getPositionX();
        driver().steps(60);
        return x - rock->getPositionX();
    };
    // One second is 60 calls, 72 points at a scale of 1. The tolerance is a little more than one
    // call's 1.2 points, so one call more or less passes, while a timer running at twice the rate
    // would give 144 and fail.
    EXPECT_NEAR(driftOverOneSecond(), 60 * 1.2f * fScaleY, 1.3f * fScaleY);
    pauseAndSettle(boss);
    tapOn(boss->pPlayItem);
    driver().steps(boss_test::kFollowUpFrames);
    holdBirds(boss);
    EXPECT_NEAR(driftOverOneSecond(), 60 * 1.2f * fScaleY, 1.3f * fScaleY);
}

TEST_F(CloudBossTest, FireWithinTheReloadDoesNothingAndAfterItShootsWhileTheFirstWebStillFlies) {
    Cloud* boss = open();
    holdBirds(boss);
    const engine::RefPtr<Sprite> first = boss->vecWebs.front();
    audio().clearCalls();
    tapOn(boss->pFireItem);
    EXPECT_TRUE(boss->bShooting);
    EXPECT_EQ(first->getTag(), Cloud::kWebFlyingTag);
    EXPECT_EQ(audio().countCalls("playEffect"), 1) << "the shot";
    driver().advance(0.05);
    EXPECT_NE(boss->pBow->getSpriteFrame(), frameNamed("bow1.png")) << "the bow draws";

    // About 0.15 s after the shot the bow is still reloading, so this tap must neither sound nor
    // load a web. By about 0.35 s the reload is over.
    driver().advance(0.1);
    tapOn(boss->pFireItem);
    EXPECT_EQ(audio().countCalls("playEffect"), 1) << "still reloading";
    EXPECT_EQ(boss->vecWebs.size(), 1u);

    driver().advance(0.2);
    EXPECT_FALSE(boss->bShooting);
    ASSERT_EQ(boss->vecWebs.size(), 2u);
    // The newly loaded web goes to the front of the list and the flying one moves behind it.
    const engine::RefPtr<Sprite> second = boss->vecWebs.front();
    EXPECT_NE(second, first.get());
    // So the held tag cannot be used to find the loaded web: it marks the first web of the fight
    // and webs that have caught a bird. The loaded web is the front one while bShooting is false.
    EXPECT_EQ(second->getTag(), -1) << "a later web keeps the default tag until shot";
    EXPECT_EQ(boss->pBow->getSpriteFrame(), frameNamed("bow1.png")) << "back to its frame";

    tapOn(boss->pFireItem);
    EXPECT_EQ(second->getTag(), Cloud::kWebFlyingTag);
    EXPECT_EQ(audio().countCalls("playEffect"), 2);
    EXPECT_TRUE(listedIn(boss->vecWebs, first.get())) << "the first web still flies";
    EXPECT_EQ(first->getTag(), Cloud::kWebFlyingTag);

    driver().advance(0.5);  // the first web's 0.8 s are over
    EXPECT_FALSE(listedIn(boss->vecWebs, first.get()));
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_TRUE(listedIn(boss->vecWebs, second.get()));
}

// The web flies 1.5 screen widths in 0.8 s at 50 degrees minus the bow's turn.
class CloudAimTest : public CloudBossTest, public ::testing::WithParamInterface<float> {};

TEST_P(CloudAimTest, TheWebFliesAtFiftyDegreesLessTheBowsTurn) {
    Cloud* boss = open();
    holdBirds(boss);
    turnBowTo(boss, GetParam());
    ASSERT_NEAR(boss->pBow->getRotation(), GetParam(), 0.01);
    // At every aim the whole bow is in the window.
    EXPECT_TRUE(OnScreen::inView(boss->pBow->getBoundingBox()));
    const engine::RefPtr<Sprite> web = boss->vecWebs.front();
    EXPECT_NEAR(web->getRotation(), GetParam(), 0.01) << "the loaded web turns with the bow";
    const Vec2 from = web->getPosition();
    EXPECT_EQ(from, boss->pBow->getPosition()) << "loaded at the bow's corner";
    tapOn(boss->pFireItem);
    // Half of the 0.8 s flight, so half of its 1.5 widths. The tolerance of 0.03 widths is about
    // one frame of flight (1.5 / 48).
    driver().advance(0.4);
    const Vec2 p = web->getPosition() - from;
    // A turn of -30 shoots steeply at 80 degrees, a turn of 40 almost flat at 10.
    const float a = (50 - boss->pBow->getRotation()) * kPi / 180;
    const float travelled = std::hypot(p.x, p.y);
    EXPECT_NEAR(std::atan2(p.y, p.x), a, 0.01);
    EXPECT_NEAR(travelled, 0.75f * winSize.width, 0.03f * winSize.width);
    // Half a second after the shot the reload has ended, so the front web is now the next one.
    driver().advance(0.1);
    EXPECT_NEAR(boss->vecWebs.front()->getRotation(), boss->pBow->getRotation(), 0.01)
        << "the next web is loaded at the bow's turn";
}

INSTANTIATE_TEST_SUITE_P(Turns, CloudAimTest, ::testing::Values(-30.0f, 0.0f, 25.0f, 40.0f),
                         [](const ::testing::TestParamInfo<float>& turn) {
                             // A minus sign is not allowed in a test name, so 30 is added: the
                             // cases are named Turn0, Turn30, Turn55 and Turn70.
                             return "Turn" + std::to_string(static_cast<int>(turn.param) + 30);
                         });

TEST_F(CloudBossTest, ADragDuringTheReloadTurnsTheFlyingWebsPictureButNotItsPath) {
    Cloud* boss = open();
    holdBirds(boss);
    const engine::RefPtr<Sprite> web = boss->vecWebs.front();
    tapOn(boss->pFireItem);
    const Vec2 after1 = web->getPosition();
    // Down by 100 points: 15 degrees clockwise at the design height.
    const Vec2 from(0.5f * winSize.width, 0.6f * winSize.height);
    // Sent before the reload ends, while the fired web is still at the front of the list. That is
    // why its picture turns together with the bow.
    driver().touchBegin(7, from);
    driver().touchMove(7, {from.x, from.y - 100});
    driver().step();
    EXPECT_NEAR(boss->pBow->getRotation(), 15 * fScaleY, 0.01);
    EXPECT_NEAR(web->getRotation(), 15 * fScaleY, 0.01);
    driver().touchEnd(7, {from.x, from.y - 100});
    driver().advance(0.1);
    const Vec2 p = web->getPosition();
    EXPECT_GT(p.x, after1.x);
    EXPECT_NEAR(std::atan2(p.y, p.x), 50 * kPi / 180, 0.01) << "the path of a straight bow";
}

// The results follow from 0.15 degrees a point: 190 points up turn the bow by 28.5, which is
// allowed. From -25, 40 points up would reach -31, so the bow stays at -25 and does not stop at
// -30.
struct LimitCase {
    const char* pName;
    float fFrom;   // the bow's turn before the drag
    float fUp;     // the drag, in points upward at the design height
    float fAfter;  // the bow's turn after it
};
// Up turns anticlockwise (aims higher): a drag that would pass -30 or 40 turns nothing at all.
const LimitCase kLimitCases[] = {
    {"UpWithin", 0, 100, -15},          {"DownWithin", 0, -100, 15},
    {"UpPastTheTop", -25, 40, -25},     {"DownPastTheBottom", 35, -40, 35},
    {"UpToTheTopLimit", 0, 190, -28.5}, {"DownToTheBottomLimit", 0, -260, 39},
};

class CloudBowLimitTest : public CloudBossTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CloudBowLimitTest, TheBowTurnsOnlyWithinMinusThirtyToForty) {
    const LimitCase& c = GetParam();
    Cloud* boss = open();
    holdBirds(boss);
    // The bow and its web are set together because a drag moves both by the same amount; setting
    // one alone would leave them apart afterwards.
    boss->pBow->setRotation(c.fFrom);
    boss->vecWebs.front()->setRotation(c.fFrom);
    drag(c.fUp * fScaleY);
    EXPECT_NEAR(boss->pBow->getRotation(), c.fAfter, 0.01);
    EXPECT_NEAR(boss->vecWebs.front()->getRotation(), c.fAfter, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Drags, CloudBowLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& c) {
                             return std::string(c.param.pName);
                         });

// The offsets lie half a point inside or outside the edges, so that rounding cannot decide a case.
struct CatchCase {
    const char* pName;
    bool bFlyingRight;
    Vec2 offset;  // the web's point from the catch box's lower-left corner, in design points
    bool bCaught;
};
// The box is 100 x 80 and starts 120 points left of a bird flying left, 30 of one flying right.
const CatchCase kCatchCases[] = {
    {"LeftInside", false, {50, 40}, true},
    {"LeftNearCorner", false, {0.5f, 0.5f}, true},
    {"LeftFarCorner", false, {99.5f, 79.5f}, true},
    {"LeftJustBeforeTheBox", false, {-0.5f, 40}, false},
    {"LeftJustPastTheBox", false, {100.5f, 40}, false},
    {"LeftAbove", false, {50, 80.5f}, false},
    {"RightInside", true, {50, 40}, true},
    {"RightFarCorner", true, {99.5f, 0.5f}, true},
    {"RightJustBeforeTheBox", true, {-0.5f, 40}, false},
    {"RightBelow", true, {50, -0.5f}, false},
};

class CloudCatchTest : public CloudBossTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(CloudCatchTest, AWebCatchesABirdWhoseBoxHoldsItsPoint) {
    const CatchCase& c = GetParam();
    Cloud* boss = open();
    holdBirds(boss);
    const float s = fScaleY;
    const Vec2 centre(0.5f * winSize.width, 0.5f * winSize.height);
    const engine::RefPtr<Sprite> bird = birdWithCatchBoxAt(boss, centre, c.bFlyingRight);
    // Half the box's 100 x 80 back from its middle. With the centre at (480, 320) and a scale of 1
    // the corner is (430, 280), and an offset of {-0.5, 40} puts the web's point at (429.5, 320),
    // just outside.
    const Vec2 corner(centre.x - 50 * s, centre.y - 40 * s);
    const engine::RefPtr<Sprite> web =
        flyingWebWithPointAt(boss, {corner.x + c.offset.x * s, corner.y + c.offset.y * s});
    audio().clearCalls();
    // The timer is called directly, without a driver step, so no action moves anything between the
    // placing and the catch check.
    boss->MonsterTimer(kFrame);

    EXPECT_EQ(Counter::nScore, c.bCaught ? 1 : 0);
    // An opacity of 254 looks no different on screen but marks the bird as caught; the played
    // fight reads the same mark to pass over falling birds.
    EXPECT_EQ(bird->getOpacity(), c.bCaught ? 254 : 255);
    EXPECT_EQ(web->getTag(), c.bCaught ? Cloud::kWebHeldTag : Cloud::kWebFlyingTag);
    EXPECT_EQ(audio().countCalls("playEffect"), c.bCaught ? 1 : 0) << "the bird's cry";
    if (!c.bCaught) return;
    EXPECT_EQ(bird->getSpriteFrame(), frameNamed("cloud-dragon-hit.png"));
    EXPECT_EQ(web->getSpriteFrame(), frameNamed("web.png"));
    const Vec2 birdAt = bird->getPosition(), webAt = web->getPosition();
    // Bird and web fall straight down together, half the window's height in 1.5 s. After 1.6 s
    // more both must have left their lists and the scene.
    driver().advance(1.5);
    EXPECT_NEAR(bird->getPositionY(), birdAt.y - 0.5f * winSize.height, 8);
    EXPECT_NEAR(web->getPositionY(), webAt.y - 0.5f * winSize.height, 8);
    EXPECT_FLOAT_EQ(bird->getPositionX(), birdAt.x);
    EXPECT_EQ(bird->getSpriteFrame(), frameNamed("cloud-dragon-hit.png")) << "no more flapping";
    driver().advance(1.6);
    EXPECT_FALSE(listedIn(boss->vecBirds, bird.get()));
    EXPECT_FALSE(listedIn(boss->vecWebs, web.get()));
    EXPECT_EQ(bird->getParent(), nullptr);
    EXPECT_EQ(web->getParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Points, CloudCatchTest, ::testing::ValuesIn(kCatchCases),
                         [](const ::testing::TestParamInfo<CatchCase>& c) {
                             return std::string(c.param.pName);
                         });

TEST_F(CloudBossTest, ACaughtBirdCannotBeCaughtAgainButOneWebCatchesTwoFreeBirds) {
    Cloud* boss = open();
    holdBirds(boss);
    const Vec2 centre(0.4f * winSize.width, 0.6f * winSize.height);
    const engine::RefPtr<Sprite> a = birdWithCatchBoxAt(boss, centre, false);
    // The birds face opposite ways, so they stand 90 design points apart while their catch boxes
    // coincide. One web point lies in both.
    const engine::RefPtr<Sprite> b = birdWithCatchBoxAt(boss, centre, true);
    const engine::RefPtr<Sprite> web = flyingWebWithPointAt(boss, centre);
    boss->MonsterTimer(kFrame);
    // The web takes the held tag with its first catch, yet the second bird still counts, so that
    // change must not end the search within the same timer call.
    EXPECT_EQ(Counter::nScore, 2) << "both birds count";
    EXPECT_EQ(a->getOpacity(), 254);
    EXPECT_EQ(b->getOpacity(), 254);

    // A second web where the falling birds now are catches neither.
    const engine::RefPtr<Sprite> late = flyingWebWithPointAt(boss, {centre.x, a->getPositionY()});
    boss->MonsterTimer(kFrame);
    EXPECT_EQ(Counter::nScore, 2);
    EXPECT_EQ(late->getTag(), Cloud::kWebFlyingTag);
}

TEST_F(CloudBossTest, ASecondRemovalOfANodeNoLongerListedIsHarmless) {
    Cloud* boss = open();
    holdBirds(boss);
    boss->createMonster();
    boss->createMonster();
    boss->createWeb(nullptr);
    const engine::RefPtr<Sprite> bird = boss->vecBirds.front();
    // New webs go to the front, so the back one is the web the boss was opened with.
    const engine::RefPtr<Sprite> web = boss->vecWebs.back();
    // The second round passes sprites that are in no list any more. A removal that erased without
    // checking that it had found its sprite would take the remaining bird or web here, or go past
    // the end of the list.
    for (int time = 0; time < 2; ++time) {
        boss->removeSprite(bird.get());
        boss->removeSprite(web.get());
        EXPECT_EQ(boss->vecBirds.size(), 1u) << "the other bird stays listed, removal " << time;
        EXPECT_EQ(boss->vecWebs.size(), 1u) << "the other web stays listed, removal " << time;
        EXPECT_NE(boss->vecBirds.front(), bird.get());
        EXPECT_NE(boss->vecWebs.front(), web.get());
        EXPECT_EQ(bird->getParent(), nullptr);
        EXPECT_EQ(web->getParent(), nullptr);
    }
    EXPECT_EQ(boss->vecBirds.front()->getParent(), boss);
    EXPECT_EQ(boss->vecWebs.front()->getParent(), boss);
}

TEST_F(CloudBossTest, PauseDisablesTheFireButtonAndHoldsTheBirdsAndTheWebs) {
    Cloud* boss = open();
    holdBirds(boss);
    boss->createMonster();
    const engine::RefPtr<Sprite> bird = boss->vecBirds.front();
    const engine::RefPtr<Sprite> web = boss->vecWebs.front();
    tapOn(boss->pFireItem);
    tapOn(boss->pPauseItem);
    EXPECT_FALSE(boss->pFireItem->isEnabled());
    EXPECT_TRUE(boss->bPaused);
    const Vec2 birdAt = bird->getPosition(), webAt = web->getPosition();
    driver().steps(6);
    EXPECT_EQ(bird->getPosition(), birdAt) << "the bird holds still";
    EXPECT_EQ(web->getPosition(), webAt) << "the web holds still";
    driver().steps(boss_test::kPopInFrames);
    const float rotation = boss->pBow->getRotation();
    // In a running fight, 60 points down would turn the straight bow by 9 degrees, well inside the
    // limits. So an unchanged rotation comes from the pause and not from the limit.
    drag(-60);
    EXPECT_EQ(boss->pBow->getRotation(), rotation) << "no aiming while paused";

    tapOn(boss->pPlayItem);
    driver().steps(boss_test::kFollowUpFrames);
    EXPECT_FALSE(boss->bPaused);
    EXPECT_TRUE(boss->pFireItem->isEnabled());
    // Read again after the resume, because the bird and the web may already have moved during the
    // frames waited above.
    const Vec2 resumedAt = bird->getPosition(), webResumedAt = web->getPosition();
    driver().steps(3);
    EXPECT_NE(bird->getPosition(), resumedAt) << "the bird flies on";
    EXPECT_GT(web->getPositionX(), webResumedAt.x) << "the web flies on";
}

TEST_F(CloudBossTest, TheTenthCatchStopsTheFightAndAfterThreeAndAHalfSecondsOpensTheMap) {
    Cloud* boss = open();
    holdBirds(boss);
    store().setInteger(StageExits::kProgressKey, 3);
    // Leaves the score one short, so the first of the two birds below brings the tenth catch.
    while (Counter::nScore < 9)
        boss->pCounter->increaseScore();
    const Vec2 centre(0.5f * winSize.width, 0.5f * winSize.height);
    birdWithCatchBoxAt(boss, centre, false);
    birdWithCatchBoxAt(boss, centre, true);
    flyingWebWithPointAt(boss, centre);
    boss->MonsterTimer(kFrame);
    // Two birds share the web's point, but the score stops at 10: once the fight is won, the rest
    // of that timer call must not count another catch.
    EXPECT_EQ(Counter::nScore, 10) << "a bird caught in the same call after the tenth";
    EXPECT_TRUE(boss->isDying());
    EXPECT_FALSE(boss->isScheduled(BossScene::kTimerKey));
    EXPECT_FALSE(boss->pFireItem->isEnabled());
    EXPECT_FALSE(boss->isTouchEnabled());
    EXPECT_FALSE(boss->pPauseItem->isEnabled());

    // 3.4 s and then 0.15 s more bracket the wait of 3.5 s. The progress must still read 3 here,
    // as it is saved when the stage leaves and not at the catch.
    const int frames = driver().advance(3.4);
    EXPECT_FALSE(loadingSceneRuns()) << frames;
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 3);
    driver().advance(0.15);
    EXPECT_TRUE(loadingSceneRuns());
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 4);
}

// The fight played as a player plays it: the bow dragged towards the next free bird in the sky,
// the fire button tapped, until the tenth catch; then the save and the map.
TEST_F(CloudBossTest, APlayedFightIsWonAndOpensTheDarkSunWorld) {
    store().setInteger(StageExits::kProgressKey, 3);
    Cloud* boss = open();
    // Seeded again after the opening, so the birds of the fight do not depend on how many draws it
    // took to build the sky.
    srand48(99);
    const float W = winSize.width, s = fScaleY;
    // Points per second, taken from the flights tested above: 1.5 widths in 0.8 s for a web and
    // two widths in 10 s for a bird. If either flight changes, the aim here has to follow.
    const float webSpeed = 1.5f * W / 0.8f, birdSpeed = 2 * W / 10;
    int shots = 0;
    for (int frame = 0; frame < 60 * 120 && !boss->isDying(); ++frame) {
        driver().step();
        // During the reload the front web is the one already flying, so there is nothing to aim.
        if (boss->bShooting) continue;
        // The turn that sends the loaded web to the first free bird it can reach in the sky.
        float turn = 0;
        bool found = false;
        for (const engine::RefPtr<Sprite>& bird : boss->vecBirds) {
            if (bird->getOpacity() == 254) continue;
            const bool right = bird->isFlippedX();
            const float heading =
                (right ? -bird->getRotation() : 180 - bird->getRotation()) * kPi / 180;
            const Vec2 v(birdSpeed * std::cos(heading), birdSpeed * std::sin(heading));
            // The middle of the catch box: 20 design points right of a bird flying right, 70 left
            // of one flying left.
            const Vec2 box(bird->getPositionX() - (right ? 30 : 120) * s + 50 * s,
                           bird->getPositionY());
            const Vec2 from = webPoint(boss->vecWebs.front().get());
            // The aim and the tap take four frames before the web leaves.
            float t = 0;
            // The flight time depends on the meeting point and the meeting point on the flight
            // time, so both are improved in turn. A web is over nine times as fast as a bird, so
            // each round shrinks the error to about a ninth or less, and five rounds are plenty.
            for (int i = 0; i < 5; ++i) {
                const Vec2 at = box + v * (t + 4 * kFrame);
                t = std::hypot(at.x - from.x, at.y - from.y) / webSpeed;
            }
            const Vec2 at = box + v * (t + 4 * kFrame);
            if (at.x < 0.1f * W || at.x > 0.9f * W) continue;
            // Turns the flight rule round: a web leaves at 50 degrees less the bow's turn, so a
            // target at 45 degrees needs a turn of 5.
            turn = 50 - std::atan2(at.y - from.y, at.x - from.x) * 180 / kPi;
            // Stays one degree inside the bow's limits. A drag past them would turn nothing, and
            // the shot would go out at the old aim.
            if (turn < -29 || turn > 39) continue;
            found = true;
            break;
        }
        if (!found) continue;
        turnBowTo(boss, turn);
        tapOn(boss->pFireItem);
        ++shots;
    }
    ASSERT_TRUE(boss->isDying()) << Counter::nScore << " catches in " << shots << " shots";
    EXPECT_EQ(Counter::nScore, 10);
    int frames = 0;
    // The bound of 300 frames, 5 s, ends the wait if the stage never leaves; the time check below
    // then fails.
    while (!loadingSceneRuns() && frames++ < 5 * 60)
        driver().step();
    EXPECT_NEAR(frames / 60.0, 3.5, 0.05) << "the stage waits before it leaves";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 4) << "the dark sun is open";
    EXPECT_TRUE(bShowLevelAnim);
    EXPECT_EQ(nIconNum, 3);
    driver().advance(0.3);
    EXPECT_NE(stageOf<MenuScene>(runningScene()), nullptr);
}

}  // namespace
