// The boss stages' ways out: the win with its progress save, the overlay's menu exit and the
// restart, on every world's row.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/flow/AssetGroups.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

using boss_test::kFollowUpFrames;
using boss_test::TestBoss;

constexpr int kNothingStored = 0;

struct SaveCase {
    const char* pName;
    int nWorld;
    int nStored;  // kNothingStored: the key is absent
    int nSaved;
    bool bUnlockAnimation;
    bool bLastVideo;
};

// Beating a boss opens the next world only the first time; the sea's first win also plays the
// last video, and every sea win greets the end of the journey on the map.
const SaveCase kSaveCases[] = {
    {"ForestFirstGame", 1, kNothingStored, 2, true, false},
    {"IceFirstTime", 2, 2, 3, true, false},
    {"IceAgain", 2, 4, 4, false, false},
    {"DarkSunFirstTime", 4, 4, 5, true, false},
    {"DarkSunAfterTheEnd", 4, 6, 6, false, false},
    {"SeaFirstTime", 5, 5, 6, true, true},
    {"SeaAgain", 5, 6, 6, true, false},
    // Out of 1..6 is bad input: taken as world 1, so the win is recorded.
    {"CloudOverZero", 3, -4, 4, true, false},
    {"CloudOverNinetyNine", 3, 99, 4, true, false},
};

class BossSaveTest : public boss_test::BossFixture,
                     public ::testing::WithParamInterface<SaveCase> {};

TEST_P(BossSaveTest, TheWinSavesTheNextWorldOnlyTheFirstTimeAndRoutesToTheMap) {
    const SaveCase& c = GetParam();
    TestBoss* boss = openTestBoss(BossWorld::get(c.nWorld));
    if (c.nStored != kNothingStored) store().setInteger(StageExits::kProgressKey, c.nStored);
    nIconNum = 3;
    bShowLevelAnim = !c.bUnlockAnimation;
    audio().clearCalls();

    boss->goToMenu(nullptr);
    EXPECT_EQ(audio().countCalls("stopAllEffects"), 1);
    EXPECT_EQ(audio().countCalls("stopMusic"), 1);
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), c.nSaved);
    EXPECT_EQ(bShowLevelAnim, c.bUnlockAnimation);
    EXPECT_EQ(host().videoRequests(), c.bLastVideo ? std::vector<int>{2} : std::vector<int>{});
    EXPECT_EQ(nPrevStage, c.nWorld + 5);
    EXPECT_EQ(nNextStage, 0);
    EXPECT_FALSE(bDragonStage);
    EXPECT_EQ(nIconNum, c.nWorld == 5 ? 3 : c.nWorld) << "the sea leaves the map's pawn alone";
    if (c.nStored < 1 || c.nStored > 6) {
        EXPECT_EQ(engine::Log::contains("Stored curLevel " + std::to_string(c.nStored) +
                                        " is outside 1..6; taken as 1"),
                  c.nStored != kNothingStored);
    }
    if (c.bLastVideo) endVideo();
    driver().step();
    EXPECT_TRUE(loadingSceneRuns());

    // The progress is in the player's file, not only in this run's memory.
    engine::KeyValueStore reopened(storeDirectory());
    EXPECT_EQ(reopened.getInteger(StageExits::kProgressKey, 1), c.nSaved);
}

INSTANTIATE_TEST_SUITE_P(Cases, BossSaveTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& row) {
                             return std::string(row.param.pName);
                         });

class BossWinTest : public boss_test::BossFixture {};

TEST_F(BossWinTest, WithTheSoundOffTheWinTouchesNoSoundButStillSaves) {
    bSoundStatus = false;
    TestBoss* boss = openTestBoss(BossWorld::get(2));
    boss->goToMenu(nullptr);
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 3);
}

class BossOverlayExitTest : public boss_test::BossFixture,
                            public ::testing::WithParamInterface<int> {};

TEST_P(BossOverlayExitTest, MenuLeavesForTheMapReleasingTheBossGroupAndSavesNothing) {
    const int n = GetParam();
    TestBoss* boss = openTestBoss(BossWorld::get(n));
    store().setInteger(StageExits::kProgressKey, 2);
    bShowLevelAnim = true;
    nIconNum = 0;
    pauseAndSettle(boss);
    tapOn(boss->pMenuItem);
    driver().steps(kFollowUpFrames);
    EXPECT_EQ(nPrevStage, n + 5);
    EXPECT_EQ(nNextStage, 0);
    EXPECT_FALSE(bDragonStage);
    EXPECT_EQ(nIconNum, n);
    EXPECT_FALSE(bShowLevelAnim);
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 2);
    ASSERT_TRUE(loadingSceneRuns());
    for (const std::string& stem : AssetGroups::stems(n + 5))
        EXPECT_EQ(engine::TextureCache::instance().getTextureForKey(AssetGroups::picture(stem)),
                  nullptr)
            << stem;
}

TEST_P(BossOverlayExitTest, RestartBuildsAFreshBossOfTheSameClassKeepingTheBossLook) {
    const int n = GetParam();
    TestBoss* boss = openTestBoss(BossWorld::get(n));
    store().setInteger(StageExits::kProgressKey, 3);
    nStageNum = 0;
    bShowLevelAnim = true;
    boss->scoreHitAt({200, 200});
    pauseAndSettle(boss);
    audio().clearCalls();

    tapOn(boss->pRestartItem);
    driver().steps(kFollowUpFrames);
    // The click, the old stage's sound stopped, then the boss music from the restart itself and
    // again from the new stage's creation.
    std::vector<std::string> sounds;
    for (const engine::RecordingAudioEngine::Call& call : audio().calls())
        sounds.push_back(call.name + " " + call.path);
    const std::string music = std::string("playMusic ") + StageExits::kBossMusic;
    EXPECT_EQ(sounds, (std::vector<std::string>{"playEffect snd/click.mp3", "stopAllEffects ",
                                                "stopMusic ", music, music}));
    EXPECT_TRUE(audio().isMusicLooping());
    EXPECT_EQ(nStageNum, n);
    EXPECT_FALSE(bShowLevelAnim);
    EXPECT_TRUE(bDragonStage);

    driver().advance(0.8);
    TestBoss* fresh = stageOf<TestBoss>(runningScene());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, boss);
    EXPECT_EQ(&fresh->world(), &boss->world());
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(fresh->pCounter->nTarget, 10);
    EXPECT_TRUE(fresh->isScheduled(BossScene::kTimerKey));
    EXPECT_FALSE(fresh->bPaused);
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 3);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, BossOverlayExitTest, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return "World" + std::to_string(row.param);
                         });

// The whole way: ten hits, the departure, the save and the loading scene to the map.
TEST_F(BossWinTest, BeatingTheBossTheFirstTimeOpensTheNextWorldOnTheMap) {
    TestBoss* boss = openTestBoss(BossWorld::get(4));
    store().setInteger(StageExits::kProgressKey, 4);
    for (int hit = 0; hit < 10; ++hit) {
        while (boss->isReacting())
            driver().step();
        ASSERT_TRUE(boss->scoreHitAt({300, 300})) << hit;
    }
    EXPECT_TRUE(boss->isDying());
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 4) << "saved only on the way out";
    int frames = 0;
    while (!loadingSceneRuns() && frames++ < 200)
        driver().step();
    EXPECT_NEAR(frames / 60.0, 2.5, 0.05) << "the departure's length";
    EXPECT_EQ(store().getInteger(StageExits::kProgressKey, 1), 5);
    EXPECT_TRUE(bShowLevelAnim);
    EXPECT_EQ(nIconNum, 4);
    // The loading scene opens the map, which plays the unlock animation.
    driver().advance(0.3);
    EXPECT_NE(stageOf<MenuScene>(runningScene()), nullptr);
}

}  // namespace
