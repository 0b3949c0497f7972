// Sound across going to the background and coming back, on a running stage: nothing is heard in
// the background, and coming back brings only what was playing, never under the pause overlay or
// during a video.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Application.h"
#include "game/actors/Tovan.h"
#include "game/app/AppDelegate.h"
#include "game/app/NativeEntry.h"
#include "game/host/WrapperClass.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

engine::Application& app() {
    tovan_native_init();
    return *engine::Application::getInstance();
}

class BackgroundSoundTest : public runner_test::RunnerFixture {
  protected:
    // The ice stage running: its music, its ambient loop and the hero's footsteps.
    void SetUp() override {
        RunnerFixture::SetUp();
        stage = openStage(2, true);
        ASSERT_NE(stage, nullptr);
        for (const engine::RecordingAudioEngine::Call& c : audio().calls())
            if (c.name == "playEffect" && c.path == stage->world().pAmbient) nAmbient = c.id;
        nSteps = stage->pTovan->nStepSoundId;
        ASSERT_NE(nAmbient, 0u);
        ASSERT_NE(nSteps, 0u);
        ASSERT_TRUE(audio().isMusicPlaying());
    }

    bool heard(unsigned id) { return audio().isEffectAudible(id); }
    // What is heard: the music, the ambient loop, the footsteps.
    std::string hearing() {
        std::string s;
        if (audio().isMusicPlaying()) s += "music ";
        if (heard(nAmbient)) s += "ambient ";
        if (heard(nSteps)) s += "steps ";
        return s.empty() ? "nothing" : s.substr(0, s.size() - 1);
    }

    RunnerScene* stage = nullptr;
    unsigned nAmbient = 0;
    unsigned nSteps = 0;
};

TEST_F(BackgroundSoundTest, TheBackgroundSilencesMusicAndLoopsAndTheForegroundBringsThemBack) {
    app().applicationDidEnterBackground();
    EXPECT_EQ(hearing(), "nothing");
    driver().steps(3);
    app().applicationWillEnterForeground();
    EXPECT_EQ(hearing(), "music ambient steps");
}

TEST_F(BackgroundSoundTest, WhatTheGameHadPausedStaysPausedAfterTheForeground) {
    stage->pTovan->jumpAction();  // a jump pauses the footsteps
    ASSERT_EQ(hearing(), "music ambient");
    app().applicationDidEnterBackground();
    app().applicationWillEnterForeground();
    EXPECT_EQ(hearing(), "music ambient");
}

TEST_F(BackgroundSoundTest, UnderThePauseOverlayTheForegroundBringsNothingBack) {
    // Paused before going to the background, or (a host that pauses on the loss of focus)
    // just after.
    for (bool bPauseFirst : {true, false}) {
        SCOPED_TRACE(bPauseFirst ? "paused, then background" : "background, then paused");
        if (bPauseFirst) stage->pauseGame(nullptr);
        app().applicationDidEnterBackground();
        if (!bPauseFirst) stage->pauseGame(nullptr);
        driver().steps(2);
        app().applicationWillEnterForeground();
        driver().steps(2);
        EXPECT_EQ(hearing(), "nothing");
        // The play button brings everything back.
        stage->resumeGame(nullptr);
        driver().advance(1);
        EXPECT_EQ(hearing(), "music ambient steps");
    }
}

TEST_F(BackgroundSoundTest, DuringAVideoNothingComesBackUntilItsEnd) {
    // The video's end comes after the return to the foreground, or while still in the
    // background.
    for (bool bEndInBackground : {false, true}) {
        SCOPED_TRACE(bEndInBackground ? "video ends in the background" : "video ends after");
        WrapperClass::getShared()->playVideoForAndroid(5);
        ASSERT_EQ(hearing(), "ambient steps");
        app().applicationDidEnterBackground();
        if (bEndInBackground) {
            endVideo();
            EXPECT_EQ(hearing(), "nothing");
        }
        app().applicationWillEnterForeground();
        if (!bEndInBackground) {
            driver().steps(2);
            EXPECT_EQ(hearing(), "nothing");
            endVideo();
        }
        EXPECT_EQ(hearing(), "music ambient steps");
    }
}

}  // namespace
