// The fixture every game test builds on: a headless game with the generated content pack, a
// recording audio engine, a store in a fresh temporary directory and a recording host.
//
// How to use it:
//   class MenuSceneTest : public game_testing::GameFixture {};
//   TEST_F(MenuSceneTest, ForestIconOpensTheForestStage) {
//       loadGroup(0);                        // group 0's pictures and frame lists, at once
//       store().setInteger("curLevel", 2);   // the player's file, before the scene reads it
//       runScene(MenuScene::createScene());  // runs it and steps one frame
//       driver().tap({400, 300});            // input and frames: tests/support/TestDriver.h
//       driver().advance(1.5);
//       EXPECT_EQ(nNextStage, 1);
//       EXPECT_EQ(audio().countCalls("playEffect"), 1);  // or with a path under snd/
//       EXPECT_EQ(host().videoRequests(), std::vector<int>{});
//   }
// Every test starts from resetGlobals() and no video playing, empty texture and frame caches, an
// empty store, no audio calls and no host calls; content errors fail the test (strict mode), sounds
// included. The window is 1363x768 points at one pixel per point; a fixture that wants another sets
// windowSize_ / pixelScale_ in its constructor, or a test calls restartDriver(). Debug log
// lines are captured (engine::Log::captured(), engine::Log::contains()).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "tests/game/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDriver.h"

namespace game_testing {

class GameFixture : public ::testing::Test {
  public:
    // The content pack: $TOVAN_CONTENT, else the pack of the build the tests were made in.
    static std::string contentDirectory();

  protected:
    void SetUp() override;
    void TearDown() override;

    testing_support::TestDriver& driver() { return *driver_; }
    engine::RecordingAudioEngine& audio() { return *audio_; }
    engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }
    RecordingHost& host() { return *host_; }
    const std::string& storeDirectory() const { return storeDir_; }
    // Where a test saves a screenshot: $TOVAN_SCREENSHOT_DIR (made if missing) when set, so a
    // developer can look at it, else this test's own temporary folder.
    std::string screenshotFile(const std::string& name) const;

    // A new driver (and director state) with another window; the rest of the set-up stays.
    void restartDriver(engine::Size window, float pixelScale = 1);
    // Installs a host without the named methods (a host that lacks them).
    void installHostWithout(const std::vector<std::string>& missingMethods);
    // Loads the pictures (atlases and loose ones) and registers the frame lists of asset group
    // `code` (0..10) at once.
    void loadGroup(int code);
    // Runs the scene (or replaces the running one) and steps one frame.
    void runScene(engine::Scene* scene);
    // The host reports the end of the video: the end-of-video hook, then one frame, in which
    // the game thread takes the resume.
    void endVideo();
    // Steps frames until no picture is being decoded (at most `seconds` of wall time).
    bool waitForPendingLoads(double seconds = 10);

    engine::Size windowSize_{1363, 768};
    float pixelScale_ = 1;

  private:
    std::unique_ptr<testing_support::TestDriver> driver_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    RecordingHost* host_ = nullptr;
    std::unique_ptr<testing_support::TempDir> scratch_;
    std::string storeDir_;
};

}  // namespace game_testing
