// The end-of-video hook called from the host's own thread (run under ThreadSanitizer: the CI's
// TSan run selects the suites named with "Thread").
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/scene/Director.h"
#include "game/app/NativeEntry.h"
#include "game/host/WrapperClass.h"
#include "tests/game/support/GameFixture.h"

namespace {

// Calls the JNI end-of-video hook from a second thread while the test's own thread drives the game
// loop. A video request pauses the director and the music; the hook leaves both as they are, and a
// following frame resumes them on the game thread. The scene's callback counts frames in ticks_,
// which only the game thread touches, so it needs no lock.
class VideoHookThreadTest : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene_ = engine::Scene::create();
        scene_->schedule([this](float) { ++ticks_; }, "tick");
        runScene(scene_.get());
        audio().playMusic("snd/Rvx_menu_looped.mp3");
    }
    engine::RefPtr<engine::Scene> scene_;
    int ticks_ = 0;
};

TEST_F(VideoHookThreadTest, AHookFromAnotherThreadResumesOnTheGameThreadNextFrame) {
    WrapperClass::getShared()->playVideoForAndroid(1);
    std::thread hostThread([] { Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr); });
    // Once joined, the hook has returned, so what is still paused was left for the next frame.
    hostThread.join();
    EXPECT_TRUE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPaused());
    const int before = ticks_;
    driver().step();
    EXPECT_FALSE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(ticks_, before + 1);
}

TEST_F(VideoHookThreadTest, HooksRacingTheRunningGameLoopAreTakenOnTheGameThread) {
    constexpr int kVideos = 200;
    // The game thread alone raises requested and the host thread alone raises hooked, which gives
    // one hook for each video and none before its request.
    std::atomic<int> requested{0};
    std::atomic<int> hooked{0};
    std::thread hostThread([&] {
        while (hooked.load() < kVideos) {
            if (hooked.load() < requested.load()) {
                Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
                hooked.fetch_add(1);
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (int v = 0; v < kVideos; ++v) {
        WrapperClass::getShared()->playVideoForAndroid(1 + v % 8);
        requested.fetch_add(1);
        while (hooked.load() <= v)
            driver().step();  // the game loop runs on while the host thread calls in
        driver().step();      // the frame that takes the hand-over
        ASSERT_FALSE(driver().director().isPaused()) << "video " << v;
    }
    hostThread.join();
    EXPECT_EQ(host().videoRequests().size(), static_cast<size_t>(kVideos));
    EXPECT_EQ(audio().countCalls("resumeMusic"), kVideos);
    EXPECT_TRUE(audio().isMusicPlaying());
}

}  // namespace
