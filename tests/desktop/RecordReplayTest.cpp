// Recorded runs of the real game played back: a headless replay reaches the recorded run's state
// hash at every second, recorded in a window or headless, from a script or the bot (a stage or
// the whole game); a replay whose input was changed leaves the recorded run where the change
// shows and says so; a recording the program cannot trust is refused; the player's options
// travel with the recording.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "desktop/GestureKeys.h"
#include "engine/store/KeyValueStore.h"
#include "host/Recording.h"
#include "host/StagePause.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::DesktopHost;
using host::Options;
using host::Recording;
namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A player on the forest runner stage: a tap (a punch) every half second, and every third one
// an upward swipe (a jump) instead.
std::string playerScript(int firstFrame, int lastFrame) {
    std::string script;
    for (int f = firstFrame; f < lastFrame; f += 30) {
        const bool swipe = (f / 30) % 3 == 0;
        script += std::to_string(f) + " down 700 300\n";
        script += std::to_string(f + 3) + " up 700 " + (swipe ? "500" : "300") + "\n";
    }
    return script;
}

class RecordReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        live.headless = true;
        live.strict = true;
        live.mute = true;
        live.skipVideos = true;
        live.route = 1;  // the forest runner stage
        live.data = at("data");
        live.record = at("run.txt");
        live.stateHash = at("live-hashes.txt");
    }
    std::string at(const std::string& name) const { return (temp.path() / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(at(name)) << text;
        return at(name);
    }
    // Plays the live run (recorded, its hashes written); its frames, or -1 when it failed.
    int64_t playLive() {
        DesktopHost host(live);
        const int status = host.run(nullptr);
        EXPECT_EQ(status, DesktopHost::kOk);
        return status == DesktopHost::kOk ? host.framesRun() : -1;
    }
    // Replays the recording headless; the run's status.
    int replay(const std::string& recording, const std::string& hashes) {
        Options o;
        o.replay = recording;
        o.stateHash = hashes;
        o.strict = true;
        o.headless = true;
        DesktopHost host(o);
        const int status = host.run(nullptr);
        replayFrames = host.framesRun();
        storeAccess = engine::KeyValueStore::instance().access();
        return status;
    }

    testing_support::TempDir temp;
    Options live;
    int64_t replayFrames = -1;
    engine::KeyValueStore::Access storeAccess = engine::KeyValueStore::Access::ReadWrite;
};

TEST_F(RecordReplayTest, AReplayOfARecordedRunnerStageGivesTheSameHashesEverySecond) {
    live.seconds = 8;
    live.script = write("player.txt", playerScript(60, 480));
    ASSERT_GT(playLive(), 0);
    const std::string liveHashes = readText(live.stateHash);
    ASSERT_EQ(linesOf(liveHashes).size(), 8u) << liveHashes;

    EXPECT_EQ(replay(live.record, at("replay-hashes.txt")), DesktopHost::kOk);
    EXPECT_EQ(readText(at("replay-hashes.txt")), liveHashes);
    EXPECT_EQ(replayFrames, 480);
    // The replay plays on the recorded progress, never on the player's file.
    EXPECT_EQ(storeAccess, engine::KeyValueStore::Access::MemoryOnly);

    // The recording holds the player's touches and the clock readings the game seeded with.
    const std::string recording = readText(live.record);
    EXPECT_NE(recording.find("\n60 began 1 700 300\n"), std::string::npos);
    EXPECT_NE(recording.find("\n63 ended 1 700 300\n"), std::string::npos);
    EXPECT_NE(recording.find(" clock "), std::string::npos);
}

// Every scene, played for a few seconds with taps, swipes, drags and tilts, replays exactly:
// whatever a stage draws at random or reads from the clock goes through the recording.
class EveryScene : public RecordReplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryScene, ARecordedRunOfItReplaysToTheSameHashes) {
    live.route = GetParam();
    live.seconds = 4;
    std::string script;
    for (int f = 30; f < 240; f += 15) {
        script += std::to_string(f) + " tilt " + (f % 60 == 0 ? "0.4" : "-0.3") + " 0 0\n";
        if (f % 45 == 0)
            script +=
                std::to_string(f) + " down 700 400\n" + std::to_string(f + 2) + " up 700 400\n";
        if (f % 90 == 30)
            script += std::to_string(f) + " down 300 200\n" + std::to_string(f + 3) +
                      " move 300 500\n" + std::to_string(f + 6) + " up 300 600\n";
    }
    live.script = write("player.txt", script);
    ASSERT_GT(playLive(), 0);
    const std::string liveHashes = readText(live.stateHash);
    ASSERT_EQ(linesOf(liveHashes).size(), 4u) << liveHashes;
    EXPECT_EQ(replay(live.record, at("replay-hashes.txt")), DesktopHost::kOk);
    EXPECT_EQ(readText(at("replay-hashes.txt")), liveHashes);
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryScene, ::testing::Range(0, 11));

TEST_F(RecordReplayTest, AChangedInputLeavesTheRecordedRunFromTheSecondItShowsIn) {
    live.seconds = 6;
    live.script = write("player.txt", playerScript(60, 360));
    ASSERT_GT(playLive(), 0);
    const std::vector<std::string> liveHashes = linesOf(readText(live.stateHash));
    ASSERT_EQ(liveHashes.size(), 6u);

    // The tap that ends at frame 153 (2.55 s) becomes an upward swipe: a jump, not a punch.
    std::string changed = readText(live.record);
    const std::string tap = "\n153 ended 1 700 300\n";
    const size_t at = changed.find(tap);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, tap.size(), "\n153 ended 1 700 500\n");
    const std::string recording = write("changed.txt", changed);

    EXPECT_EQ(replay(recording, this->at("changed-hashes.txt")), DesktopHost::kDiverged);
    const std::vector<std::string> hashes = linesOf(readText(this->at("changed-hashes.txt")));
    // Seconds 1 and 2 came before the change; the replay stops at the first that differs.
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_EQ(hashes[0], liveHashes[0]);
    EXPECT_EQ(hashes[1], liveHashes[1]);
    EXPECT_NE(hashes[2], liveHashes[2]);
    EXPECT_EQ(hashes[2].substr(0, 6), liveHashes[2].substr(0, 6));  // second 3, frame 179
    EXPECT_LT(replayFrames, 360);
}

TEST_F(RecordReplayTest, AReplayThatReadsTheClockWhereTheRecordedRunDidNotStops) {
    live.seconds = 3;
    live.script = write("player.txt", playerScript(60, 180));
    ASSERT_GT(playLive(), 0);
    // Without the tap's lift the game never reads the clock for the combo at frame 63.
    std::string changed = readText(live.record);
    const std::string lift = "\n63 ended 1 700 300\n";
    const size_t at = changed.find(lift);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, lift.size(), "\n");
    EXPECT_EQ(replay(write("changed.txt", changed), this->at("hashes.txt")),
              DesktopHost::kDiverged);
}

TEST_F(RecordReplayTest, ARecordingOfAnotherBuildOrFormatOrCutShortIsRefusedBeforeItPlays) {
    live.seconds = 1;
    ASSERT_GT(playLive(), 0);
    const std::string good = readText(live.record);
    const std::string build = Recording::currentBuild();
    ASSERT_NE(good.find(build), std::string::npos);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another build", replaced(build, std::string(build.size(), '0'))},
        {"another format", replaced("tovan recording 1 ", "tovan recording 2 ")},
        {"cut short", good.substr(0, good.rfind("end "))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replay(write("bad.txt", c.text), at("hashes.txt")), DesktopHost::kBadUsage)
            << c.what;
        EXPECT_EQ(replayFrames, 0) << c.what;
    }
}

TEST_F(RecordReplayTest, ARecordedRunOfTheBotReplaysWithTheBotOffToTheSameHashes) {
    // It plays the forest runner stage until it has won it, with touches and with keys only: a
    // keys player's run is recorded as the touches its keys became, on the keys' own fingers.
    for (const bool keys : {false, true}) {
        const std::string name = keys ? "keys" : "touches";
        SCOPED_TRACE(name);
        live.autoplay = true;
        live.autoplayKeys = keys;
        live.data = at(name + "-data");
        live.record = at(name + "-run.txt");
        live.stateHash = at(name + "-live-hashes.txt");
        const int64_t liveFrames = playLive();
        ASSERT_GT(liveFrames, 0);
        const std::string liveHashes = readText(live.stateHash);
        ASSERT_GE(linesOf(liveHashes).size(), 10u) << "a stage won in under 10 s";
        const std::string recording = readText(live.record);
        EXPECT_NE(recording.find(" ended "), std::string::npos) << "the bot's touches recorded";
        EXPECT_EQ(recording.find(" began 90") != std::string::npos, keys) << "the keys' fingers";

        const std::string hashes = at(name + "-replay-hashes.txt");
        EXPECT_EQ(replay(live.record, hashes), DesktopHost::kOk);
        EXPECT_EQ(readText(hashes), liveHashes);
        EXPECT_EQ(replayFrames, liveFrames);
    }
}

TEST_F(RecordReplayTest, TheBotsWholeGameRecordedReplaysToTheSameHashes) {
    live.autoplay = true;
    live.route = -1;  // from the empty save to the end, and every boss again
    const int64_t liveFrames = playLive();
    ASSERT_GT(liveFrames, 0);
    const std::string liveHashes = readText(live.stateHash);
    ASSERT_GE(linesOf(liveHashes).size(), 600u) << "the whole game in under 10 minutes";

    EXPECT_EQ(replay(live.record, at("replay-hashes.txt")), DesktopHost::kOk);
    EXPECT_EQ(readText(at("replay-hashes.txt")), liveHashes);
    EXPECT_EQ(replayFrames, liveFrames);
}

TEST_F(RecordReplayTest, WithEveryAssistOnAndHintsShownTheBotStillWinsAndTheReplayHasThem) {
    {
        // The player's options as the options screen saves them.
        engine::KeyValueStore saved(live.data);
        saved.setBool("option.noHurt", true);
        saved.setBool("option.calmScreen", true);
        saved.setBool("option.leftHanded", true);
        saved.setInteger("option.gameSpeed", 70);
    }
    live.autoplay = true;
    live.route = -1;
    live.hints = true;
    const int64_t liveFrames = playLive();
    ASSERT_GT(liveFrames, 0) << "the bot won the whole game";
    const std::string recording = readText(live.record);
    for (const char* pLine : {"store bool option.noHurt 1", "store bool option.leftHanded 1",
                              "store integer option.gameSpeed 70"})
        EXPECT_NE(recording.find(pLine), std::string::npos) << pLine;

    EXPECT_EQ(replay(live.record, at("replay-hashes.txt")), DesktopHost::kOk);
    EXPECT_EQ(readText(at("replay-hashes.txt")), readText(live.stateHash));
    EXPECT_EQ(replayFrames, liveFrames);
}

void push(SDL_Event e) {
    SDL_PushEvent(&e);
}

SDL_Event key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    return e;
}

SDL_Event click(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 400;
    e.button.y = 300;
    return e;
}

SDL_Event focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

TEST_F(RecordReplayTest, AGameRecordedInTheWindowReplaysHeadlessToTheSameHashes) {
    live.headless = false;
    live.config = at("config");
    live.seconds = 0;         // the hook closes the window
    live.skipVideos = false;  // the player clicks the title cards away
    live.route = 2;           // the ice runner stage
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    int64_t liveFrames = 0, playing = -1;
    {
        DesktopHost host(live);
        // Clicks skip the cards; once the stage plays, the keys punch (X) and jump (Space) in
        // turn for some 300 turns of the loop, each as long as the machine makes it; then the
        // window loses its focus (the stage pauses) and gets it back.
        host.setLoopHook([&](int64_t turn) {
            if (playing < 0) {
                if (host.videos().isShowing() && turn % 10 == 0) push(click(true));
                if (turn % 10 == 2) push(click(false));
                if (host::StagePause::isStagePlaying()) playing = turn;
                if (turn > 5000) push(SDL_Event{SDL_QUIT});
                return;
            }
            const int64_t t = turn - playing;
            if (t % 20 == 0) push(key(t % 60 == 0 ? SDLK_SPACE : SDLK_x, true));
            if (t % 20 == 4) push(key(t % 60 == 4 ? SDLK_SPACE : SDLK_x, false));
            if (t == 300) push(focus(false));
            if (t == 310) push(focus(true));
            if (t == 330) push(SDL_Event{SDL_QUIT});
        });
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
        liveFrames = host.framesRun();
    }
    ASSERT_GE(playing, 0) << "the stage never came";
    const std::string liveHashes = readText(live.stateHash);
    ASSERT_FALSE(liveHashes.empty());
    const std::string recording = readText(live.record);
    // The punch key's finger.
    const std::string punch =
        " began " +
        std::to_string(desktop::GestureKeys::kTouchId + static_cast<int>(KeyAction::Action)) + " ";
    for (const std::string& item :
         {std::string("\nsteps recorded\n"), std::string(" skip\n"), punch,
          std::string(" background\n"), std::string(" foreground\n")})
        EXPECT_NE(recording.find(item), std::string::npos) << item << " not recorded";

    EXPECT_EQ(replay(live.record, at("replay-hashes.txt")), DesktopHost::kOk);
    EXPECT_EQ(readText(at("replay-hashes.txt")), liveHashes);
    EXPECT_EQ(replayFrames, liveFrames);
}

}  // namespace
