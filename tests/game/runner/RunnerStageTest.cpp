// The runner stage's creation and build for each world: sounds, video, layers, sky, pairs,
// lists, particles, the pause overlay, the per-world values, and the same world from one seed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using runner_test::RunnerFixture;
using RunnerWorld = ::RunnerWorld;
using ListId = RunnerWorld::ListId;

// Each world's values as the game sets them.
struct WorldCase {
    int nWorld;
    // Local z orders as they stand in vecLayers, back to front. The sea alone has seven; the other
    // worlds have five.
    std::vector<int> layers;
    const char* pAmbient;
    int nTintLayer;  // 0: no tint
    // How far each picture pair moves in a frame per unit of fScrollSpeed, in the order of
    // vecPairs. The cloud world has none.
    std::vector<float> pairFactors;
    std::vector<std::pair<ListId, float>> lists;  // in the frame loop's order, with factors
    float fWakeX;
    // Largest gap the stage may draw before a hazard, itself included; the smallest is 45 in each
    // world.
    int nHazardGapMax;
    int nKillTarget;
    // Requests the host must have recorded once the stage is open, in order.
    std::vector<int> videos;
    const char* pParticles;
    // Share of the window's width at which the particle emitter stands.
    float fParticleX;
};

// Rows are found by position, not by nWorld, so world n must stay in row n - 1.
const WorldCase kWorldCases[] = {
    {1,
     {0, 10, 20, 30, 40},
     "snd/forest_ambient.mp3",
     30,
     {0.2f, 1},
     {{ListId::FarTrees, 0.5f}, {ListId::NearTrees, 0.7f}},
     0.9f,
     114,
     9,
     {3},
     "leaf.png",
     1},
    {2,
     {0, 10, 20, 30, 40},
     "snd/winter_ambient.mp3",
     30,
     {0.2f, 1},
     {{ListId::FarTrees, 0.5f}, {ListId::NearTrees, 0.7f}},
     0.8f,
     114,
     14,
     {},
     "ice-sprite.png",
     0.75f},
    {3,
     {0, 10, 20, 30, 40},
     "snd/pinkclouds_ambient.mp3",
     30,
     {},
     {{ListId::FarRocks, 0.2f},
      {ListId::FarTrees, 0.5f},
      {ListId::NearTrees, 0.7f},
      {ListId::Clouds, 0.7f},
      {ListId::NearRocks, 1}},
     0.8f,
     114,
     19,
     {},
     "clouds-sprite.png",
     1},
    {4,
     {0, 10, 20, 30, 40},
     "snd/desert_ambient.mp3",
     0,
     {0.2f, 1},
     {{ListId::FarTrees, 0.5f}, {ListId::NearTrees, 0.7f}},
     0.8f,
     114,
     24,
     {},
     "dark-sun-sprite.png",
     1},
    {5,
     {0, 5, 10, 20, 30, 35, 40},
     "snd/ocean_ambient.mp3",
     35,
     {0.25f, 0.6f, 0.8f, 1},
     {{ListId::FarTrees, 0.1f}, {ListId::NearTrees, 0.5f}},
     0.8f,
     94,
     29,
     {},
     "fire.png",
     0.7f},
};

class RunnerWorldTest : public RunnerFixture, public ::testing::WithParamInterface<int> {
  protected:
    // GetParam() runs from 1 to 5 and gives rows 0 to 4. The index is not checked, so a world
    // added to the range needs its row first.
    const WorldCase& expected() const { return kWorldCases[GetParam() - 1]; }
};

TEST_P(RunnerWorldTest,
       CreationPlaysTheMusicAndTheWorldsAmbientLoopAndOnlyTheForestAsksForItsVideo) {
    RunnerScene* stage = openStage(GetParam());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(audio().currentMusic(), "snd/Rvx_gameplay_looped.mp3");
    EXPECT_TRUE(audio().isMusicLooping());
    EXPECT_EQ(audio().countCalls("playEffect", expected().pAmbient), 1);
    // The log holds other sounds too, so calls are picked by path. The count of one just above
    // ensures that this loop really checks a call and does not pass by finding none.
    for (const engine::RecordingAudioEngine::Call& call : audio().calls()) {
        if (call.path != expected().pAmbient) continue;
        EXPECT_TRUE(call.loop);
        EXPECT_EQ(audio().effectState(call.id), engine::RecordingAudioEngine::EffectState::Playing);
    }
    EXPECT_EQ(host().videoRequests(), expected().videos);
    EXPECT_TRUE(stage->isTouchEnabled());
    EXPECT_EQ(stage->getTouchMode(), engine::Layer::TouchMode::AllAtOnce);
}

TEST_P(RunnerWorldTest, WithSoundOffTheStageIsBuiltAlikeButSilent) {
    // Must be set before openStage, since the sounds start while the stage is being created and
    // run.
    bSoundStatus = false;
    RunnerScene* stage = openStage(GetParam());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(audio().countCalls("playMusic"), 0);
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
    // A stage that failed to build would be silent as well; the blocks show that only the sound is
    // left out.
    EXPECT_FALSE(stage->vecBlocks.empty());
}

TEST_P(RunnerWorldTest, LayersStandBackToFrontWithTheSkyFirstAndTheFrontLast) {
    RunnerScene* stage = openStage(GetParam());
    std::vector<int> zs;
    for (engine::Layer* layer : stage->vecLayers) {
        EXPECT_EQ(layer->getParent(), stage);
        EXPECT_EQ(layer->getPosition(), engine::Vec2(0, 0));
        zs.push_back(layer->getLocalZOrder());
    }
    EXPECT_EQ(zs, expected().layers);
    EXPECT_EQ(stage->pSkyLayer, stage->vecLayers.front());
    EXPECT_EQ(stage->pFrontLayer, stage->vecLayers.back());
    EXPECT_EQ(stage->pSky->getParent(), stage->pSkyLayer);
}

// The stage runs its own loop here. Expected opacities after the opening 128: for the day fade 255
// at 10 s and 128 again at 65 s, for the sea fade 0 at 10 s and 128 again at 60 s.
TEST_P(RunnerWorldTest, TheTintStartsHalfSeenInItsLayerAndFadesOnItsCycle) {
    RunnerScene* stage = openStage(GetParam(), true);
    // The fourth world has no tint, so the missing node is the whole check there.
    if (expected().nTintLayer == 0) {
        EXPECT_EQ(stage->pTint, nullptr);
        return;
    }
    ASSERT_NE(stage->pTint, nullptr);
    EXPECT_EQ(stage->pTint->getParent(), stage->layerAt(expected().nTintLayer));
    EXPECT_EQ(stage->pTint->getOpacity(), 128);
    // Day fade: full at 10 s; sea fade: clear at 10 s. Both are back at 128 after a cycle.
    driver().advance(10);
    EXPECT_EQ(stage->pTint->getOpacity(), GetParam() == 5 ? 0 : 255);
    // Added to the 10 s already run, this makes 60 s for the sea and 65 s for the others. The
    // check after it allows one step of opacity either way for rounding.
    driver().advance(GetParam() == 5 ? 50 : 55);
    EXPECT_NEAR(stage->pTint->getOpacity(), 128, 1);
}

TEST_P(RunnerWorldTest, PairsAndListsScrollByTheirFactorsOfTheSpeed) {
    RunnerScene* stage = openStage(GetParam());
    holdBlocks(stage);
    holdHazards(stage);
    // With the hero removed and the loop stopped, the speed stays at 10 through the ticks. A pair
    // with factor 0.2 then moves 2 units in a tick, and dividing by 10 gives back 0.2.
    stage->fScrollSpeed = 10;
    std::vector<float> pairs;
    for (const RunnerScene::PicturePair& pair : stage->vecPairs) {
        // Read afresh for each pair, because every tick moves all the pairs, not just the one
        // being measured.
        const float before = pair.pFirst->getPositionX();
        ticks(stage, 1);
        pairs.push_back((before - pair.pFirst->getPositionX()) / 10);
    }
    // An ASSERT, not an EXPECT: the loop below indexes the expected factors by the stage's count.
    // In the cloud world both sizes are 0 and the loop does not run.
    ASSERT_EQ(pairs.size(), expected().pairFactors.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_NEAR(pairs[i], expected().pairFactors[i], 1e-4) << "pair " << i;

    ASSERT_EQ(stage->vecSceneryLists.size(), expected().lists.size());
    for (size_t i = 0; i < stage->vecSceneryLists.size(); ++i) {
        RunnerScene::SceneryList& list = stage->vecSceneryLists[i];
        // The order matters as well as the factor: lists must come in the frame loop's order given
        // in the table.
        EXPECT_EQ(list.pRow->id, expected().lists[i].first) << "list " << i;
        engine::Sprite* oldest = list.vecSprites.front().get();
        const float before = oldest->getPositionX();
        ticks(stage, 1);
        EXPECT_NEAR((before - oldest->getPositionX()) / 10, expected().lists[i].second, 1e-4)
            << "list " << i;
    }
}

TEST_P(RunnerWorldTest, PerWorldValuesOfTheTable) {
    RunnerScene* stage = openStage(GetParam());
    EXPECT_EQ(stage->world().nWorld, GetParam());
    EXPECT_EQ(stage->world().nKillTarget, expected().nKillTarget);
    EXPECT_FLOAT_EQ(stage->world().fWakeX, expected().fWakeX);
    // Gaps drawn over many intervals stay within the world's ranges and reach both ends.
    int blockMin = 1000, blockMax = 0, hazardMin = 1000, hazardMax = 0;
    stage->fScrollSpeed = 600;  // 10 points run a frame
    // 12000 frames at 10 points each make 120000 points of running, over a thousand times the
    // largest gap of 114, so both ends of each range are expected to turn up.
    for (int i = 0; i < 12000; ++i) {
        ticks(stage, 1);
        // The gap counts only while its flag is set. Sampling the same gap on many frames does no
        // harm to a minimum or maximum.
        if (stage->bBlockGapSet) {
            blockMin = std::min(blockMin, stage->nBlockGap);
            blockMax = std::max(blockMax, stage->nBlockGap);
        }
        if (stage->bHazardGapSet) {
            hazardMin = std::min(hazardMin, stage->nHazardGap);
            hazardMax = std::max(hazardMax, stage->nHazardGap);
        }
    }
    // The starting values 1000 and 0 lie outside the ranges, so the first sample replaces both,
    // and a gap that was never set would fail here.
    EXPECT_EQ(blockMin, 35);
    EXPECT_EQ(blockMax, 84);
    EXPECT_EQ(hazardMin, 45);
    EXPECT_EQ(hazardMax, expected().nHazardGapMax);
}

TEST_P(RunnerWorldTest, FallingParticlesComeFromAboveTheScreenAtTheWorldsRate) {
    RunnerScene* stage = openStage(GetParam());
    engine::ParticleSystem* emitter = nullptr;
    // The emitter is found by its type among the front layer's children; if there were several,
    // the last would be the one tested.
    for (engine::Node* child : stage->pFrontLayer->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) emitter = p;
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getLocalZOrder(), 101);
    EXPECT_FLOAT_EQ(emitter->getPositionX(), expected().fParticleX * winSize.width);
    // A fifth of the window's height above its top edge, so particles are born out of sight.
    EXPECT_FLOAT_EQ(emitter->getPositionY(), 1.2f * winSize.height);
    // Emitting the full count once per lifetime replaces particles as fast as they expire. The
    // emitter's own values are used, so the check holds for each world's count and life.
    EXPECT_FLOAT_EQ(emitter->getEmissionRate(),
                    static_cast<float>(emitter->getTotalParticles()) / emitter->getLife());
    // Ruled out first, so that two null pointers cannot pass as a match below. The next check
    // compares pointers: the emitter must share the cached texture.
    ASSERT_NE(emitter->getTexture(), nullptr);
    EXPECT_EQ(emitter->getTexture(),
              engine::TextureCache::instance().getTextureForKey(expected().pParticles));
}

TEST_P(RunnerWorldTest, PauseOverlayIsBuiltHiddenWithTheButtonInTheTopLeftCorner) {
    RunnerScene* stage = openStage(GetParam());
    ASSERT_NE(stage->pPauseDim, nullptr);
    EXPECT_FALSE(stage->pPauseDim->isVisible());
    EXPECT_EQ(stage->pPauseDim->getLocalZOrder(), 151);
    EXPECT_EQ(stage->pPauseMenu->getLocalZOrder(), 151);
    EXPECT_EQ(stage->pPauseMenu->getChildrenCount(), 4u);
    const engine::Rect box = stage->pPauseItem->getBoundingBox();
    EXPECT_FLOAT_EQ(stage->pPauseItem->getScale(), fScaleY);
    EXPECT_FLOAT_EQ(stage->pPauseItem->getPositionX(), box.size.width);
    EXPECT_FLOAT_EQ(stage->pPauseItem->getPositionY(), winSize.height - box.size.height);
    const engine::MenuItemSprite* overlay[] = {stage->pMenuItem, stage->pPlayItem,
                                               stage->pRestartItem};
    // Shares of the window's size, in the same order as overlay above. The outer two stand evenly
    // about the middle (0.28 + 0.72 = 1), with the play item higher between them.
    const engine::Vec2 spots[] = {{0.28f, 0.5f}, {0.5f, 0.6f}, {0.72f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        // The three items start at scale 0, which keeps them from being seen although the menu
        // itself is present.
        EXPECT_EQ(overlay[i]->getScale(), 0) << i;
        EXPECT_FLOAT_EQ(overlay[i]->getPositionX(), spots[i].x * winSize.width) << i;
        EXPECT_FLOAT_EQ(overlay[i]->getPositionY(), spots[i].y * winSize.height) << i;
    }
}

TEST_P(RunnerWorldTest, OneSeedGivesTheSameWorldAndAnotherSecondADifferentOne) {
    // Where every prop, block and hazard stands after 20 s of running.
    auto layout = [this](int64_t second) {
        // Set before the stage is created, so that everything drawn at random from the start on
        // depends on this second.
        driver().clock().set(second, 0);
        RunnerScene* stage = openStage(GetParam(), true, false);  // no hero to stop the run
        driver().advance(20);
        // The picture by its place in the atlas: the frames are registered afresh each time.
        std::vector<std::tuple<engine::Rect, float, float, bool>> out;
        for (const RunnerScene::SceneryList& list : stage->vecSceneryLists)
            for (const auto& s : list.vecSprites)
                out.emplace_back(s->getSpriteFrame()->getRect(), s->getPositionX(),
                                 s->getPositionY(), s->isFlippedX());
        for (const auto* v : {&stage->vecBlocks, &stage->vecHazards})
            for (const auto& s : *v)
                out.emplace_back(s->getSpriteFrame()->getRect(), s->getPositionX(),
                                 s->getPositionY(), false);
        // The restart comes after the copying: out holds plain values, not sprites, so it outlives
        // the stage. The next call then begins with a fresh driver.
        restartDriver(windowSize_);
        return out;
    };
    const auto first = layout(1700000000);
    // Vectors are compared element by element, so the sprites must match in order as well as in
    // place.
    EXPECT_EQ(layout(1700000000), first);
    EXPECT_NE(layout(1700000001), first);
}

TEST_P(RunnerWorldTest, ACreatedStageStartsAtTheNormalSpeedWithUnscaledStartDistances) {
    restartDriver({1363, 384});  // fScaleY 0.5, so a scaled start would show
    RunnerScene* stage = openStage(GetParam());
    // 4 scaled by 0.5 is 2, while the distances below stay 10 and 15; scaled ones would read 5 and
    // 7.5. No tick of gameTimer has run yet, so these are the values from creation.
    EXPECT_FLOAT_EQ(stage->fScrollSpeed, 4 * 0.5f);
    EXPECT_FLOAT_EQ(stage->fBlockDistance, 10);
    EXPECT_FLOAT_EQ(stage->fHazardDistance, 15);
    EXPECT_FALSE(stage->bBlockGapSet || stage->bHazardGapSet || stage->bStageCleared);
}

TEST_P(RunnerWorldTest, AClearedStageNoLongerScrollsOrPlacesAnything) {
    RunnerScene* stage = openStage(GetParam());
    stage->bStageCleared = true;
    // Hazards and blocks are not held back here and the speed is high, so only the cleared flag
    // can keep 120 ticks from moving or placing something.
    stage->fScrollSpeed = 4000;
    const engine::Vec2 block = stage->vecBlocks.front()->getPosition();
    const size_t blocks = stage->vecBlocks.size();
    // Counting the whole tree also catches nodes added outside the block and hazard lists, such as
    // scenery.
    const int nodes = runner_test::countNodes(stage);
    ticks(stage, 120);
    EXPECT_EQ(stage->vecBlocks.front()->getPosition(), block);
    EXPECT_EQ(stage->vecBlocks.size(), blocks);
    EXPECT_TRUE(stage->vecHazards.empty());
    EXPECT_EQ(runner_test::countNodes(stage), nodes);
}

// Range leaves out its end, so this runs worlds 1 to 5, each named by worldName.
INSTANTIATE_TEST_SUITE_P(Worlds, RunnerWorldTest, ::testing::Range(1, 6), runner_test::worldName);

class RunnerCreationTest : public RunnerFixture {};

TEST_F(RunnerCreationTest, EveryForestStageAsksForVideoThreeAgain) {
    openStage(1);
    // The host's record outlasts the restart, which is why both requests appear in one list.
    restartDriver(windowSize_);
    openStage(1);
    EXPECT_EQ(host().videoRequests(), (std::vector<int>{3, 3}));
}

TEST_F(RunnerCreationTest, TheStageRunsItsOwnLoopEveryFrame) {
    RunnerScene* stage = openStage(2, true);
    const float x = stage->vecBlocks.front()->getPositionX();
    driver().steps(10);
    // Blocks move by the full speed each frame, not by speed times frame time. The speed is read
    // after the ten steps, so the check relies on it staying the same throughout them.
    EXPECT_NEAR(stage->vecBlocks.front()->getPositionX(), x - 10 * stage->fScrollSpeed, 1e-3);
}

TEST_F(RunnerCreationTest, TheForestWaitsForItsVideoToEnd) {
    // Opened by hand because openStage ends the forest's video itself, and this test needs the
    // time before that.
    winSize = engine::Director::instance().getWinSize();
    fScaleX = fScaleY = fScaleN = fScaleRetina = 1;
    loadGroup(0);
    loadGroup(1);
    engine::Scene* scene = LevelOneScene::createScene();
    RunnerScene* stage = runner_test::stageOf(scene);
    runScene(scene);
    const float x = stage->vecBlocks.front()->getPositionX();
    driver().steps(30);
    // Compared exactly: during the video the block must not move at all in 30 frames. After
    // endVideo, five frames are enough to show it going left.
    EXPECT_EQ(stage->vecBlocks.front()->getPositionX(), x);
    endVideo();
    driver().steps(5);
    EXPECT_LT(stage->vecBlocks.front()->getPositionX(), x);
}

}  // namespace
