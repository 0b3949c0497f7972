// The overlay's exits on every runner world: the menu button to the map through the loading
// scene, and the restart through a fade to a new stage of the same class (the forest's after
// its video again).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "game/actors/Counter.h"
#include "game/flow/AssetGroups.h"
#include "game/flow/LoadScene.h"
#include "tests/game/flow/PauseFixture.h"

namespace {

using pause_test::kFollowUpFrames;
using CacheCall = LoadScene::CacheCall;

// Plays the pause overlay's two exits in runner worlds 1 to 5 while an observer notes the loading
// scene's cache calls in order. Each test starts a stage, seeds globals with values the exit must
// change or leave alone, pauses, clears the recorded sound and taps one item. The menu exit must
// go through the loading scene, so the world's pictures show up among the removals; the restart
// must bypass it, so the list stays empty.
class ExitFixture : public pause_test::PauseFixture {
  protected:
    void SetUp() override {
        PauseFixture::SetUp();
        LoadScene::setCacheObserver([this](CacheCall call, const std::string& file) {
            cacheCalls.emplace_back(call, file);
        });
    }
    void TearDown() override {
        // The observer is set by a static call and captures this fixture, so it has to go before
        // the fixture does; a cache call in a later test would otherwise append to a destroyed
        // vector.
        LoadScene::setCacheObserver(nullptr);
        PauseFixture::TearDown();
    }

    bool removed(const std::string& file) const {
        for (const auto& [call, name] : cacheCalls)
            if (call == CacheCall::RemoveTexture && name == file) return true;
        return false;
    }

    std::vector<std::pair<CacheCall, std::string>> cacheCalls;
};

class MenuExitTest : public ExitFixture, public ::testing::WithParamInterface<int> {};

TEST_P(MenuExitTest, MenuStopsTheSoundAtOnceAndLeavesForTheMapThroughTheLoadingScene) {
    const int n = GetParam();
    RunnerScene* stage = playStage(n);
    ASSERT_NE(stage, nullptr);
    // Seeded away from 1, the default given when it is read back below, so a cleared key would
    // show up as 1 instead of 4.
    store().setInteger("curLevel", 4);
    bShowLevelAnim = true;
    nIconNum = 0;
    pauseAndSettle(stage);
    audio().clearCalls();

    tapOn(stage->pMenuItem);
    EXPECT_EQ(audio().countCalls("stopAllEffects"), 1);
    EXPECT_EQ(audio().countCalls("stopMusic"), 1);
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_TRUE(audio().playingEffects().empty());

    // Stops three frames short of the follow-up: the stage must still run and nNextStage still
    // hold its own number, though the sound is already gone. The three frames after that bring the
    // switch.
    driver().steps(kFollowUpFrames - 3);
    EXPECT_EQ(nNextStage, n) << "left before 0.7 s";
    EXPECT_EQ(runner_test::stageOf(runningScene()), stage);
    driver().steps(3);
    EXPECT_FALSE(stage->isScheduled("gameTimer"));
    EXPECT_EQ(nPrevStage, n);
    EXPECT_EQ(nNextStage, 0);
    EXPECT_EQ(nIconNum, n);
    EXPECT_FALSE(bShowLevelAnim);
    EXPECT_FALSE(bDragonStage);
    EXPECT_EQ(store().getInteger("curLevel", 1), 4);
    ASSERT_FALSE(runningScene()->getChildren().empty());
    EXPECT_NE(dynamic_cast<LoadScene*>(runningScene()->getChildren().front()), nullptr);
    for (const std::string& stem : AssetGroups::stems(n))
        EXPECT_TRUE(removed(AssetGroups::picture(stem))) << stem;
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, MenuExitTest, ::testing::Range(1, 6), runner_test::worldName);

struct RestartCase {
    int nWorld;
    const char* pRestartMusic;
    int nAmbientStarts;  // the restart's own start of the ambient loop and the new stage's
};

// The music named here is the first track the restart plays, not the one heard at the end. World 1
// starts with the forest ambience, yet like the others it must be on the gameplay loop by the time
// the follow-up frames have run.
const RestartCase kRestartCases[] = {
    {1, "snd/forest_ambient.mp3", 1},      {2, "snd/Rvx_gameplay_looped.mp3", 1},
    {3, "snd/Rvx_gameplay_looped.mp3", 2}, {4, "snd/Rvx_gameplay_looped.mp3", 2},
    {5, "snd/Rvx_gameplay_looped.mp3", 2},
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << runner_test::kWorldNames[c.nWorld];
}

class RestartTest : public ExitFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, RestartFadesThroughWhiteToAFreshStageOfTheSameClassWithoutTheLoadingScene) {
    const RestartCase& c = GetParam();
    RunnerScene* stage = playStage(c.nWorld);
    ASSERT_NE(stage, nullptr);
    store().setInteger("curLevel", 3);
    bShowLevelAnim = true;
    // Each seed can tell a change from none: nStageNum must go from 0 to the world's number and
    // the score from 5 to 0, while nPrevStage has to keep 100.
    nStageNum = 0;
    nPrevStage = 100;
    Counter::nScore = 5;
    pauseAndSettle(stage);
    audio().clearCalls();
    host().clearCalls();

    tapOn(stage->pRestartItem);
    driver().steps(kFollowUpFrames);
    // The old stage's sound goes, the restart sound starts, then the new stage's own.
    const std::vector<engine::RecordingAudioEngine::Call>& calls = audio().calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].path, "snd/click.mp3");
    EXPECT_EQ(calls[1].name, "stopAllEffects");
    EXPECT_EQ(calls[2].name, "stopMusic");
    EXPECT_EQ(calls[3].name, "playMusic");
    EXPECT_EQ(calls[3].path, c.pRestartMusic);
    EXPECT_TRUE(calls[3].loop);
    const char* pAmbient = stage->world().pAmbient;
    EXPECT_EQ(audio().countCalls("playEffect", pAmbient), c.nAmbientStarts);
    EXPECT_EQ(audio().currentMusic(), "snd/Rvx_gameplay_looped.mp3");
    EXPECT_EQ(nStageNum, c.nWorld);
    EXPECT_FALSE(bShowLevelAnim);
    EXPECT_FALSE(stage->isScheduled("gameTimer"));
    EXPECT_TRUE(engine::Director::instance().isInTransition());

    if (c.nWorld == 1) {
        // The new forest stage asks for its video again; the fade waits for its end.
        EXPECT_EQ(host().videoRequests(), std::vector<int>{3});
        // Two seconds is well over the 0.8 s that later completes the fade, so the old stage still
        // running here shows that the video, not the clock, holds it back.
        driver().advance(2);
        EXPECT_EQ(runner_test::stageOf(runningScene()), stage);
        endVideo();
    }
    driver().advance(0.8);
    EXPECT_FALSE(engine::Director::instance().isInTransition());
    RunnerScene* fresh = runner_test::stageOf(runningScene());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stage);
    EXPECT_EQ(typeid(*fresh), typeid(*stage));
    EXPECT_TRUE(fresh->isScheduled("gameTimer"));
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_TRUE(cacheCalls.empty()) << "an atlas group changed";
    EXPECT_EQ(store().getInteger("curLevel", 1), 3);
    EXPECT_EQ(nPrevStage, 100);
    EXPECT_EQ(nNextStage, c.nWorld);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, RestartTest, ::testing::ValuesIn(kRestartCases),
                         [](const ::testing::TestParamInfo<RestartCase>& row) {
                             return std::string(runner_test::kWorldNames[row.param.nWorld]);
                         });

}  // namespace
