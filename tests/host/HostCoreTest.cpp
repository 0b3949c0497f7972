// The host core driven by a shell of the test's own, as a browser page drives it: no window, no
// threads of the shell's, one frame turn per call, videos whose end is reported at once.
#include "host/HostCore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "game/app/NativeEntry.h"
#include "host/StagePause.h"
#include "host/Videos.h"
#include "tests/support/TempDir.h"

namespace {

using host::HostCore;

// A player without a thread of its own: each video ends as soon as the game asks for it.
class InstantVideos : public host::Videos {
  public:
    void play(int video) override {
        played.push_back(video);
        Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
    }
    void update(double) override {}
    bool skip() override { return false; }
    bool isShowing() const override { return false; }

    std::vector<int> played;
};

class HostCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* content = std::getenv("TOVAN_CONTENT");
        ASSERT_TRUE(content && *content) << "TOVAN_CONTENT names no content pack";
        content_ = content;
        options.headless = true;
        options.strict = true;
        options.data = (temp.path() / "data").string();
    }

    // The shell's part: its sound, its view, and a turn per call until `done` or the bound.
    // Returns the core's exit status.
    int play(InstantVideos& videos, int64_t maxFrames, const std::function<bool()>& done) {
        HostCore core(options);
        if (int status = core.openFiles(); status != HostCore::kOk) return status;
        core.installServices(content_);
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
        core.installBridge(videos, nullptr);
        const engine::Size window = core.options().window;
        engine::Director::instance().setViewFactory([&](const std::string&) {
            return core.wrapView(engine::HeadlessView::create("Tovan", window));
        });
        int status = core.startGame();
        // A replay runs as long as the recorded run did.
        if (const host::RunReplayer* replayer = core.replayer())
            maxFrames = replayer->recording().frames;
        while (status == HostCore::kOk && core.frames() < maxFrames && !core.diverged() &&
               !done()) {
            // Pictures decode on the engine's workers; a repeatable run takes them before its
            // next frame, with a bound for a decoder that never finishes.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (core.picturesPending() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
                core.deliverPictures();
            }
            core.turn(core.fixedStep());
        }
        if (onEnd) onEnd(core);
        core.endRecording();
        status = core.finish(status, 0);
        framesRun = core.frames();
        core.tearDown();
        engine::AudioEngine::setInstance(nullptr);
        return status;
    }

    testing_support::TempDir temp;
    std::string content_;
    host::Options options;
    std::function<void(HostCore&)> onEnd;
    int64_t framesRun = 0;
};

TEST_F(HostCoreTest, TurnsOfAShellWithoutThreadsOpenTheRoutedStageAndLeavingPausesIt) {
    options.route = 1;
    InstantVideos videos;
    bool pausedOnLeaving = false;
    onEnd = [&](HostCore& core) {
        // The page hidden: the stage in play is paused for the player.
        core.enterBackground();
        pausedOnLeaving =
            host::StagePause::isStageOnScreen() && !host::StagePause::isStagePlaying();
        core.enterForeground();
    };
    const int status = play(videos, 60 * 20, [] { return host::StagePause::isStagePlaying(); });
    EXPECT_EQ(status, HostCore::kOk);
    EXPECT_LT(framesRun, 60 * 20) << "the forest stage never came into play";
    // The intro, then the forest's own video on the way in.
    EXPECT_EQ(videos.played, (std::vector<int>{1, 3}));
    EXPECT_TRUE(pausedOnLeaving);
}

TEST_F(HostCoreTest, ARunRecordedThroughTheCoreReplaysThroughItToTheSameHashes) {
    const std::string recording = (temp.path() / "run.rec").string();
    options.record = recording;
    // Taps in the stage: the replay has to hand them to the game at the same frames.
    options.script = (temp.path() / "taps.txt").string();
    std::ofstream(options.script) << "150 down 700 300\n152 up 700 300\n200 down 700 300\n"
                                     "202 up 700 300\n";
    options.route = 1;
    InstantVideos recorded;
    ASSERT_EQ(play(recorded, 60 * 4, [] { return false; }), HostCore::kOk);
    ASSERT_EQ(framesRun, 60 * 4);

    options = host::Options{};
    options.headless = true;
    options.strict = true;
    options.replay = recording;
    InstantVideos replayed;
    EXPECT_EQ(play(replayed, 0, [] { return false; }), HostCore::kOk);
    EXPECT_EQ(framesRun, 60 * 4);
    EXPECT_EQ(replayed.played, recorded.played);
}

}  // namespace
