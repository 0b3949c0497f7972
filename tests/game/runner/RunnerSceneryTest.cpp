// World scenery: picture pairs that tile without a gap, prop lists refilled beyond the right edge
// and emptied on the left, the props' pictures, heights, mirrors and layers, the sky's cycles,
// and a sprite count that stays flat over ten minutes of running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using engine::Sprite;
using runner_test::RunnerFixture;
using runner_test::SpeedProfile;
using ListId = RunnerWorld::ListId;

// The bounding box includes the sprite's scale, so this is the width on the stage and not that of
// the picture file.
float widthOf(const engine::Node* n) {
    return n->getBoundingBox().size.width;
}

// These tests run in worlds 1 to 5. The long ones drive the stage tick by tick with a set or
// varying speed and check every picture pair or prop list after each tick, so a gap that shows for
// one frame only is caught as well.
class SceneryWorldTest : public RunnerFixture, public ::testing::WithParamInterface<int> {};

TEST_P(SceneryWorldTest, PicturePairsNeverOpenAGapOverTenThousandFrames) {
    RunnerScene* stage = openStage(GetParam());
    const float W = winSize.width;
    // The speed changes from frame to frame, so the pairs are tested under more than steady
    // running.
    SpeedProfile speed;
    for (int frame = 0; frame < 10000; ++frame) {
        stage->fScrollSpeed = speed.next(fScaleY);
        ticks(stage, 1);
        for (const RunnerScene::PicturePair& pair : stage->vecPairs) {
            const Sprite* left = pair.pFirst;
            const Sprite* right = pair.pSecond;
            // Only the local pointers are swapped. The copies leapfrog each other, so either one
            // can be on the left.
            if (left->getPositionX() > right->getPositionX()) std::swap(left, right);
            // A picture 1400 points wide with spacing 1 has its copies 1399 apart. The dunes with
            // spacing 1.1 would be 1539 apart, which leaves a gap of up to 140 that may show at
            // the left edge.
            const float w = widthOf(left);
            // The copies keep their spacing (a one-point overlap, the dark sun's dunes 1.1
            // widths; moving both by the same distance drifts them by rounding only), and
            // together they reach across the whole screen.
            ASSERT_NEAR(right->getPositionX() - left->getPositionX(), w * pair.pRow->fSpacing - 1,
                        0.5f)
                << pair.pRow->pPicture << " frame " << frame;
            // Only the gap between the copies may show at the left edge (none for the pairs
            // that overlap by a point).
            ASSERT_LE(left->getPositionX(), std::max(0.0f, w * (pair.pRow->fSpacing - 1)))
                << pair.pRow->pPicture << " frame " << frame;
            // The right copy has to reach the right edge of the screen, or the background would
            // end too early.
            ASSERT_GE(right->getPositionX() + widthOf(right), W)
                << pair.pRow->pPicture << " frame " << frame;
        }
    }
}

TEST_P(SceneryWorldTest, PicturePairsScrollingForwardsFollowTheForwardRuleTickForTick) {
    RunnerScene* stage = openStage(GetParam());
    // The forward rule on its own: both copies move left; a copy whose right edge has left the
    // screen goes on after the other one (the first copy is tested first).
    struct Copies {
        float fFirst, fSecond;
    };
    // The starting positions come from the stage itself. From then on the rule is worked out here,
    // separately from the stage's own code.
    std::vector<Copies> expected;
    for (const RunnerScene::PicturePair& pair : stage->vecPairs)
        expected.push_back({pair.pFirst->getPositionX(), pair.pSecond->getPositionX()});
    int nDiffering = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        // The normal speed with a jump's 5 now and then: never backwards.
        stage->fScrollSpeed = (frame % 700 < 60 ? 5 : 4) * fScaleY;
        ticks(stage, 1);
        for (size_t i = 0; i < stage->vecPairs.size(); ++i) {
            const RunnerScene::PicturePair& pair = stage->vecPairs[i];
            const float w = widthOf(pair.pFirst);
            const float fSpacing = pair.pRow->fSpacing;
            Copies& e = expected[i];
            // Both copies move before either is tested, so a copy that goes round is placed by the
            // other one's new position.
            e.fFirst -= pair.pRow->fFactor * stage->fScrollSpeed;
            e.fSecond -= pair.pRow->fFactor * stage->fScrollSpeed;
            // With width 1400, spacing 1 and a step of 4, copies at -1398 and 1 move to -1402 and
            // -3. The first is now wholly off the screen and goes to -3 + 1399 = 1396.
            if (e.fFirst + w < 0) e.fFirst = e.fSecond + w * fSpacing - 1;
            if (e.fSecond + w < 0) e.fSecond = e.fFirst + w * fSpacing - 1;
            // A hundredth of a point allows for float rounding but not for a one-point error in
            // the overlap.
            const bool bSame = std::fabs(pair.pFirst->getPositionX() - e.fFirst) < 1e-2f &&
                               std::fabs(pair.pSecond->getPositionX() - e.fSecond) < 1e-2f;
            // Every differing tick is counted, but only the first is reported in detail, so one
            // early slip does not flood the log.
            if (!bSame && nDiffering++ == 0)
                ADD_FAILURE() << pair.pRow->pPicture << " frame " << frame << ": copies at "
                              << pair.pFirst->getPositionX() << ", " << pair.pSecond->getPositionX()
                              << " instead of " << e.fFirst << ", " << e.fSecond;
            // Carry on from where the stage put them, to count every tick that differs.
            e = {pair.pFirst->getPositionX(), pair.pSecond->getPositionX()};
        }
    }
    EXPECT_EQ(nDiffering, 0) << "ticks that left the forward rule";
}

TEST_P(SceneryWorldTest, EveryListKeepsItsNewestPropBeyondTheRightEdgeAndDropsWhatLeft) {
    RunnerScene* stage = openStage(GetParam());
    const float W = winSize.width;
    // Whether each list has been filled past the right edge yet. Once set, the flag stays set and
    // the stricter check applies.
    std::vector<bool> reached(stage->vecSceneryLists.size(), false);
    // Holding the first prop of each list keeps it readable after the stage has dropped it.
    std::vector<engine::RefPtr<Sprite>> oldest;
    for (const RunnerScene::SceneryList& list : stage->vecSceneryLists)
        oldest.push_back(list.vecSprites.front().get());
    SpeedProfile speed;
    for (int frame = 0; frame < 6000; ++frame) {
        stage->fScrollSpeed = speed.next(fScaleY);
        ticks(stage, 1);
        for (size_t i = 0; i < stage->vecSceneryLists.size(); ++i) {
            const RunnerScene::SceneryList& list = stage->vecSceneryLists[i];
            ASSERT_FALSE(list.vecSprites.empty());
            const float newest = list.vecSprites.back()->getPositionX();
            // A refill starts from the left edge, so the first batches take a few frames.
            if (reached[i]) {
                // The newest prop must start at or beyond the right edge, so the player never sees
                // one appear.
                ASSERT_GE(newest, W) << "list " << i << " frame " << frame;
            } else {
                // Filling the screen for the first time may take at most 20 frames.
                ASSERT_LT(frame, 20) << "list " << i;
                reached[i] = newest >= W;
            }
            for (const auto& s : list.vecSprites) {
                // A prop's position is its left edge, so at minus its width it has just left the
                // screen and must be gone by the end of the tick.
                ASSERT_GE(s->getPositionX(), -widthOf(s.get()));
                ASSERT_EQ(s->getParent(), list.pLayer);
            }
        }
    }
    driver().step();  // the frame's autorelease drain
    for (size_t i = 0; i < oldest.size(); ++i) {
        EXPECT_EQ(oldest[i]->getParent(), nullptr) << "list " << i;
        // The test's own reference is the only one left, so the stage, its layer and its actions
        // have all released the prop.
        EXPECT_EQ(oldest[i]->referenceCount(), 1u) << "list " << i;
    }
}

TEST_P(SceneryWorldTest, TheSpriteCountStaysFlatOverTenMinutesOfRunning) {
    // Without his hero the stage keeps running: left alone he would stop at the first block.
    RunnerScene* stage = openStage(GetParam(), true, false);
    std::vector<int> counts;
    for (int minute = 1; minute <= 10; ++minute) {
        // This is a minute of simulated time, run through the driver's own frames instead of
        // single stage ticks.
        driver().advance(60);
        counts.push_back(runner_test::countNodes(stage));
    }
    // The highest count may be half as large again as the lowest: with a low of 200, up to 300
    // passes. Props that were never released would pile up over ten samples and go past that.
    const int low = *std::min_element(counts.begin(), counts.end());
    const int high = *std::max_element(counts.begin(), counts.end());
    // Props come in random batches, so the count wobbles; what scrolls off is released.
    EXPECT_LE(high, low * 3 / 2) << "after minute 1: " << counts.front()
                                 << ", after minute 10: " << counts.back();
}

TEST_P(SceneryWorldTest, PropsStandOnTheirLayerFromTheirBottomLeftCornerAtTheFactorysScale) {
    RunnerScene* stage = openStage(GetParam());
    for (const RunnerScene::SceneryList& list : stage->vecSceneryLists) {
        // The layer is found from the table row's layer number, so a list attached to the wrong
        // layer fails here.
        EXPECT_EQ(list.pLayer, stage->layerAt(list.pRow->nLayerZ));
        for (const auto& s : list.vecSprites) {
            EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0, 0));
            // Both axes use the vertical scale, so props keep their proportions on windows of
            // another shape.
            EXPECT_FLOAT_EQ(s->getScaleX(), fScaleY);
            EXPECT_FLOAT_EQ(s->getScaleY(), fScaleY);
        }
        // A refill into an empty list starts at the left edge.
        EXPECT_EQ(list.vecSprites.front()->getPositionX(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, SceneryWorldTest, ::testing::Range(1, 6), runner_test::worldName);

// Each list's pictures with the heights they may stand at (fractions of the height).
struct PropCase {
    int nWorld;
    ListId id;
    // Each picture comes with the complete set of heights it may have. A height outside the set
    // fails, but a listed height that is never drawn does not.
    std::vector<std::pair<const char*, std::vector<float>>> pictures;
    // Whether at least one prop of the list must turn up mirrored. When false, none may.
    bool bMirrors;
    // The local orders that have to turn up in the list, no more and no fewer.
    std::vector<int> zOrders;
};

// The base is the first of the steps: a base of 0.04 with -0.01 per step and 3 steps gives 0.04,
// 0.03 and 0.02.
std::vector<float> heights(float base, float perStep, int steps) {
    std::vector<float> out;
    for (int k = 0; k < steps; ++k)
        out.push_back(base + perStep * static_cast<float>(k));
    return out;
}

// One entry for each prop list tested. World 3 has five, among them the only rock and cloud lists
// and the only one with several z orders.
const PropCase kPropCases[] = {
    {1,
     ListId::FarTrees,
     {{"tree hole.png", heights(0.04f, -0.01f, 3)},
      {"tree bulb effect.png", heights(0.04f, -0.01f, 3)}},
     true,
     {0}},
    {1,
     ListId::NearTrees,
     {{"small tree.png", heights(0.05f, -0.01f, 3)},
      {"tree face.png", {0}},
      {"mushroom.png", {0}},
      {"tree orange.png", {0}}},
     true,
     {0}},
    {2,
     ListId::FarTrees,
     {{"ice1.png", heights(0.09f, -0.015f, 3)},
      {"ice4.png", heights(0.09f, -0.015f, 3)},
      {"ice5.png", heights(0.09f, -0.015f, 3)},
      {"ice6.png", heights(0.09f, -0.015f, 3)}},
     true,
     {0}},
    {2,
     ListId::NearTrees,
     {{"ice2.png", heights(0, -0.02f, 3)},
      {"ice3.png", heights(-0.15f, -0.02f, 3)},
      {"statue.png", {0}}},
     true,
     {0}},
    {3,
     ListId::FarRocks,
     {{"air_rock.png", heights(0.4f, 0.05f, 5)}, {"air_rock2.png", heights(0.4f, 0.05f, 5)}},
     true,
     {0}},
    {3, ListId::NearRocks, {{"ground cloud.png", {-0.06f}}}, false, {0}},
    {3,
     ListId::FarTrees,
     {{"cloud1.png", heights(0.28f, 0.08f, 5)}, {"cloud2.png", heights(0.28f, 0.08f, 5)}},
     true,
     {0}},
    {3,
     ListId::NearTrees,
     {{"rock1.png", heights(0.04f, -0.02f, 3)},
      {"rock2.png", heights(0.04f, -0.02f, 3)},
      {"rock3.png", heights(0.04f, -0.02f, 3)},
      {"rock4.png", heights(0.04f, -0.02f, 3)}},
     true,
     {0}},
    {3,
     ListId::Clouds,
     {{"cloud3.png", heights(0.25f, -0.03f, 3)}, {"cloud4.png", heights(0.25f, -0.03f, 3)}},
     true,
     {-1, 0, 1}},
    {4,
     ListId::FarTrees,
     {{"rock2.png", heights(0, -0.02f, 3)},
      {"rock1.png", heights(0, -0.02f, 3)},
      {"city_rock.png", heights(0, -0.02f, 3)}},
     true,
     {0}},
    {4,
     ListId::NearTrees,
     {{"rock3 (2).png", heights(0.12f, -0.015f, 3)}, {"rock4 (2).png", heights(0.12f, -0.015f, 3)}},
     true,
     {0}},
    {5,
     ListId::FarTrees,
     {{"sea-rock1.png", heights(0.3f, -0.03f, 3)},
      {"sea-rock2.png", heights(0.3f, -0.03f, 3)},
      {"sea-rock3.png", heights(0.3f, -0.03f, 3)}},
     true,
     {0}},
    {5,
     ListId::NearTrees,
     {{"high-wave1.png", heights(0.28f, -0.03f, 3)},
      {"high-wave2.png", heights(0.28f, -0.03f, 3)},
      {"high-wave3.png", heights(0.28f, -0.03f, 3)}},
     false,
     {0}},
};

class PropListTest : public RunnerFixture, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropListTest, RefillsDrawTheirPicturesHeightsMirrorsAndZOrders) {
    const PropCase& c = GetParam();
    RunnerScene* stage = openStage(c.nWorld);
    RunnerScene::SceneryList* list = stage->sceneryList(c.id);
    // Stops here if the world has no such list, since everything below goes through the pointer.
    ASSERT_NE(list, nullptr);
    const engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    std::set<std::string> seenPictures;
    std::set<int> seenZ;
    bool mirrored = false, plain = false, statueMirrored = false;
    // Refills of their own from the left edge, unmoved by any frame.
    for (const auto& sprite : list->vecSprites)
        sprite->removeFromParent();
    // With the list empty the next refill starts again at the left edge, and no prop from the
    // stage's opening mixes with those counted below.
    list->vecSprites.clear();
    // Everything about a prop is drawn at random. Eighty refills make it very unlikely that a
    // picture, a mirrored copy or a z order is missing.
    for (int call = 0; call < 80; ++call) {
        switch (c.id) {
            // The flag of createTrees and createRocks picks the list: false fills the far one,
            // true the near one.
            case ListId::FarTrees:
                stage->createTrees(false);
                break;
            case ListId::NearTrees:
                stage->createTrees(true);
                break;
            case ListId::FarRocks:
                stage->createRocks(false);
                break;
            case ListId::NearRocks:
                stage->createRocks(true);
                break;
            case ListId::Clouds:
                stage->createCloud();
                break;
        }
    }
    for (size_t i = 0; i < list->vecSprites.size(); ++i) {
        const Sprite* s = list->vecSprites[i].get();
        bool known = false;
        for (const auto& [name, ys] : c.pictures) {
            // Pictures are recognised by their cached frame, since a sprite does not carry its
            // file name.
            if (s->getSpriteFrame() != frames.findSpriteFrame(name)) continue;
            known = true;
            seenPictures.insert(name);
            // Dividing by the window's height gives the fraction used in the table.
            const float fy = s->getPositionY() / winSize.height;
            EXPECT_TRUE(std::any_of(ys.begin(), ys.end(),
                                    [fy](float y) { return std::abs(y - fy) < 1e-4f; }))
                << name << " at " << fy;
            // The statue is never mirrored, although the other pictures of its list may be.
            if (std::string(name) == "statue.png" && s->isFlippedX()) statueMirrored = true;
        }
        // A picture that the table does not list for this world fails here.
        EXPECT_TRUE(known) << "sprite " << i;
        (s->isFlippedX() ? mirrored : plain) = true;
        seenZ.insert(s->getLocalZOrder());
        // Each prop starts where the one before it ends, by the row's step.
        if (i > 0) {
            const Sprite* before = list->vecSprites[i - 1].get();
            // The step is measured in widths of the prop before: if that one is 200 wide and the
            // next starts 140 further on, the step is 0.7. The check also runs across the seams
            // between refills, since each refill goes on from the last prop.
            const float step = (s->getPositionX() - before->getPositionX()) / widthOf(before);
            // The limits only span the smallest and largest step of all lists, 0.7 and 5. The
            // exact steps of some lists are checked in PropStepsFollowTheTable.
            EXPECT_GT(step, 0.69f);
            EXPECT_LT(step, 5.01f);
        }
    }
    EXPECT_EQ(seenPictures.size(), c.pictures.size());
    EXPECT_EQ(mirrored, c.bMirrors);
    EXPECT_TRUE(plain);
    EXPECT_FALSE(statueMirrored);
    // The sets must be equal, so an unexpected order fails just as a missing one does.
    EXPECT_EQ(seenZ, std::set<int>(c.zOrders.begin(), c.zOrders.end()));
}

std::string propCaseName(const ::testing::TestParamInfo<PropCase>& param) {
    // The names are picked by the numeric value of ListId, so their order has to match the enum's.
    const char* lists[] = {"FarRocks", "FarTrees", "NearTrees", "Clouds", "NearRocks"};
    return std::string(runner_test::kWorldNames[param.param.nWorld]) +
           lists[static_cast<int>(param.param.id)];
}

INSTANTIATE_TEST_SUITE_P(Lists, PropListTest, ::testing::ValuesIn(kPropCases), propCaseName);

class SceneryDetailTest : public RunnerFixture {};

TEST_F(SceneryDetailTest, PropStepsFollowTheTable) {
    struct Case {
        int nWorld;
        ListId id;
        // The complete set of steps that the list may use, in widths of the prop before.
        std::set<float> steps;
    };
    const Case cases[] = {
        {1, ListId::FarTrees, {0.7f}},       {2, ListId::FarTrees, {1}},
        {3, ListId::FarRocks, {2, 3, 4, 5}}, {3, ListId::Clouds, {1.5f}},
        {4, ListId::FarTrees, {1.3f}},       {5, ListId::FarTrees, {1.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nWorld);
        RunnerScene* stage = openStage(c.nWorld);
        RunnerScene::SceneryList* list = stage->sceneryList(c.id);
        // Far rocks draw from four steps, so enough props are needed for each of them to come up.
        for (int i = 0; i < 30; ++i)
            c.id == ListId::FarRocks ? stage->createRocks(false)
            : c.id == ListId::Clouds ? stage->createCloud()
                                     : stage->createTrees(false);
        std::set<float> seen;
        for (size_t i = 1; i < list->vecSprites.size(); ++i) {
            const Sprite* a = list->vecSprites[i - 1].get();
            const Sprite* b = list->vecSprites[i].get();
            // Rounding to hundredths removes the float error of the positions, so that 1.2999
            // becomes 1.3 and can be compared exactly with the set.
            seen.insert(std::round((b->getPositionX() - a->getPositionX()) / widthOf(a) * 100) /
                        100);
        }
        // A step outside the set fails, and so does one that never came up.
        EXPECT_EQ(seen, c.steps);
        restartDriver(windowSize_);
    }
}

TEST_F(SceneryDetailTest, TheSeasHighWavesBobAndComeBack) {
    RunnerScene* stage = openStage(5);
    Sprite* wave = stage->sceneryList(ListId::NearTrees)->vecSprites.front().get();
    const float y = wave->getPositionY();
    // Just before two seconds the wave is close to its lowest point, 0.05 of the height down. On a
    // window 768 points high that is about 38 points.
    driver().advance(1.9);
    EXPECT_NEAR(wave->getPositionY(), y - 0.05f * winSize.height, 0.5f);
    // That makes 4 seconds in all, one full bob, after which the wave must be back at its own
    // height and not have drifted.
    driver().advance(2.1);
    EXPECT_NEAR(wave->getPositionY(), y, 0.5f);
}

TEST_F(SceneryDetailTest, SunAndMoonTakeTurnsCrossingTheSkyEveryMinute) {
    RunnerScene* stage = openStage(1, true);
    const float W = winSize.width, H = winSize.height;
    // The order in the list matters: the moon is at 0, the sun at 2, and the piece at 1 lies on
    // the stage itself and not in the sky layer.
    Sprite* moon = stage->vecSkyPieces[0];
    Sprite* sun = stage->vecSkyPieces[2];
    EXPECT_EQ(moon->getParent(), stage->pSkyLayer);
    EXPECT_EQ(stage->vecSkyPieces[1]->getParent(), stage);
    EXPECT_EQ(stage->vecSkyPieces[1]->getLocalZOrder(), 149);
    const engine::Vec2 moonStart(-0.2f * W, 0.5f * H), sunStart(-0.25f * W, 0.5f * H);
    driver().advance(15);  // the moon is half across, at the top of its climb
    // A crossing covers 1.4 widths in 30 seconds, so after 15 the moon has done 0.7 and stands at
    // mid screen: -0.2 + 0.7 = 0.5 of the width.
    EXPECT_NEAR(moon->getPositionX(), moonStart.x + 0.7f * W, 3);
    EXPECT_NEAR(moon->getPositionY(), moonStart.y + 0.4f * H, 3);
    // The sun has to wait at its start for the whole of the moon's crossing, hence the much
    // tighter tolerance.
    EXPECT_NEAR(sun->getPositionX(), sunStart.x, 1e-3);
    driver().advance(30);  // now the sun
    // At 45 seconds the moon's half minute is over and it is back at its start, off the left edge.
    EXPECT_NEAR(moon->getPositionX(), moonStart.x, 1e-3);
    EXPECT_NEAR(sun->getPositionX(), sunStart.x + 0.7f * W, 3);
    EXPECT_NEAR(sun->getPositionY(), sunStart.y + 0.4f * H, 3);
    driver().advance(15);  // a whole minute: both are back where they started
    // A new round may just have begun at this moment, so a few points of movement are allowed.
    EXPECT_NEAR(moon->getPositionX(), moonStart.x, 3);
    EXPECT_NEAR(sun->getPositionY(), sunStart.y, 3);
}

TEST_F(SceneryDetailTest, TheDarkSunsDunesAreMirroredAndSpacedByATenthOfTheirWidth) {
    RunnerScene* stage = openStage(4);
    // The dunes are the first of this world's pairs and the ground strip is the last, so the
    // checks depend on the order of the pairs.
    const RunnerScene::PicturePair& dunes = stage->vecPairs.front();
    EXPECT_FALSE(dunes.pFirst->isFlippedX());
    EXPECT_TRUE(dunes.pSecond->isFlippedX());
    // The second copy starts 1.1 widths to the right less the usual point. Two copies 1400 wide
    // would start 1539 points apart.
    EXPECT_NEAR(dunes.pSecond->getPositionX(), 1.1f * widthOf(dunes.pFirst) - 1, 1e-3);
    EXPECT_NEAR(dunes.pFirst->getPositionY(), 0.45f * winSize.height, 1e-3);
    // The ground strip lies 120 points (scaled) above the ground picture's foot.
    const RunnerScene::PicturePair& strip = stage->vecPairs.back();
    EXPECT_EQ(strip.pFirst->getParent(), stage->pFrontLayer);
    // Order 1 draws the strip over the blocks, which are at 0, and under the hazards at 99 and the
    // hero at 100.
    EXPECT_EQ(strip.pFirst->getLocalZOrder(), 1);
    // On a window 768 points high at scale 1, the foot at -23.04 plus 120 puts the strip at 96.96.
    EXPECT_NEAR(strip.pFirst->getPositionY(), -0.03f * winSize.height + 120 * fScaleY, 1e-3);
}

}  // namespace
