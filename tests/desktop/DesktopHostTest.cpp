// Whole runs of the real game in the desktop host: headless with its manual clock, and in a
// window on SDL's dummy video driver with window events pushed as a player would make
// them.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/DesktopHost.h"
#include "desktop/KeyBindings.h"
#include "desktop/WindowFit.h"
#include "engine/platform/SdlView.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/Globals.h"
#include "game/app/NativeEntry.h"
#include "game/flow/LoadScene.h"
#include "game/flow/StageScene.h"
#include "game/guide/Hints.h"
#include "game/guide/KeysScreen.h"
#include "game/guide/OptionsScreen.h"
#include "game/guide/PlayerOptions.h"
#include "game/runner/RunnerScene.h"
#include "host/StagePause.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::DesktopHost;
using host::Options;
namespace fs = std::filesystem;

// The card's background colour.
constexpr engine::Color4B kCard{16, 20, 40, 255};

// Each test adjusts the options, builds a host from them, runs it to its end and then looks at the
// host, the engine's singletons or the screenshot. By default the run is headless, muted and
// strict, with its files under a temporary folder.
class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL's dummy drivers: a window and sound with no display or device, whatever the
        // machine has (a real driver would load graphics libraries the sanitizers then blame).
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The last argument makes setenv replace a value already set. This has to come before SDL
        // starts up, which is when it picks its drivers.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A folder of this run's own: another checkout may be running the same test.
        dir = temp.path();
        options.headless = true;
        options.data = (dir / "data").string();
        options.screenshot = (dir / "shot.png").string();
        // A content error then makes run return kContentError, so each check for kOk below also
        // says that the game met none.
        options.strict = true;
        options.mute = true;
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        // The stream is a temporary: it closes at the end of this statement, so the text is in the
        // file before the path is handed out.
        std::ofstream(path) << text;
        return path;
    }
    // The screenshot's colour at a point, origin top left.
    engine::Color4B pixel(int x, int y) {
        // Reads the file written by the run, so pixel may be called only after run has returned.
        SDL_Surface* loaded = IMG_Load(options.screenshot.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        // EXPECT_NE records a failure but goes on, so a null surface has to be turned away here.
        if (!loaded) return {};
        // Whatever format the image loads in, this gives four bytes to a pixel, which the uint32_t
        // read below depends on.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        // A side effect the tests use: shotSize is valid only once pixel has been called, so they
        // compare it after a colour check.
        shotSize = {static_cast<float>(s->w), static_cast<float>(s->h)};
        // The pitch is in bytes and may include padding, so the row is found with a byte pointer
        // and only then indexed by pixel.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        engine::Color4B c;
        SDL_GetRGBA(reinterpret_cast<const uint32_t*>(row)[x], s->format, &c.r, &c.g, &c.b, &c.a);
        SDL_FreeSurface(s);
        return c;
    }
    // Alpha is left out: only the three colours tell the card from the game.
    static bool isCard(engine::Color4B c) {
        return c.r == kCard.r && c.g == kCard.g && c.b == kCard.b;
    }
    // Host calls are recorded as text with their arguments, such as "playVideo(1)", and must match
    // in full.
    static bool called(const DesktopHost& host, const std::string& call) {
        const auto& calls = host.services().calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    testing_support::TempDir temp;
    fs::path dir;
    Options options;
    engine::Size shotSize;
};

// Two seconds at 60 frames a second are 120 frames. The card lasts three seconds, so at the end it
// is still showing, no video counts as finished, and the corner pixel has the card's colour.
TEST_F(DesktopHostTest, HeadlessTheIntroCardCoversTheGameForItsFewSeconds) {
    options.seconds = 2;
    DesktopHost host(options);
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_EQ(host.framesRun(), 120);
    EXPECT_TRUE(called(host, "playVideo(1)"));
    EXPECT_TRUE(host.videos().isShowing());
    EXPECT_TRUE(host.videos().finished().empty());
    EXPECT_TRUE(isCard(pixel(20, 20)));
    EXPECT_EQ(shotSize, engine::Size(1363, 768));
    // Progress is kept where --data said.
    EXPECT_EQ(engine::KeyValueStore::instance().filePath().rfind(options.data, 0), 0u);
}

// Run 1 finds no count and reads the default 0, then stores 1; run 2 reads 1 and stores 2.
// Anything else means that progress was lost between hosts.
TEST_F(DesktopHostTest, HostsInTurnOnOneDataFolderEachKeepTheProgressAndFreeItAtTheEnd) {
    options.seconds = 1;
    for (int run = 1; run <= 2; ++run) {
        // Declared inside the loop so that it is destroyed before the next host opens the same
        // folder. A host still holding the folder would spoil the ReadWrite check of the second
        // run.
        DesktopHost host(options);
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
        engine::KeyValueStore& store = engine::KeyValueStore::instance();
        EXPECT_EQ(store.access(), engine::KeyValueStore::Access::ReadWrite) << "run " << run;
        EXPECT_EQ(store.getInteger("hostRuns", 0), run - 1) << "run " << run;
        store.setInteger("hostRuns", run);
        EXPECT_TRUE(store.flush()) << "run " << run;
    }
    // The last host has ended: the folder is free, and the game still reads what it saved.
    EXPECT_EQ(engine::KeyValueStore::instance().getInteger("hostRuns", 0), 2);
    // A second store on the same folder reads what is on disk, not what the shared instance has in
    // memory, and gets write access only if the folder was let go.
    engine::KeyValueStore next(options.data);
    EXPECT_EQ(next.access(), engine::KeyValueStore::Access::ReadWrite);
    EXPECT_EQ(next.getInteger("hostRuns", 0), 2);
}

// Three seconds of card are 180 frames, so a run of four seconds leaves 60 frames in which the
// game itself is drawn for the screenshot.
TEST_F(DesktopHostTest, HeadlessTheCardEndsAfterThreeSecondsAndTheGameGoesOn) {
    options.seconds = 4;
    options.window = {800, 480};
    int64_t endFrame = -1;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t frame) {
        // Keeps only the first frame without a card. Frame 0 is left out because a card that has
        // not come up yet looks the same here as one that has ended.
        if (endFrame < 0 && frame > 0 && !host.videos().isShowing()) endFrame = frame;
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_EQ(host.videos().finished(), std::vector<int>{1});
    EXPECT_EQ(endFrame, 180);
    EXPECT_FALSE(isCard(pixel(20, 20)));
    EXPECT_EQ(shotSize, engine::Size(800, 480));
}

// Half a second is 30 frames, far less than the card's three seconds, so the video can be listed
// as finished only because it was skipped.
TEST_F(DesktopHostTest, HeadlessWithVideosSkippedTheIntroEndsAtOnce) {
    options.seconds = 0.5;
    options.skipVideos = true;
    DesktopHost host(options);
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_EQ(host.videos().finished(), std::vector<int>{1});
    EXPECT_EQ(host.framesRun(), 30);
    EXPECT_FALSE(isCard(pixel(20, 20)));
}

TEST_F(DesktopHostTest, AnEmbeddingHostsBridgeTakesTheHostCallsAndHeadlessFramesWaitForItsVideo) {
    options.seconds = 1;
    // The callbacks below capture these by reference, so they are declared before the host and
    // outlive it.
    std::vector<std::string> calls;
    std::vector<std::thread> players;
    auto bridge = std::make_unique<host::HostMethodRegistry>();
    // The signature says one int in and nothing back, which is why the handler reads its first
    // argument as an int.
    bridge->add(
        host::kActivityClass, "playVideo", "(I)V", [&](const std::vector<host::HostArg>& args) {
            calls.push_back("playVideo(" + std::to_string(std::get<int>(args.at(0))) + ")");
            // The embedding host's player reports the end from a thread of its own.
            players.emplace_back([] { Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr); });
        });
    // Counts the frames run while the director was paused for the video. It must stay 0: the host
    // has to wait for the video's end instead of using up frames.
    int64_t pausedFrames = 0;
    DesktopHost host(options);
    host.useHostBridge(std::move(bridge));
    host.setLoopHook([&](int64_t frame) {
        if (frame > 0 && engine::Director::instance().isPaused()) ++pausedFrames;
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    // A std::thread destroyed while still joinable ends the program, so each player is joined
    // before the vector goes.
    for (std::thread& t : players)
        t.join();
    EXPECT_EQ(calls, std::vector<std::string>{"playVideo(1)"});
    // With a bridge installed the host's own services see none of the calls; the single playVideo
    // went to the handler above.
    EXPECT_TRUE(host.services().calls().empty());
    // No title card: the embedding host plays the videos.
    EXPECT_TRUE(host.videos().finished().empty());
    EXPECT_FALSE(isCard(pixel(20, 20)));
    EXPECT_EQ(pausedFrames, 0) << "game frames ran while the video played";
    // One second is still the full 60 frames: the wait for the video is not taken from the run's
    // length.
    EXPECT_EQ(host.framesRun(), 60);
}

TEST_F(DesktopHostTest, ASignalWhileWaitingForAnEmbeddingHostsVideoEndsTheRunAtOnce) {
    options.seconds = 1;
    // A player that never reports the video's end: the frames wait for it, up to 30 s.
    auto bridge = std::make_unique<host::HostMethodRegistry>();
    bridge->add(host::kActivityClass, "playVideo", "(I)V",
                [](const std::vector<host::HostArg>&) {});
    int64_t signalledAt = -1;
    DesktopHost host(options);
    host.useHostBridge(std::move(bridge));
    host.setLoopHook([&](int64_t frame) {
        if (signalledAt < 0 && engine::Director::instance().isPaused()) {
            signalledAt = frame;
            ::raise(SIGTERM);
        }
    });
    EXPECT_EQ(host.run(nullptr), DesktopHost::kSignalled + SIGTERM);
    ASSERT_GE(signalledAt, 0) << "the video never paused the frames";
    EXPECT_EQ(host.framesRun(), signalledAt) << "no frame ran after the signal";
}

TEST_F(DesktopHostTest, AScriptedTapSkipsTheCardAndNeverReachesTheGame) {
    options.seconds = 1;
    // A script line gives the frame, the action and the point; a line that starts with # is a
    // comment.
    options.script = write("tap.txt", "# skip the intro\n30 down 500 400\n32 up 500 400\n");
    int64_t endFrame = -1;
    // A starting value that no real count would give, so the check for 0 fails if the hook never
    // ran.
    size_t touchesAtEnd = 99;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t frame) {
        if (endFrame < 0 && frame > 0 && !host.videos().isShowing()) endFrame = frame;
        // Overwritten on each frame, so what remains is the count at the last one, well after the
        // finger went up at frame 32.
        touchesAtEnd = engine::Director::instance().getEventDispatcher().activeTouchCount();
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_EQ(host.videos().finished(), std::vector<int>{1});
    EXPECT_EQ(endFrame, 31);  // the tap's frame was 30
    EXPECT_EQ(touchesAtEnd, 0u);
}

TEST_F(DesktopHostTest, RouteOpensABossStageThroughTheLoadingSceneAfterStartUp) {
    options.seconds = 1;
    options.skipVideos = true;
    options.route = 7;
    struct Seen {
        int32_t prev, world;
        bool dragon;
    };
    // Takes the globals on each frame that shows the loading scene for stage 7. They are read
    // during the run because later scenes may change them.
    std::vector<Seen> loadingFor7;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t) {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        // The game's layer is the scene's first child, so that child's type tells which scene is
        // running. The test on nNextStage leaves out a loading scene meant for another stage.
        if (running && !running->getChildren().empty() &&
            dynamic_cast<LoadScene*>(running->getChildren()[0]) && nNextStage == 7)
            loadingFor7.push_back({nPrevStage, nStageNum, bDragonStage});
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    // The loading scene asks for the ice boss's video after the intro.
    EXPECT_EQ(host.videos().finished(), (std::vector<int>{1, 5}));
    // Stops the test here if the scene was never seen, since the lines below index the first
    // entry.
    ASSERT_FALSE(loadingFor7.empty());
    // Written as the world map writes them for the ice world's boss.
    EXPECT_EQ(loadingFor7[0].prev, 100);
    EXPECT_EQ(loadingFor7[0].world, 2);
    EXPECT_TRUE(loadingFor7[0].dragon);
}

TEST_F(DesktopHostTest, AScriptedTapOnTheForestIconOpensTheLoadingSceneOfTheForestStage) {
    // Eight seconds are 480 frames. The tap ends at 302, which leaves over 170 frames for the
    // change of scene.
    options.seconds = 8;
    options.skipVideos = true;
    // After the map's unlock animation; the forest icon's middle, in scene points.
    options.script = write("forest.txt", "300 down 455 189\n302 up 455 189\n");
    int64_t loadingFrame = -1;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t frame) {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        // Loading scenes shown during start-up are ignored: only one seen after the finger went up
        // at frame 302 can be the tap's doing. Once a frame is stored, later ones leave it alone.
        if (loadingFrame >= 0 || frame < 303 || !running || running->getChildren().empty()) return;
        if (dynamic_cast<LoadScene*>(running->getChildren()[0]) && nNextStage == 1)
            loadingFrame = frame;
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_GT(loadingFrame, 302);
    EXPECT_EQ(nStageNum, 1);
}

// A quarter of a second is 15 frames, so the file must have its header and then 15 lines, numbered
// from 0.
TEST_F(DesktopHostTest, StatsHaveOneLinePerFrameWithItsDrawCalls) {
    options.seconds = 0.25;
    options.stats = (dir / "stats.txt").string();
    DesktopHost host(options);
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    std::ifstream in(options.stats);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "# frame step_ms work_ms draw_calls quads");
    int frames = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // The -1 values would fail the checks below, so a field that was not filled in can't pass
        // for a real 0.
        long long frame = -1;
        double step = 0, work = -1;
        int draws = 0, quads = 0;
        ASSERT_TRUE(fields >> frame >> step >> work >> draws >> quads) << line;
        EXPECT_EQ(frame, frames);
        // One frame of the manual clock is 1000 / 60 = 16.667 ms, whatever the work took, so the
        // step can be held to a thousandth while the work only has to be no less than 0.
        EXPECT_NEAR(step, 16.667, 0.001);
        EXPECT_GE(work, 0);
        // The card alone is a background, a bar and three labels.
        EXPECT_GE(quads, 5);
        EXPECT_GE(draws, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
}

TEST_F(DesktopHostTest, StrictModeEndsTheRunOnAContentError) {
    // A pack with its marker and nothing else.
    fs::create_directories(dir / "empty");
    write("empty/.tovan-content-pack", "");
    options.content = (dir / "empty").string();
    // A full second would be 60 frames; fewer than that at the end shows that the error cut the
    // run short.
    options.seconds = 1;
    DesktopHost host(options);
    EXPECT_EQ(host.run(nullptr), DesktopHost::kContentError);
    EXPECT_LT(host.framesRun(), 60);
}

// The which field names the mouse. SDL_TOUCH_MOUSEID there marks a click that SDL made up from a
// touch, as opposed to one from a real mouse.
SDL_Event mouseButton(bool down, Uint32 which = 0, int x = 400, int y = 300) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL may report one tap twice, as a finger and as a click made from it, or the other way round.
// Only the original may skip a card, or one tap could skip two. The copies, releases and repeats
// still count as input, so isInput is true for them and false only for the focus event.
TEST(DesktopHostEvents, ClicksKeysButtonsAndFingersSkipACardEachTapOnce) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    SDL_Event mouseFinger = finger;
    // The mirror case of the touch screen's click: this id marks a finger event that SDL made from
    // a mouse.
    mouseFinger.tfinger.touchId = SDL_MOUSE_TOUCHID;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_q;
    SDL_Event repeat = key;
    // A key held down sends more SDL_KEYDOWN events with this set. They must not skip, or a key
    // still held from one card would end the next.
    repeat.key.repeat = 1;
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    const struct {
        const char* what;
        SDL_Event event;
        bool skips, isInput;
    } cases[] = {
        {"click", mouseButton(true), true, true},
        {"release", mouseButton(false), false, true},
        {"a touch screen's click", mouseButton(true, SDL_TOUCH_MOUSEID), false, true},
        {"finger", finger, true, true},
        {"a mouse's finger", mouseFinger, false, true},
        {"key", key, true, true},
        {"held key", repeat, false, true},
        {"gamepad button", button, true, true},
        {"mouse motion", motion, false, true},
        {"focus", focus, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopHost::skipsCard(c.event), c.skips) << c.what;
        EXPECT_EQ(DesktopHost::isInput(c.event), c.isInput) << c.what;
    }
}

void push(SDL_Event e) {
    // SDL copies the event into its queue, so the parameter may go out of scope straight away.
    SDL_PushEvent(&e);
}

// Pass false for down to get the matching release. The modifiers travel in the event itself, so a
// combination such as Alt+Enter needs no separate event for Alt.
SDL_Event keyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

TEST(DesktopHostEvents, TheHostKeepsFullscreenQuitAndFrameRateKeys) {
    using Key = DesktopHost::HostKey;
    const struct {
        const char* what;
        SDL_Event event;
        Key key;
    } cases[] = {
        {"F11", keyDown(SDLK_F11), Key::Fullscreen},
        {"Alt+Enter", keyDown(SDLK_RETURN, KMOD_LALT), Key::Fullscreen},
        {"right Alt+keypad Enter", keyDown(SDLK_KP_ENTER, KMOD_RALT), Key::Fullscreen},
        {"Enter alone punches", keyDown(SDLK_RETURN), Key::None},
        {"Ctrl+Q", keyDown(SDLK_q, KMOD_LCTRL), Key::Quit},
        {"Q alone", keyDown(SDLK_q), Key::None},
        {"F3", keyDown(SDLK_F3), Key::FrameRate},
        {"F4", keyDown(SDLK_F4), Key::FrameNames},
        {"a release", keyDown(SDLK_F11, KMOD_NONE, false), Key::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopHost::hostKey(c.event), c.key) << c.what;
}

TEST_F(DesktopHostTest, HeadlessTheFrameRateIsShownWhenAsked) {
    options.seconds = 1;
    options.fps = true;
    DesktopHost host(options);
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_TRUE(host.frameRate().isShown());
    // Sixty frames of game time a second, whatever the machine.
    EXPECT_EQ(host.frameRate().text().rfind("60 fps  16.7 ms a frame, ", 0), 0u)
        << host.frameRate().text();
    // Drawn at the top, right of where the pause button stands, on its dark backing over the
    // card's colour; the middle of the top and the corner stay clear.
    EXPECT_FALSE(isCard(pixel(170, 14)));
    EXPECT_TRUE(isCard(pixel(1363 / 2 + 100, 14)));
    EXPECT_TRUE(isCard(pixel(20, 20)));
}

// Runs with a real loop and window, where the hook is given the turn of the loop. The config
// folder is set too, so that the window settings and key bindings are read and written under the
// test's own folder.
class WindowedHostTest : public DesktopHostTest {
  protected:
    void SetUp() override {
        // Has to come first: it names the dummy drivers that SDL_InitSubSystem looks up further
        // down.
        DesktopHostTest::SetUp();
        options.headless = false;
        options.config = (dir / "config").string();
        // The tests' environment names SDL's dummy video driver; without it (a run by
        // hand with no display) there is no window to test.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    }

    // Opens the stage of that route, loses the window's focus mid-stage and gets it back.
    void playLosingFocus(int route);
};

// The hook runs before the turn's events are handled, so an event pushed on turn 4 shows its
// effect from turn 5. The entries of finishedAt follow the turns: entry 4 was taken before the
// real click was handled and entry 5 after it.
TEST_F(WindowedHostTest, AClickSkipsTheIntroCardAndATouchScreensCopyOfItDoesNot) {
    options.seconds = 0;  // ends itself after its turns
    std::vector<int> finishedAt;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t turn) {
        SDL_Event e;
        if (turn == 2) {
            e = mouseButton(true, SDL_TOUCH_MOUSEID);
            SDL_PushEvent(&e);
        }
        if (turn == 4) {
            e = mouseButton(true);
            SDL_PushEvent(&e);
        }
        if (turn == 5) {
            e = mouseButton(false);
            SDL_PushEvent(&e);
        }
        if (turn == 8) push(SDL_Event{SDL_QUIT});
        finishedAt.push_back(static_cast<int>(host.videos().finished().size()));
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    // Guards the two indexed reads below; the quit at turn 8 leaves enough entries when all goes
    // well.
    ASSERT_GT(finishedAt.size(), 6u);
    EXPECT_EQ(finishedAt[4], 0);  // the touch screen's click at turn 2 skipped nothing
    EXPECT_EQ(finishedAt[5], 1);  // the click at turn 4 did
    EXPECT_EQ(host.videos().finished(), std::vector<int>{1});
    // The click was the card's: the game saw no touch begin, so none is in progress.
    EXPECT_EQ(engine::Director::instance().getEventDispatcher().activeTouchCount(), 0u);
    EXPECT_FALSE(isCard(pixel(20, 20)));
}

TEST_F(WindowedHostTest, LosingFocusStopsTheFramesUntilItComesBack) {
    // Counted in turns of the loop, not in time, which a loaded machine stretches.
    options.seconds = 0;
    std::vector<bool> animating;
    int64_t framesInBackground = -1;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t turn) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        if (turn == 3) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
        }
        if (turn == 4) framesInBackground = host.framesRun();
        if (turn == 8) {
            EXPECT_EQ(host.framesRun(), framesInBackground);
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&e);
        }
        if (turn == 11) push(SDL_Event{SDL_QUIT});
        animating.push_back(engine::Director::instance().isAnimating());
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    ASSERT_GT(animating.size(), 10u);
    EXPECT_TRUE(animating[3]);
    EXPECT_FALSE(animating[4]);
    EXPECT_FALSE(animating[8]);
    EXPECT_TRUE(animating[9]);
    EXPECT_GT(host.framesRun(), framesInBackground);
    // The window's screenshot is the scene at its launch size (the default, fitted to the
    // test display's 1024x768); the card is still up.
    EXPECT_TRUE(isCard(pixel(20, 20)));
    EXPECT_EQ(shotSize, engine::Director::instance().getWinSize());
    EXPECT_LE(shotSize.width, 1024);
}

TEST_F(WindowedHostTest, APipeAsTheGamepadMappingFileHoldsNothingUp) {
    fs::create_directories(options.config);
    ASSERT_EQ(::mkfifo((fs::path(options.config) / "gamecontrollerdb.txt").c_str(), 0644), 0);
    options.seconds = 0.2;
    DesktopHost host(options);
    EXPECT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_GT(host.framesRun(), 0);
}

TEST_F(WindowedHostTest, SecondsEndARunWhoseWindowNeverHasTheFocus) {
    // Another window took the focus at once, and keeps it: the game stands still, and the run
    // still ends when its seconds are up. A turn in the background waits 0.05 s, so a
    // thousand turns are far more than the run's second.
    options.seconds = 1;
    bool quitByTheTest = false;
    DesktopHost host(options);
    host.setLoopHook([&](int64_t turn) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        if (turn == 1) SDL_PushEvent(&e);
        if (turn == 1000) {
            quitByTheTest = true;
            push(SDL_Event{SDL_QUIT});
        }
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_FALSE(quitByTheTest);
    EXPECT_FALSE(engine::Director::instance().isAnimating());
}

// Counts the touches that get through to the game. The comparison in onTouchBegan is true from the
// first touch on, so the probe accepts each one and is also told of its end.
struct TouchProbe : engine::Layer {
    int began = 0, ended = 0;
    bool onTouchBegan(engine::Touch*) override { return ++began > 0; }
    void onTouchEnded(engine::Touch*) override { ++ended; }
};

// In front of everything in the scene, taking every touch without swallowing it.
TouchProbe* addProbe(engine::Scene* scene) {
    auto* probe = engine::makeAutoreleased<TouchProbe>();
    probe->setTouchMode(engine::Layer::TouchMode::OneByOne);
    probe->setTouchEnabled(true);
    // The scene takes over the autoreleased probe. The pointer given back owns nothing, so tests
    // use it only while the host of that run is still alive.
    scene->addChild(probe, 100000);
    return probe;
}

// A file that can't be opened gives an empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the host until the world map is on screen, then hands each turn to step with the turn
// counted from there; the run ends when step returns false (or at the run's --seconds).
void runOnTheMap(DesktopHost& host,
                 const std::function<bool(int64_t turn, engine::Scene* map)>& step) {
    int64_t mapTurn = -1;
    host.setLoopHook([&](int64_t turn) {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        if (mapTurn < 0) {
            // The map is taken to be the first running scene that has a child, is not the loading
            // scene and is no longer in a transition. Until then step is not called, so callers
            // may add to the scene on their turn 0.
            if (!running || running->getChildren().empty() ||
                dynamic_cast<LoadScene*>(running->getChildren()[0]) ||
                engine::Director::instance().isInTransition())
                return;
            mapTurn = turn;
        }
        // Turns are counted from the map: if it came on turn 40, step gets 0 then and 1 on turn
        // 41. This keeps callers free of how long start-up takes.
        if (!step(turn - mapTurn, running)) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    // A failed ASSERT leaves this helper only, not the test that called it, so a caller has to
    // check for itself that its pointers were set.
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_GE(mapTurn, 0) << "the map never came";
}

TEST_F(WindowedHostTest, ATouchScreensTapReachesTheGameOnceThoughSdlAlsoReportsAClick) {
    options.skipVideos = true;
    TouchProbe* probe = nullptr;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene* map) {
        if (turn == 0) {
            probe = addProbe(map);
            // Pushes each half of the tap as the pair SDL would report: the finger event, then the
            // click made from it. Finger positions are fractions of the window, so 0.9 of 1363 is
            // about 1227 and 0.1 of 768 about 77, the point given to the click.
            for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
                SDL_Event e{};
                e.type = type;
                e.tfinger.touchId = 1;
                e.tfinger.fingerId = 7;
                e.tfinger.x = 0.9f;
                e.tfinger.y = 0.1f;
                push(e);
                push(mouseButton(type == SDL_FINGERDOWN, SDL_TOUCH_MOUSEID, 1227, 77));
            }
        }
        // The events pushed on turn 0 need later turns to be handled before the counts are read.
        return turn < 5;
    });
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->began, 1);
    EXPECT_EQ(probe->ended, 1);
}

TEST_F(WindowedHostTest, TheWindowIsTovanAndTheHostsKeysNeverReachTheGame) {
    options.skipVideos = true;
    TouchProbe* probe = nullptr;
    std::string title;
    std::vector<bool> fullscreen;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene* map) {
        if (turn == 0) {
            title = SDL_GetWindowTitle(host.window()->window());
            probe = addProbe(map);
        }
        // Each key is pressed and released; the turn after shows what it did.
        const SDL_Event keys[] = {keyDown(SDLK_F11), keyDown(SDLK_RETURN, KMOD_LALT),
                                  keyDown(SDLK_F3)};
        // Gives each key ten turns: pressed on the second, released on the third and looked at on
        // the last. Alt+Enter, for instance, goes down on turn 11 and up on turn 12, and the
        // window is checked on turn 19.
        const int64_t i = turn / 10;
        if (i < 3 && turn % 10 == 1) push(keys[i]);
        if (i < 3 && turn % 10 == 2) {
            SDL_Event up = keys[i];
            up.type = SDL_KEYUP;
            push(up);
        }
        if (i < 3 && turn % 10 == 9) fullscreen.push_back(host.window()->isFullscreen());
        return turn < 30;
    });
    EXPECT_EQ(title, "Tovan");
    // F11 turned fullscreen on, Alt+Enter turned it off again and F3 left it alone.
    EXPECT_EQ(fullscreen, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(host.frameRate().isShown());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->began, 0) << "Alt+Enter never became a punch";
}

TEST_F(WindowedHostTest, EscapeOnTheMapLeavesFullscreenAndTapsNothing) {
    options.skipVideos = true;
    options.fullscreen = true;
    TouchProbe* probe = nullptr;
    bool fullscreenAtStart = false;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene* map) {
        if (turn == 0) {
            // Taken before Escape is pressed, so the test can't pass merely because the window
            // never was in fullscreen.
            fullscreenAtStart = host.window()->isFullscreen();
            probe = addProbe(map);
        }
        if (turn == 1) push(keyDown(SDLK_ESCAPE));
        if (turn == 2) push(keyDown(SDLK_ESCAPE, KMOD_NONE, false));
        return turn < 10;
    });
    EXPECT_TRUE(fullscreenAtStart);
    EXPECT_FALSE(host.window()->isFullscreen());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->began, 0) << "no tap on the map where a stage's pause button would be";
}

// The run is set for 30 seconds, so ending with fewer than 10 frames can only come from the key
// pressed on turn 3.
TEST_F(WindowedHostTest, CtrlQLeavesAtOnce) {
    options.seconds = 30;
    DesktopHost host(options);
    host.setLoopHook([](int64_t turn) {
        if (turn == 3) push(keyDown(SDLK_q, KMOD_LCTRL));
    });
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    EXPECT_LT(host.framesRun(), 10);
}

TEST_F(WindowedHostTest, TheWindowsSizeAndFullscreenAreKeptInTheHostsOwnSettings) {
    const fs::path settings = dir / "config" / "settings.ini";
    // Each run ends itself after its turns: a run of so many seconds could end before them on
    // a loaded machine, whose first frames can take most of that time.
    options.seconds = 0;
    {
        // The block destroys this host before the settings are read and before the next host
        // starts on the same config folder.
        DesktopHost host(options);
        host.setLoopHook([&](int64_t turn) {
            // The quit waits until turn 4, which gives the host a turn to take in the new size
            // before it ends.
            if (turn == 2) SDL_SetWindowSize(host.window()->window(), 900, 500);
            if (turn == 4) push(SDL_Event{SDL_QUIT});
        });
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    }
    const std::string text = readText(settings);
    EXPECT_NE(text.find("window = 900x500\nfullscreen = no\n"), std::string::npos) << text;
    EXPECT_EQ(readText(dir / "data" / "store.xml").find("900"), std::string::npos)
        << "not in the game's store";

    struct Seen {
        engine::Size scene;
        bool fullscreen = false;
    };
    // Starts a new host on the same folders and reports how it opened. The state is taken on turn
    // 0, before F11 is pressed on turn 2, so a run's own F11 shows only in what the next run
    // reports.
    auto start = [&](bool pressF11) {
        Seen seen;
        DesktopHost host(options);
        host.setLoopHook([&](int64_t turn) {
            if (turn == 0) {
                seen.scene = engine::Director::instance().getWinSize();
                seen.fullscreen = host.window()->isFullscreen();
            }
            if (turn == 2 && pressF11) push(keyDown(SDLK_F11));
            if (turn == 4) push(SDL_Event{SDL_QUIT});
        });
        EXPECT_EQ(host.run(nullptr), DesktopHost::kOk);
        return seen;
    };
    Seen second = start(true);
    EXPECT_EQ(second.scene, engine::Size(900, 500)) << "the game is laid out for the last size";
    EXPECT_FALSE(second.fullscreen);
    Seen third = start(false);
    EXPECT_TRUE(third.fullscreen) << "left in fullscreen, started in fullscreen";
    EXPECT_EQ(third.scene, engine::Size(900, 500));
    // The command line wins over what was remembered.
    options.windowGiven = true;
    options.window = {640, 480};
    Seen fourth = start(false);
    EXPECT_EQ(fourth.scene, engine::Size(640, 480));
    // The third run was still in fullscreen when it ended, so a remembered state would be true
    // here; the given size opens a window instead.
    EXPECT_FALSE(fourth.fullscreen);
}

// A size remembered from a bigger screen opens fitted to this one (the test display's 1024x768)
// with its shape kept and its title bar on the screen; what is kept afterwards is that size.
TEST_F(WindowedHostTest, ASizeRememberedFromABiggerScreenOpensFittedToThisOne) {
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "settings.ini") << "window = 2560x1080\n";
    options.seconds = 0;
    engine::Size scene;
    int x = -1, y = -1;
    SDL_Rect screen{};
    {
        DesktopHost host(options);
        host.setLoopHook([&](int64_t turn) {
            if (turn == 0) {
                scene = engine::Director::instance().getWinSize();
                SDL_GetWindowPosition(host.window()->window(), &x, &y);
                SDL_GetDisplayUsableBounds(0, &screen);
            }
            if (turn == 2) push(SDL_Event{SDL_QUIT});
        });
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    }
    ASSERT_GT(screen.w, 0);
    EXPECT_LE(scene.width, static_cast<float>(screen.w));
    EXPECT_LE(scene.height + desktop::WindowFit::kTitleBar, static_cast<float>(screen.h));
    EXPECT_NEAR(scene.width / scene.height, 2560.0f / 1080.0f, 0.01f);
    EXPECT_GE(x, screen.x);
    EXPECT_GE(y - desktop::WindowFit::kTitleBar, screen.y);
    EXPECT_LE(x + scene.width, static_cast<float>(screen.x + screen.w));
    const std::string kept = readText(dir / "config" / "settings.ini");
    EXPECT_NE(kept.find("window = " + std::to_string(static_cast<int>(scene.width)) + "x" +
                        std::to_string(static_cast<int>(scene.height)) + "\n"),
              std::string::npos)
        << kept;
}

// The map's sound switch is kept in the host's settings; --mute starts it off and keeps nothing.
TEST_F(WindowedHostTest, TheSoundSwitchIsRememberedAndMuteShowsItOff) {
    const fs::path settings = dir / "config" / "settings.ini";
    options.seconds = 0;
    options.mute = false;  // SDL's dummy sound driver
    auto run = [&](const std::function<void()>& atStart) {
        bool atStartSound = true;
        DesktopHost host(options);
        host.setLoopHook([&](int64_t turn) {
            if (turn == 0) {
                atStartSound = bSoundStatus;
                if (atStart) atStart();
            }
            if (turn == 2) push(SDL_Event{SDL_QUIT});
        });
        EXPECT_EQ(host.run(nullptr), DesktopHost::kOk);
        return atStartSound;
    };
    // The player switches the sound off, as the map's switch does.
    EXPECT_TRUE(run([] { bSoundStatus = false; }));
    EXPECT_NE(readText(settings).find("sound = off\n"), std::string::npos) << readText(settings);
    EXPECT_FALSE(run([] { bSoundStatus = true; })) << "the next launch starts with it off";
    EXPECT_TRUE(run(nullptr)) << "switched on again, kept on";
    EXPECT_NE(readText(settings).find("sound = on\n"), std::string::npos);

    options.mute = true;
    EXPECT_FALSE(run(nullptr)) << "--mute shows the switch off";
    EXPECT_NE(readText(settings).find("sound = on\n"), std::string::npos)
        << "--mute is not the player's switch";
}

TEST_F(WindowedHostTest, KeysComeFromTheBindingFileWrittenWithTheDefaultsOnTheFirstRun) {
    options.seconds = 0.2;
    {
        DesktopHost host(options);
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
    }
    const fs::path keys = dir / "config" / "keys.ini";
    EXPECT_EQ(readText(keys), desktop::KeyBindings::defaultFileText());
    {
        // A line the game cannot read is shown on screen with its number, not only said on
        // the console.
        std::ofstream(keys) << "action = K\ncombo = NoSuchKey\n";
        // Ended by a quit after the frame looked at, however long its frames take.
        options.seconds = 0;
        DesktopHost host(options);
        bool shown = false;
        host.setLoopHook([&](int64_t turn) {
            if (turn == 2) shown = host.notice().isShown();
            if (turn == 3) push(SDL_Event{SDL_QUIT});
        });
        ASSERT_EQ(host.run(nullptr), DesktopHost::kOk);
        EXPECT_TRUE(shown);
        EXPECT_EQ(host.notice().lines(),
                  std::vector<std::string>{"keys.ini: line 2: unknown key 'NoSuchKey'"});
    }

    std::ofstream(keys) << "punch = K\n";
    options.seconds = 0;
    options.skipVideos = true;
    TouchProbe* probe = nullptr;
    std::vector<int> began;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene* map) {
        if (turn == 0) {
            probe = addProbe(map);
        }
        if (turn == 1) push(keyDown(SDLK_x));  // the default punch, replaced
        if (turn == 2) push(keyDown(SDLK_x, KMOD_NONE, false));
        if (turn == 9) began.push_back(probe->began);
        if (turn == 10) push(keyDown(SDLK_k));
        if (turn == 11) push(keyDown(SDLK_k, KMOD_NONE, false));
        if (turn == 19) began.push_back(probe->began);
        return turn < 20;
    });
    EXPECT_EQ(began, (std::vector<int>{0, 1}));
}

TEST_F(WindowedHostTest, LosingFocusMidStagePressesThePauseButtonForThePlayer) {
    // A runner stage (the ice world's, which shows no video of its own) and a boss stage.
    for (const int route : {2, 9}) {
        // Adds the route to any failure message, since both runs go through the same checks. A
        // failed ASSERT leaves only playLosingFocus, so the other route is still tried.
        SCOPED_TRACE(route);
        playLosingFocus(route);
    }
}

void WindowedHostTest::playLosingFocus(int route) {
    options.skipVideos = true;
    options.route = route;
    StageScene* stage = nullptr;
    int64_t playing = -1;
    struct Seen {
        bool paused, animating;
        std::string state;  // what else was true then, for a failure's message
    };
    std::vector<Seen> seen;
    DesktopHost host(options);
    auto describe = [&](int64_t t) {
        engine::Director& director = engine::Director::instance();
        engine::Scene* running = director.getRunningScene();
        std::ostringstream out;
        out << std::boolalpha << "turn " << t << " of the stage (in play from the map's turn "
            << playing << "), frame " << host.framesRun() << ", game time "
            << director.getGameTime() << " s: stage running "
            << (running && !running->getChildren().empty() && running->getChildren()[0] == stage)
            << ", in play " << host::StagePause::isStagePlaying() << ", in transition "
            << director.isInTransition() << ", loop paused " << director.isPaused()
            << ", pause button shown " << stage->pPauseItem->isVisible() << " enabled "
            << stage->pPauseItem->isEnabled() << ", card showing " << host.videos().isShowing();
        return out.str();
    };
    runOnTheMap(host, [&](int64_t turn, engine::Scene*) {
        if (playing < 0) {
            if (!host::StagePause::isStagePlaying()) return turn < 3000;
            playing = turn;
            engine::Scene* running = engine::Director::instance().getRunningScene();
            stage = dynamic_cast<StageScene*>(running->getChildren()[0]);
            if (!stage) return false;
        }
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        const int64_t t = turn - playing;
        if (t == 5) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            push(e);
        }
        if (t == 15) {
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            push(e);
        }
        if (t == 4 || t == 6 || t == 14 || t == 16 || t == 80)
            seen.push_back({stage->pauseOverlay.isPaused(),
                            engine::Director::instance().isAnimating(), describe(t)});
        return t < 80;
    });
    ASSERT_GE(playing, 0) << "the stage never came";
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen[0].paused) << seen[0].state;
    EXPECT_TRUE(seen[1].paused) << "pressed as the focus went; before: " << seen[0].state
                                << "; after: " << seen[1].state;
    EXPECT_FALSE(seen[1].animating) << seen[1].state;
    EXPECT_TRUE(seen[2].paused) << seen[2].state;
    EXPECT_TRUE(seen[3].animating) << "back in the foreground; " << seen[3].state;
    EXPECT_TRUE(seen[3].paused) << "the overlay waits for the player; " << seen[3].state;
    EXPECT_TRUE(seen[4].paused) << seen[4].state;
    EXPECT_TRUE(stage->pauseOverlay.isWaitingForChoice()) << seen[4].state;
}

TEST_F(WindowedHostTest, AGamepadPluggedInWhilePlayingWorksAndItsUnplugIsNoticed) {
    options.skipVideos = true;
    TouchProbe* probe = nullptr;
    int device = -1;
    SDL_Joystick* stick = nullptr;
    struct Seen {
        size_t pads;
        int began;
    };
    std::vector<Seen> seen;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene* map) {
        if (turn == 0) {
            probe = addProbe(map);
            // The dummy driver's window never has the focus, without which SDL drops pad input.
            SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
            // A pad as SDL's own virtual device: announced like one plugged in.
            device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
            // The test's own handle, needed to move the virtual buttons. The host has to notice
            // the device and open it for itself, which padsConnected shows.
            stick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        }
        // Without a virtual device there is nothing to test: the run ends at once and the
        // assertion on stick fails with SDL's message.
        if (!stick) return false;
        if (turn == 5) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
        if (turn == 6) SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
        // Turn 4 is before the button goes down on turn 5, turn 14 well after it comes up on turn
        // 6, so the difference in began is that single press.
        if (turn == 4 || turn == 14) seen.push_back({host.padsConnected(), probe->began});
        if (turn == 15) {
            // The handle is closed before its device is taken away. The host then has five turns
            // to notice the loss before the last sample.
            SDL_JoystickClose(stick);
            SDL_JoystickDetachVirtual(device);
        }
        if (turn == 20) {
            seen.push_back({host.padsConnected(), probe->began});
            return false;
        }
        return true;
    });
    // Undone before the assertions, which may leave the test early and would otherwise carry the
    // hint over into later tests in the same process.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].pads, 1u) << "opened when it arrived";
    EXPECT_EQ(seen[0].began, 0);
    EXPECT_EQ(seen[1].began, 1) << "its A button jumped: one touch";
    // Only the host's count of pads is checked here: it must fall back to 0 once the device is
    // gone, with no help from the game.
    EXPECT_EQ(seen[2].pads, 0u) << "closed when it left";
}

SDL_Event padButton(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

TEST_F(WindowedHostTest, OnTheOptionsScreenKeysAndPadButtonsChooseAndChangeItsRows) {
    options.skipVideos = true;
    struct Seen {
        bool bOpen;
        OptionsScreen::Row focus;
        int nMusic;
        Hints::Input input;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        const OptionsScreen* screen = OptionsScreen::current();
        seen.push_back({screen != nullptr, screen ? screen->focused() : OptionsScreen::Row::Count,
                        PlayerOptions::current().nMusicVolume, Hints::input()});
    };
    auto tap = [](const SDL_Event& down, const SDL_Event& up) {
        push(down);
        push(up);
    };
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene*) {
        switch (turn) {
            case 0:
                tap(keyDown(SDLK_o), keyDown(SDLK_o, KMOD_NONE, false));
                break;
            case 3:
                look();
                // Up jumps on a runner; here it goes round to the last row.
                tap(keyDown(SDLK_UP), keyDown(SDLK_UP, KMOD_NONE, false));
                break;
            case 6:
                look();
                tap(padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true),
                    padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false));
                break;
            case 9:
                look();
                // Left steers the boat at sea; here it presses the music's − button.
                tap(keyDown(SDLK_LEFT), keyDown(SDLK_LEFT, KMOD_NONE, false));
                break;
            case 12:
                look();
                tap(padButton(SDL_CONTROLLER_BUTTON_START, true),
                    padButton(SDL_CONTROLLER_BUTTON_START, false));
                break;
            case 15:
                look();
                return false;
            default:
                break;
        }
        return true;
    });
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[0].bOpen) << "O opened the screen";
    EXPECT_EQ(seen[0].input, Hints::Input::Keys);
    EXPECT_EQ(seen[1].focus, OptionsScreen::Row::Back);
    EXPECT_EQ(seen[2].focus, OptionsScreen::Row::Music) << "the pad's D-pad";
    EXPECT_EQ(seen[2].input, Hints::Input::Pad);
    EXPECT_EQ(seen[3].nMusic, 90);
    EXPECT_FALSE(seen[4].bOpen) << "Start (pause) went back";
}

// The player changes a key on the options screen with keys alone; the next launch plays with it.
TEST_F(WindowedHostTest, AKeyRemappedOnTheOptionsScreenDoesItsActionAfterARelaunch) {
    options.skipVideos = true;
    // Presses, one every few turns: each a key down and up, what is seen after the last.
    auto play = [&](const std::vector<SDL_Keycode>& keys, const std::function<void()>& after) {
        DesktopHost host(options);
        runOnTheMap(host, [&](int64_t turn, engine::Scene*) {
            const auto i = static_cast<size_t>(turn / 3);
            if (turn % 3 != 0) return true;
            if (i > 0) after();
            if (i == keys.size()) return false;
            push(keyDown(keys[i]));
            push(keyDown(keys[i], KMOD_NONE, false));
            return true;
        });
    };
    std::vector<SDL_Keycode> toSound = {SDLK_o, SDLK_UP, SDLK_UP, SDLK_RETURN};  // O, Keys row
    for (int i = 0; i < 11; ++i)
        toSound.push_back(SDLK_DOWN);  // down the rows to "sound"
    toSound.push_back(SDLK_RETURN);
    toSound.push_back(SDLK_m);  // the menu's key
    std::vector<std::string> said;
    play(toSound, [&] {
        const auto* keys = dynamic_cast<const KeysScreen*>(KeyControls::onScreen());
        said.push_back(keys ? keys->status() : "");
    });
    ASSERT_EQ(said.size(), toSound.size());
    EXPECT_EQ(said[said.size() - 2].find("Press the new key or pad button for sound"), 0u)
        << said[said.size() - 2];
    EXPECT_EQ(said.back(), "M is now sound (moved from menu)");
    const std::string file = readText(dir / "config" / desktop::KeyBindings::kFileName);
    EXPECT_NE(file.find("\nsound = M\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nmenu = \n"), std::string::npos) << file;

    // Relaunched: the old key does nothing, the new one switches the sound.
    std::vector<bool> sound;
    play({SDLK_v, SDLK_m}, [&] { sound.push_back(bSoundStatus); });
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(sound[0], !options.mute) << "V switched nothing";
    EXPECT_NE(sound[1], sound[0]) << "M switched the sound";
}

// While the keys screen waits for a new key, the pad's stick neither moves its highlight nor
// ends the wait; a pad button then takes the action.
TEST_F(WindowedHostTest, TheStickWaitsWithTheKeysScreenForTheNewButton) {
    options.skipVideos = true;
    auto stick = [](double share) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
        e.caxis.value = static_cast<Sint16>(share * 32767);
        return e;
    };
    // O, up twice to the Keys row, Enter opens the keys screen; Enter again listens for the
    // first row's key.
    const std::vector<SDL_Keycode> keys = {SDLK_o, SDLK_UP, SDLK_UP, SDLK_RETURN, SDLK_RETURN};
    struct Seen {
        bool bListening = false;
        size_t focus = 0;
        std::string status;
    };
    std::vector<Seen> seen;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene*) {
        const auto i = static_cast<size_t>(turn / 3);
        if (turn % 3 != 0) return true;
        const auto* screen = dynamic_cast<const KeysScreen*>(KeyControls::onScreen());
        if (i >= keys.size())
            seen.push_back({screen && screen->isListening(), screen ? screen->focused() : 99,
                            screen ? screen->status() : ""});
        if (i < keys.size()) {
            push(keyDown(keys[i]));
            push(keyDown(keys[i], KMOD_NONE, false));
        } else if (i == keys.size()) {
            push(stick(1.0));  // pushed down and held
        } else if (i == keys.size() + 1) {
            push(stick(0.0));  // back to the middle
            push(padButton(SDL_CONTROLLER_BUTTON_Y, true));
            push(padButton(SDL_CONTROLLER_BUTTON_Y, false));
        } else {
            return false;
        }
        return true;
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].bListening) << seen[0].status;
    EXPECT_TRUE(seen[1].bListening) << "the stick did not end the wait: " << seen[1].status;
    EXPECT_EQ(seen[1].focus, seen[0].focus) << "nor move the highlight";
    EXPECT_FALSE(seen[2].bListening);
    EXPECT_EQ(seen[2].focus, seen[0].focus);
    EXPECT_NE(seen[2].status.find("pad y"), std::string::npos) << seen[2].status;
}

// A pad player opens the options with a shoulder button, and hints name the pad's buttons.
TEST_F(WindowedHostTest, APadsLeftShoulderOpensTheOptionsAndHintsNameItsButtons) {
    options.skipVideos = true;
    bool open = false;
    Hints::Input input = Hints::Input::Touch;
    DesktopHost host(options);
    runOnTheMap(host, [&](int64_t turn, engine::Scene*) {
        if (turn == 0) {
            push(padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true));
            push(padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false));
        }
        if (turn < 3) return true;
        open = OptionsScreen::current() != nullptr;
        input = Hints::input();
        return false;
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(input, Hints::Input::Pad);
    EXPECT_EQ(Hints::text(Hints::Hint::Jump, Hints::Input::Pad), "Press D-pad up to jump");
    EXPECT_EQ(Hints::text(Hints::Hint::Punch, Hints::Input::Pad).find("Press B"), 0u)
        << Hints::text(Hints::Hint::Punch, Hints::Input::Pad);
}

}  // namespace
