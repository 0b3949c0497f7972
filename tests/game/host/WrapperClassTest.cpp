// The video bridge: request, pause of loop and music, and the resume one frame after the hook,
// also when the hook comes from the host's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/app/NativeEntry.h"
#include "game/host/NativeInterface.h"
#include "game/host/WrapperClass.h"
#include "tests/game/support/GameFixture.h"

namespace {

// Follows a video from the request to the resumed loop. playVideoForAndroid asks the host and, if
// the request is taken, pauses the director and the music; the JNI hook reports the end, and the
// next frame resumes both. The fixture's scene counts its updates in ticks_, which stands still
// while the loop is paused. Other cases start with the sound off, the loop already paused, or no
// player to take the request, and the last two call the hook from a second thread.
class WrapperClassTest : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene_ = engine::Scene::create();
        scene_->schedule([this](float) { ++ticks_; }, "tick");
        runScene(scene_.get());
        audio().playMusic("snd/Rvx_menu_looped.mp3");
        // Drops the playMusic call just made, so the tests count only what the video causes.
        audio().clearCalls();
        ticks_ = 0;
    }
    engine::RefPtr<engine::Scene> scene_;
    int ticks_ = 0;
};

TEST_F(WrapperClassTest, TheSharedInstanceIsMadeOnceAndKept) {
    WrapperClass* shared = WrapperClass::getShared();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(WrapperClass::getShared(), shared);
}

TEST_F(WrapperClassTest, AVideoRequestAsksTheHostThenPausesTheLoopAndTheMusic) {
    WrapperClass::getShared()->playVideoForAndroid(3);
    EXPECT_EQ(host().videoRequests(), std::vector<int>{3});
    EXPECT_TRUE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPaused());
    // Ten frames are stepped, but a paused loop runs no scheduled updates.
    driver().steps(10);
    EXPECT_EQ(ticks_, 0);
}

TEST_F(WrapperClassTest, TheHookResumesAtTheStartOfTheNextFrame) {
    WrapperClass::getShared()->playVideoForAndroid(1);
    Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
    // Handed over, not done yet.
    EXPECT_TRUE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPaused());
    driver().step();
    EXPECT_FALSE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(ticks_, 1) << "the resumed frame runs its updates";
}

TEST_F(WrapperClassTest, WithSoundOffTheMusicChannelIsStillPausedAndResumed) {
    bSoundStatus = false;
    WrapperClass::getShared()->playVideoForAndroid(2);
    endVideo();
    // The sound flag must not skip either call: one without the other would leave the channel in
    // the wrong state.
    EXPECT_EQ(audio().countCalls("pauseMusic"), 1);
    EXPECT_EQ(audio().countCalls("resumeMusic"), 1);
}

TEST_F(WrapperClassTest, AnAlreadyPausedLoopIsNotPausedAgainAndTheHookResumesIt) {
    // This pause does not come from the video, yet the video's end lifts it: an earlier pause does
    // not outlast a video.
    driver().director().pause();
    WrapperClass::getShared()->playVideoForAndroid(4);
    EXPECT_TRUE(driver().director().isPaused());
    endVideo();
    EXPECT_FALSE(driver().director().isPaused());
}

// No one would ever report the end of a video the host did not take: the game goes on.
TEST_F(WrapperClassTest, WithoutAVideoPlayerNothingIsPausedAndTheGameGoesOn) {
    struct Case {
        const char* pName;
        bool bHost;  // a host is installed, without "playVideo"
    };
    // The second case starts from the state the first one leaves, so it too relies on a loop and
    // music that were never paused.
    for (const Case& c : {Case{"host without a video player", true}, Case{"no host", false}}) {
        SCOPED_TRACE(c.pName);
        if (c.bHost)
            installHostWithout({"playVideo"});
        else
            host::NativeInterface::install(nullptr);
        audio().clearCalls();
        ticks_ = 0;
        WrapperClass::getShared()->playVideoForAndroid(5);
        EXPECT_FALSE(WrapperClass::isVideoPlaying());
        EXPECT_FALSE(driver().director().isPaused());
        EXPECT_TRUE(audio().isMusicPlaying());
        EXPECT_EQ(audio().countCalls("pauseMusic"), 0);
        driver().steps(3);
        EXPECT_EQ(ticks_, 3);
    }
}

TEST_F(WrapperClassTest, AVideoPlaysFromTheRequestTheHostTookUntilItsEnd) {
    EXPECT_FALSE(WrapperClass::isVideoPlaying());
    WrapperClass::getShared()->playVideoForAndroid(1);
    EXPECT_TRUE(WrapperClass::isVideoPlaying());
    endVideo();
    EXPECT_FALSE(WrapperClass::isVideoPlaying());
}

// The host calls the hook from its own thread (these also run under ThreadSanitizer).
TEST_F(WrapperClassTest, AHookFromAnotherThreadResumesOnTheGameThreadNextFrame) {
    WrapperClass::getShared()->playVideoForAndroid(1);
    std::thread hostThread([] { Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr); });
    hostThread.join();
    EXPECT_TRUE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPaused());
    // Nothing has ticked since SetUp set the count to 0, so before is 0 and the one resumed frame
    // makes it 1.
    const int before = ticks_;
    driver().step();
    EXPECT_FALSE(driver().director().isPaused());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(ticks_, before + 1);
}

TEST_F(WrapperClassTest, HooksRacingTheRunningGameLoopAreTakenOnTheGameThread) {
    constexpr int kVideos = 200;
    std::atomic<int> requested{0};
    std::atomic<int> hooked{0};
    std::thread hostThread([&] {
        while (hooked.load() < kVideos) {
            // The host thread calls the hook only while it is behind: with 5 requested and 4
            // hooked it calls once, with 5 and 5 it yields.
            if (hooked.load() < requested.load()) {
                Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
                hooked.fetch_add(1);
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (int v = 0; v < kVideos; ++v) {
        // Runs through the numbers 1 to 8: v = 7 gives 8 and v = 8 gives 1 again.
        WrapperClass::getShared()->playVideoForAndroid(1 + v % 8);
        requested.fetch_add(1);
        // hooked rises only after the hook has returned, so the hand-over for video v exists once
        // this loop ends. A step made while waiting may already have taken it; the step after the
        // loop is then an ordinary frame.
        while (hooked.load() <= v)
            driver().step();  // the game loop runs on while the host thread calls in
        driver().step();      // the frame that takes the hand-over
        ASSERT_FALSE(driver().director().isPaused()) << "video " << v;
    }
    hostThread.join();
    EXPECT_EQ(host().videoRequests().size(), static_cast<size_t>(kVideos));
    // One resume for each video: a lost hand-over would give fewer, one taken twice more.
    EXPECT_EQ(audio().countCalls("resumeMusic"), kVideos);
    EXPECT_TRUE(audio().isMusicPlaying());
}

}  // namespace
