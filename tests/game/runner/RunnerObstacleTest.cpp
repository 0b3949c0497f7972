// Blocks and hazards: the rows of blocks, their spacing by distance run, hazard placement and
// fallback, waking up once, the sea's kinds and marks, and leaving on the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using engine::Sprite;
using runner_test::kFrame;
using runner_test::RunnerFixture;

// The blocks of one createObstacles() call, split by row.
struct Rows {
    // These are borrowed pointers in the order of the stage's list. They must not be used after
    // the stage has dropped the blocks.
    std::vector<Sprite*> lower, upper;
};

// A block's position is its top edge, and the lower row's tops stand at 300 scaled points. Any
// other height counts as the upper row, which the caller then checks against 450.
Rows splitRows(const RunnerScene::SpriteList& blocks) {
    Rows rows;
    for (const auto& b : blocks)
        (std::abs(b->getPositionY() - 300 * fScaleY) < 1e-3f ? rows.lower : rows.upper)
            .push_back(b.get());
    return rows;
}

// The table is indexed by the world's number. Worlds start at 1, so entry 0 is an empty filler,
// and world 2 names its single picture twice.
const char* const kBlockFrames[][2] = {{},
                                       {"block1.png", "block2.png"},
                                       {"block.png", "block.png"},
                                       {"block cloud1.png", "block cloud2.png"},
                                       {"block_darksun1.png", "block_darksun2.png"},
                                       {"block1.png", "block2.png"}};

// Runs in every world from 1 to 5. Tests that need exact positions call the stage's create methods
// directly, and those about timing or scrolling set fScrollSpeed and run single ticks.
class ObstacleWorldTest : public RunnerFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ObstacleWorldTest, RowsOfBlocksStartATenthOfTheWidthBeyondTheRightEdge) {
    RunnerScene* stage = openStage(GetParam());
    const float W = winSize.width, s = fScaleY;
    std::map<size_t, int> lowerCounts;
    for (int call = 0; call < 300; ++call) {
        // The first pass checks the blocks the stage was opened with, so the opening row has to
        // follow the same rules as later ones.
        if (call > 0) {
            clearBlocks(stage);
            stage->createObstacles();
        }
        const Rows rows = splitRows(stage->vecBlocks);
        ASSERT_FALSE(rows.lower.empty());
        // The key packs both counts into one number: 5 single blocks give 50, and 7 blocks with 4
        // above give 74. The four double shapes are 41, 52, 63 and 74, none of which collides with
        // the single rows' 10 to 50.
        ++lowerCounts[rows.lower.size() * 10 + rows.upper.size()];
        if (rows.upper.empty()) {
            EXPECT_LE(rows.lower.size(), 5u);
        } else {
            EXPECT_GE(rows.lower.size(), 4u);
            EXPECT_LE(rows.lower.size(), 7u);
            // The upper row is three blocks shorter than the lower one, so a double row needs at
            // least 4 blocks below to have one above.
            EXPECT_EQ(rows.upper.size(), rows.lower.size() - 3);
        }
        for (size_t i = 0; i < rows.lower.size(); ++i) {
            Sprite* b = rows.lower[i];
            EXPECT_EQ(b->getAnchorPoint(), engine::Vec2(0, 1));
            EXPECT_EQ(b->getParent(), stage->pFrontLayer);
            EXPECT_EQ(b->getLocalZOrder(), 0);
            // Blocks follow each other at 0.97 of their width, so neighbours overlap a little and
            // no slit shows between them.
            EXPECT_NEAR(b->getPositionX(), 1.1f * W + i * b->getBoundingBox().size.width * 0.97f,
                        1e-3);
        }
        // The upper row stands over the inner lower blocks, from the third one on.
        for (size_t j = 0; j < rows.upper.size(); ++j) {
            Sprite* b = rows.upper[j];
            // The top of the upper row is 150 scaled points above that of the lower row.
            EXPECT_NEAR(b->getPositionY(), 450 * s, 1e-3);
            EXPECT_NEAR(b->getPositionX(),
                        1.14f * W + (j + 2) * b->getBoundingBox().size.width * 0.97f, 1e-3);
        }
        const engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
        for (const auto& b : stage->vecBlocks) {
            // Frames are compared by identity with the ones in the cache, so the names in the
            // table must be loaded for the world being tested.
            const engine::SpriteFrame* f = b->getSpriteFrame();
            EXPECT_TRUE(f == frames.findSpriteFrame(kBlockFrames[GetParam()][0]) ||
                        f == frames.findSpriteFrame(kBlockFrames[GetParam()][1]));
        }
    }
    // Every shape comes up: single rows of 1..5, double rows of 4..7 with 1..4 above.
    EXPECT_EQ(lowerCounts.size(), 9u);
}

TEST_P(ObstacleWorldTest, TheNextBlocksAndTheFirstHazardFollowAfterTheUnscaledStartDistances) {
    restartDriver({1363, 384});  // fScaleY 0.5: a scaled start would come 5 and 7.5 points late
    RunnerScene* stage = openStage(GetParam());
    const float s = fScaleY;
    const size_t firstRow = stage->vecBlocks.size();
    int blockTick = 0, hazardTick = 0;
    int32_t blockGap = 0, hazardGap = 0;
    // The limit on ticks ends the loop even if a row or a hazard never comes. The tick numbers
    // then stay 0 and the checks below fail.
    for (int t = 1; t <= 20000 && (!blockTick || !hazardTick); ++t) {
        // The speed is set again before every tick, so the distance run per tick stays the same
        // throughout.
        stage->fScrollSpeed = 4 * s;
        ticks(stage, 1);
        // The gap used is the one drawn for this interval; the next is drawn a tick later.
        if (!blockTick && stage->vecBlocks.size() > firstRow) {
            blockTick = t;
            blockGap = stage->nBlockGap;
        }
        if (!hazardTick && !stage->vecHazards.empty()) {
            hazardTick = t;
            hazardGap = stage->nHazardGap;
        }
    }
    const float perTick = kFrame * 4 * s;
    // The gap is scaled but the head start of 10 is not. At scale 0.5 a gap of 600 is 300 points,
    // so 290 remain to be run. One tick of leeway covers the rounding of the running sum.
    EXPECT_NEAR(blockTick, std::ceil((blockGap * s - 10) / perTick), 1);
    EXPECT_NEAR(hazardTick, std::ceil((hazardGap * s - 15) / perTick), 1);
}

TEST_P(ObstacleWorldTest, NothingIsPlacedWhileTheHeroIsPushedBack) {
    RunnerScene* stage = openStage(GetParam());
    ticks(stage, 1);
    const size_t blocks = stage->vecBlocks.size();
    const float blockDistance = stage->fBlockDistance, hazardDistance = stage->fHazardDistance;
    // A negative speed moves the world to the right, as when the hero is thrown back.
    stage->fScrollSpeed = -9 * fScaleY;
    ticks(stage, 3000);
    // An equal count also shows that no block was dropped while the world moved backwards.
    EXPECT_EQ(stage->vecBlocks.size(), blocks);
    EXPECT_TRUE(stage->vecHazards.empty());
    // Running backwards takes distance off both counters instead of leaving them as they were, so
    // the lost ground has to be run again before anything new is placed.
    EXPECT_LT(stage->fBlockDistance, blockDistance);
    EXPECT_LT(stage->fHazardDistance, hazardDistance);
}

TEST_P(ObstacleWorldTest, BlocksAndHazardsLeaveTheirLayerAndListTogetherOffTheLeftEdge) {
    RunnerScene* stage = openStage(GetParam());
    holdBlocks(stage);
    stage->createNewObs();
    // The test's own references keep both sprites alive after the stage lets go, so their parents
    // and counts can still be read.
    engine::RefPtr<Sprite> block = stage->vecBlocks.front().get();
    engine::RefPtr<Sprite> hazard = stage->vecHazards.front().get();
    stage->fScrollSpeed = 8;
    auto inList = [](const RunnerScene::SpriteList& list, const Sprite* s) {
        return std::any_of(list.begin(), list.end(), [s](const auto& e) { return e.get() == s; });
    };
    for (int t = 0; t < 2000 && (block->getParent() || hazard->getParent()); ++t) {
        ticks(stage, 1);
        // After a tick no listed sprite may lie more than its own width left of the screen. The
        // limit applies to the position whatever the anchor, so a centred hazard is already half
        // its width out of sight when it goes.
        for (const auto* v : {&stage->vecBlocks, &stage->vecHazards})
            for (const auto& e : *v)
                EXPECT_GE(e->getPositionX(), -e->getBoundingBox().size.width);
        // Layer and list must agree after every single tick. A sprite in only one of them would be
        // drawn without moving, or moved without being seen.
        EXPECT_EQ(block->getParent() != nullptr, inList(stage->vecBlocks, block.get()));
        EXPECT_EQ(hazard->getParent() != nullptr, inList(stage->vecHazards, hazard.get()));
    }
    EXPECT_EQ(block->getParent(), nullptr);
    EXPECT_EQ(hazard->getParent(), nullptr);
    // Waking and looping animations have to end with the removal as well.
    EXPECT_EQ(hazard->getNumberOfRunningActions(), 0);
    driver().step();  // the frame's autorelease drain
    // Only the test holds them now: the stage let go of both.
    EXPECT_EQ(block->referenceCount(), 1u);
    EXPECT_EQ(hazard->referenceCount(), 1u);
}

TEST_P(ObstacleWorldTest, AHazardOverABlockMovesOnceToItsFallback) {
    RunnerScene* stage = openStage(GetParam());
    const float W = winSize.width, s = fScaleY;
    // A tall block where hazards appear, and blocks where they fall back to: a hazard moved
    // there is not tested again, so it may stand over one of those.
    while (stage->vecBlocks.size() < 3)
        stage->createObstacles();
    Sprite* first = stage->vecBlocks.front().get();
    // Six times its size and with its top at 900, the block covers the place at 1.1 widths where
    // hazards are made, so each new one has to move.
    first->setScale(6 * s);
    first->setPosition(1.05f * W, 900 * s);
    for (size_t i = 1; i < stage->vecBlocks.size(); ++i)
        stage->vecBlocks[i]->setPosition((i % 2 ? 1.6f : 1.9f) * W - 10, 300 * s);
    // The fallback belongs to the table row with the hazard's tag. If no row has that tag, the
    // first row's value is used.
    auto fallbackOf = [stage](const Sprite* h) {
        for (const RunnerWorld::HazardRow& row : stage->world().vecHazards)
            if (row.nTag == h->getTag()) return row.fFallbackX;
        return stage->world().vecHazards.front().fFallbackX;
    };
    // Twenty hazards are made so that in the sea both kinds are likely to be among them, each with
    // its own fallback.
    for (int i = 0; i < 20; ++i)
        stage->createNewObs();
    for (const auto& h : stage->vecHazards)
        EXPECT_FLOAT_EQ(h->getPositionX(), fallbackOf(h.get()) * W);
    // Without the tall block they stay where they are made.
    first->setPositionY(3000 * s);
    // With the tall block lifted out of reach, the remaining blocks stand only near the fallback
    // places, so nothing forces this hazard to move.
    stage->createNewObs();
    EXPECT_FLOAT_EQ(stage->vecHazards.back()->getPositionX(), 1.1f * W);
}

INSTANTIATE_TEST_SUITE_P(Worlds, ObstacleWorldTest, ::testing::Range(1, 6), runner_test::worldName);

// How each world's hazards wake up.
struct WakeCase {
    // This number also picks the name of the test case from kWorldNames.
    int nWorld;
    const char* pSound;
    const char* pFrame;  // the frame it shows once woken
};
// World 5 is not in this table because it marks waking by opacity instead of the tag. Its test is
// among the placement tests.
const WakeCase kWakeCases[] = {
    {1, "snd/bush_appear.mp3", nullptr},
    {2, "snd/black_crystal.mp3", "icerock12.png"},
    {3, "snd/thunder.mp3", nullptr},
    {4, "snd/fire_geyser.mp3", nullptr},
};

class HazardWakeTest : public RunnerFixture, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(HazardWakeTest, AHazardWakesOnceAtTheWakeUpPoint) {
    const WakeCase& c = GetParam();
    RunnerScene* stage = openStage(c.nWorld);
    holdBlocks(stage);
    holdHazards(stage);
    // No block is left that could make the new hazard start from its fallback place.
    clearBlocks(stage);
    stage->createNewObs();
    Sprite* hazard = stage->vecHazards.front().get();
    const float wakeX = stage->world().fWakeX * winSize.width;
    stage->fScrollSpeed = 5;
    // The tag must still be 0 at every position on or right of the point. The loop ends with the
    // first tick that takes the hazard past it, and that same tick must have woken it.
    while (hazard->getPositionX() >= wakeX) {
        EXPECT_EQ(hazard->getTag(), 0);
        ticks(stage, 1);
    }
    EXPECT_EQ(hazard->getTag(), 1);
    EXPECT_EQ(audio().countCalls("playEffect", c.pSound), 1);
    // Left of the point, and pushed back and forth across it, it stays awake and silent.
    ticks(stage, 60);
    stage->fScrollSpeed = -5;
    ticks(stage, 120);
    stage->fScrollSpeed = 5;
    ticks(stage, 120);
    // The tag remembers the waking. If the position alone decided, crossing the point a second
    // time would play the sound again.
    EXPECT_EQ(hazard->getTag(), 1);
    EXPECT_EQ(audio().countCalls("playEffect", c.pSound), 1);
    if (c.pFrame) {
        // The frame is reached through an animation, so a second has to pass before it can be
        // compared.
        driver().advance(1);
        EXPECT_EQ(hazard->getSpriteFrame(),
                  engine::SpriteFrameCache::instance().findSpriteFrame(c.pFrame));
    }
}

TEST_P(HazardWakeTest, WithSoundOffHazardsStillWakeButMakeNoSound) {
    bSoundStatus = false;
    RunnerScene* stage = openStage(GetParam().nWorld);
    holdBlocks(stage);
    holdHazards(stage);
    stage->createNewObs();
    stage->fScrollSpeed = 50;
    ticks(stage, 60);
    EXPECT_EQ(stage->vecHazards.front()->getTag(), 1);
    // Without a name every played effect is counted, so no other sound may slip through either.
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
}

std::string wakeCaseName(const ::testing::TestParamInfo<WakeCase>& param) {
    return runner_test::kWorldNames[param.param.nWorld];
}

INSTANTIATE_TEST_SUITE_P(Worlds, HazardWakeTest, ::testing::ValuesIn(kWakeCases), wakeCaseName);

class HazardPlacementTest : public RunnerFixture {};

TEST_F(HazardPlacementTest, ForestToDarkSunHazardsAreCentredOrCloudsHangFromTheirTop) {
    struct Case {
        int nWorld;
        const char* pFrame;
        // The cloud has 0 here because its height is a fixed 400 scaled points, not a fraction of
        // the screen.
        float fY;  // fraction of the height, for the centred ones
        bool bCloud;
        // This is the number of actions running right after creation. The ice rock has none, since
        // it stands still until it wakes.
        int nAnimated;
    };
    const Case cases[] = {{1, "bush01.png", 0.35f, false, 1},
                          {2, "icerock01.png", 0.35f, false, 0},
                          {3, "lightining01.png", 0, true, 1},
                          {4, "fire-gayser01.png", 0.4f, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nWorld);
        RunnerScene* stage = openStage(c.nWorld);
        clearBlocks(stage);
        stage->createNewObs();
        Sprite* h = stage->vecHazards.front().get();
        EXPECT_EQ(h->getSpriteFrame(),
                  engine::SpriteFrameCache::instance().findSpriteFrame(c.pFrame));
        EXPECT_EQ(h->getParent(), stage->pFrontLayer);
        EXPECT_EQ(h->getLocalZOrder(), 99);
        // Tag 0 means not yet woken in these four worlds.
        EXPECT_EQ(h->getTag(), 0);
        EXPECT_FLOAT_EQ(h->getPositionX(), 1.1f * winSize.width);
        EXPECT_FLOAT_EQ(h->getPositionY(), c.bCloud ? 400 * fScaleY : c.fY * winSize.height);
        EXPECT_EQ(h->getAnchorPoint(), c.bCloud ? engine::Vec2(0, 1) : engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(h->getNumberOfRunningActions(), c.nAnimated);
        // Each world gets a fresh driver, so no sprites or actions of the previous one are left
        // running.
        restartDriver(windowSize_);
    }
}

TEST_F(HazardPlacementTest, TheSeaAlternatesGeysersAndBlueCloudsByItsTagsAndMarksWakingByOpacity) {
    RunnerScene* stage = openStage(5);
    holdBlocks(stage);
    holdHazards(stage);
    clearBlocks(stage);
    const engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    int kinds[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {
        stage->createNewObs();
        Sprite* h = stage->vecHazards.back().get();
        // In the sea the tag tells the kind, 0 for the geyser and 1 for the blue cloud, so it
        // cannot also record the waking.
        ASSERT_TRUE(h->getTag() == 0 || h->getTag() == 1);
        ++kinds[h->getTag()];
        // Full opacity is the mark of a sleeping hazard here, and waking lowers it to 254.
        EXPECT_EQ(h->getOpacity(), 255);
        if (h->getTag() == 0) {
            EXPECT_EQ(h->getSpriteFrame(), frames.findSpriteFrame("water01.png"));
            EXPECT_FLOAT_EQ(h->getPositionY(), 0.4f * winSize.height);
        } else {
            EXPECT_EQ(h->getSpriteFrame(), frames.findSpriteFrame("lightining-blue01.png"));
            EXPECT_EQ(h->getAnchorPoint(), engine::Vec2(0, 1));
            EXPECT_FLOAT_EQ(h->getPositionY(), 400 * fScaleY);
        }
    }
    // The kinds are drawn at random, so only a low minimum of each among the 40 is asked for.
    EXPECT_GT(kinds[0], 5);
    EXPECT_GT(kinds[1], 5);

    // One of each kind, and one the hero has already hurt himself on (253), past the point.
    auto drop = [stage](size_t i) {
        stage->vecHazards[i]->removeFromParent();
        stage->vecHazards.erase(stage->vecHazards.begin() + static_cast<long>(i));
    };
    while (stage->vecHazards.size() > 1)
        drop(1);
    // A second hazard of the same kind as the first is thrown away and drawn again, until the two
    // kinds stand side by side.
    while (stage->vecHazards.size() < 2) {
        stage->createNewObs();
        if (stage->vecHazards[1]->getTag() == stage->vecHazards[0]->getTag()) drop(1);
    }
    stage->createNewObs();
    Sprite* hurt = stage->vecHazards.back().get();
    // 253 differs from the sleeping 255, so passing the point must neither wake this hazard nor
    // change its mark.
    hurt->setOpacity(253);
    stage->fScrollSpeed = 6;
    ticks(stage, 120);
    for (int i = 0; i < 2; ++i) {
        Sprite* h = stage->vecHazards[i].get();
        EXPECT_LT(h->getPositionX(), 0.8f * winSize.width);
        EXPECT_EQ(h->getOpacity(), 254);
    }
    // Tags 0 and 1 still add up to 1, so waking has left the kinds alone.
    EXPECT_EQ(stage->vecHazards[0]->getTag() + stage->vecHazards[1]->getTag(), 1);
    EXPECT_EQ(hurt->getOpacity(), 253);
    // The third hazard is a geyser or a cloud, so a sound from it would raise one of these two
    // counts to 2.
    EXPECT_EQ(audio().countCalls("playEffect", "snd/water_geyser.mp3"), 1);
    EXPECT_EQ(audio().countCalls("playEffect", "snd/thunder.mp3"), 1);
}

}  // namespace
