// The ground under the hero: the base level, a block's top (edges included, the older block
// first), and the lightning clouds that carry him in the cloud world and, blue ones only, at sea.
#include <gtest/gtest.h>

#include "game/actors/Tovan.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using engine::Sprite;
using engine::Vec2;
using runner_test::RunnerFixture;

// The tests run once for each world from 1 to 5. Each one opens a stage, puts blocks or hazards at
// chosen places and asks for the ground height without running a tick, so nothing moves between
// the setup and the check. Heights are asked for through feetOver, which turns a wanted test point
// into the feet position that produces it.
class GroundHeightTest : public RunnerFixture, public ::testing::WithParamInterface<int> {
  protected:
    // The feet that put the test point (20 points, scaled, below them) at p.
    static Vec2 feetOver(Vec2 p) { return {p.x, p.y + 20 * fScaleY}; }

    // One block of the world's first row, alone on the stage.
    Sprite* loneBlock(RunnerScene* stage) {
        // The blocks leave both their layer and the list, so the two stay in step. The front
        // entry, the oldest block, is the one that survives.
        while (stage->vecBlocks.size() > 1) {
            stage->vecBlocks.back()->removeFromParent();
            stage->vecBlocks.pop_back();
        }
        return stage->vecBlocks.front().get();
    }
};

TEST_P(GroundHeightTest, OnPlainGroundTheHeightIsExactlyTheBaseLevel) {
    RunnerScene* stage = openStage(GetParam());
    EXPECT_EQ(stage->getCurrentHeight(), Tovan::initY());
    EXPECT_EQ(stage->heightUnder({0.25f * winSize.width, 100 * fScaleY}), 100 * fScaleY);
}

TEST_P(GroundHeightTest, TheHeroAsksForTheGroundUnderHisOwnFeet) {
    RunnerScene* stage = openStage(GetParam(), false, true);
    ASSERT_NE(stage->pTovan, nullptr);
    EXPECT_EQ(stage->pTovan->getParent(), stage->pFrontLayer);
    EXPECT_EQ(stage->pTovan->getLocalZOrder(), 100);
    EXPECT_EQ(stage->getCurrentHeight(), Tovan::initY());
    Sprite* block = loneBlock(stage);
    // The block's position is its top left corner. It starts 10 points left of the hero, so his
    // test point lies within its width.
    block->setPosition(Tovan::initX() - 10, 200 * fScaleY);
    // Feet at 150 put the test point at 130, under the block's top at 200. The ground is then 160,
    // or 180 in world 4, where the drop is 20 instead of 40.
    stage->pTovan->setPositionY(150 * fScaleY);
    const float drop = GetParam() == 4 ? 20 * fScaleY : 40 * fScaleY;
    EXPECT_FLOAT_EQ(stage->getCurrentHeight(), 200 * fScaleY - drop);
    stage->pTovan->setPositionY(250 * fScaleY);  // the test point is above the block
    EXPECT_EQ(stage->getCurrentHeight(), Tovan::initY());
}

TEST_P(GroundHeightTest, OnABlockTheGroundIsBelowItsTopAndItsEdgesCount) {
    // At this height the scale is not 1, so an offset of 20 or 40 points used without its scaling
    // would show.
    restartDriver({1280, 720});
    RunnerScene* stage = openStage(GetParam());
    const float s = fScaleY;
    const float drop = GetParam() == 4 ? 20 * s : 40 * s;
    Sprite* block = loneBlock(stage);
    block->setPosition(0.25f * winSize.width - 30, 300 * s);
    const engine::Rect box = block->getBoundingBox();
    const float top = block->getPositionY();
    const Vec2 inside[] = {{box.midX(), box.midY()}, {box.minX(), box.midY()},
                           {box.maxX(), box.midY()}, {box.midX(), box.maxY()},
                           {box.midX(), box.minY()}, {box.minX(), box.maxY()}};
    for (Vec2 p : inside)
        EXPECT_FLOAT_EQ(stage->heightUnder(feetOver(p)), top - drop) << p.x << "," << p.y;
    // A hundredth of a point beyond any edge is enough to fall back to the base level.
    const Vec2 outside[] = {{box.minX() - 0.01f, box.midY()},
                            {box.maxX() + 0.01f, box.midY()},
                            {box.midX(), box.maxY() + 0.01f},
                            {box.midX(), box.minY() - 0.01f}};
    for (Vec2 p : outside)
        EXPECT_EQ(stage->heightUnder(feetOver(p)), Tovan::initY()) << p.x << "," << p.y;
}

TEST_P(GroundHeightTest, WhereTwoBlocksOverlapTheOlderOneDecides) {
    RunnerScene* stage = openStage(GetParam());
    const float s = fScaleY;
    Sprite* older = loneBlock(stage);
    stage->createObstacles();
    Sprite* newer = stage->vecBlocks.back().get();
    // The test point (320, 250) lies inside both blocks, whose tops are at 300 and 290.
    older->setPosition(300, 300 * s);
    newer->setPosition(310, 290 * s);
    const float drop = GetParam() == 4 ? 20 * s : 40 * s;
    EXPECT_FLOAT_EQ(stage->heightUnder(feetOver({320, 250 * s})), 300 * s - drop);
    // Only the order in the list changes here, not the positions. The answer moves from 300 to 290
    // less the drop, so the first match in the list decides, not the higher top.
    std::swap(stage->vecBlocks.front(), stage->vecBlocks.back());
    EXPECT_FLOAT_EQ(stage->heightUnder(feetOver({320, 250 * s})), 290 * s - drop);
}

TEST_P(GroundHeightTest, OnlyTheCloudWorldsLightningAndTheSeasBlueCloudsCarryTheHero) {
    RunnerScene* stage = openStage(GetParam());
    const float s = fScaleY;
    while (stage->vecBlocks.size() > 0) {
        stage->vecBlocks.back()->removeFromParent();
        stage->vecBlocks.pop_back();
    }
    // Hazards of every kind the world has, each placed at the same spot in turn.
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        stage->createNewObs();
        Sprite* h = stage->vecHazards.back().get();
        // Geysers and the like are made with a centred anchor. The top left anchor gives every
        // kind the same reference point, so one set of test points fits them all.
        h->setAnchorPoint({0, 1});
        h->setPosition(400, 400 * s);
        // Tags are read before any tick, so in world 5 they still tell the kinds apart: 1 is the
        // blue cloud, 0 the geyser.
        const bool carries = GetParam() == 3 || (GetParam() == 5 && h->getTag() == 1);
        const float w = h->getBoundingBox().size.width;
        // The band is as wide as the sprite and reaches 100 scaled points down from its top. Two
        // opposite corners and the middle are tried, so the edges count as inside.
        const Vec2 band[] = {{400, 400 * s}, {400 + w, 300 * s}, {400 + w / 2, 350 * s}};
        for (Vec2 p : band)
            EXPECT_FLOAT_EQ(stage->heightUnder(feetOver(p)),
                            carries ? 400 * s - 40 * s : Tovan::initY())
                << "tag " << h->getTag();
        // Above the cloud's top, more than 100 points below it, or beside it: nothing.
        const Vec2 off[] = {{420, 400 * s + 0.5f}, {420, 300 * s - 0.5f}, {399, 350 * s}};
        for (Vec2 p : off)
            EXPECT_EQ(stage->heightUnder(feetOver(p)), Tovan::initY());
        // The hazard goes before the next one is made, otherwise it would still carry the hero at
        // the same spot.
        h->removeFromParent();
        stage->vecHazards.pop_back();
        ++checked;
    }
    EXPECT_EQ(checked, 40);
}

TEST_P(GroundHeightTest, ABlockUnderTheHeroWinsOverACloud) {
    RunnerScene* stage = openStage(GetParam());
    const float s = fScaleY;
    Sprite* block = loneBlock(stage);
    block->setPosition(380, 380 * s);
    stage->createNewObs();
    Sprite* h = stage->vecHazards.back().get();
    h->setAnchorPoint({0, 1});
    // The cloud's top is higher than the block's, 400 against 380. In world 3 the cloud alone
    // would give 360, so the expected 340 can only come from the block.
    h->setPosition(380, 400 * s);
    const float drop = GetParam() == 4 ? 20 * s : 40 * s;
    EXPECT_FLOAT_EQ(stage->heightUnder(feetOver({400, 350 * s})), 380 * s - drop);
}

// The upper end of Range is left out, so this covers worlds 1 to 5.
INSTANTIATE_TEST_SUITE_P(Worlds, GroundHeightTest, ::testing::Range(1, 6), runner_test::worldName);

}  // namespace
