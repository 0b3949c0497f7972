// The desktop host program: sets up content, store, sound and the host services, starts the
// game through its native entry and runs its frames, in a window or headless.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "desktop/DeviceTilt.h"
#include "desktop/FrameRateDisplay.h"
#include "desktop/FrameStatsLog.h"
#include "desktop/GestureKeys.h"
#include "desktop/HostServices.h"
#include "desktop/HostSettings.h"
#include "desktop/InputQueue.h"
#include "desktop/Options.h"
#include "desktop/Recording.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReplayer.h"
#include "desktop/TitleCard.h"
#include "desktop/VideoPlayer.h"
#include "engine/core/Clock.h"
#include "engine/render/OffscreenRenderer.h"

namespace autoplay {
class Autoplayer;
}

namespace engine {
class SdlView;
class View;
class Scene;
}  // namespace engine

namespace desktop {

class HostView;

class DesktopHost {
  public:
    // The window's title.
    static constexpr const char* kWindowTitle = "Tovan";

    // Exit statuses.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;    // no window, the game did not start, a file not written
    static constexpr int kBadUsage = 2;  // a bad flag, script, content directory or stats file
    static constexpr int kContentError = 3;  // --strict and a content error
    static constexpr int kDiverged = 4;      // --replay left the recorded run
    // A headless run stopped by SIGINT or SIGTERM ends with 128 + the signal's number, as a
    // shell reports a program the signal ended.
    static constexpr int kSignalled = 128;

    explicit DesktopHost(const Options& options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    int run(const char* argv0);

    // The host bridge of an application that embeds the game (the Java host), used instead of
    // the desktop's own host services and title cards. Before run().
    void useHostBridge(std::unique_ptr<host::NativeInterface> bridge) {
        bridge_ = std::move(bridge);
    }

    // Called at the top of every turn of the frame loop with the turn's number (turns go on in
    // the background, frames do not). Tests push window events from it.
    void setLoopHook(std::function<void(int64_t turn)> hook) { loopHook_ = std::move(hook); }

    // Window events that end the title card on screen: a click, a key or button press, a
    // finger (each tap once: the mouse click a touch screen adds for a finger does not count).
    static bool skipsCard(const SDL_Event& event);
    // Events that are the player's input (a card keeps all of them from the game).
    static bool isInput(const SDL_Event& event);
    // The host's own keys, which the game never sees.
    enum class HostKey { None, Fullscreen, Quit, FrameRate };
    static HostKey hostKey(const SDL_Event& event);

    // What the run did, for tests.
    const HostServices& services() const { return services_; }
    const VideoPlayer& videos() const { return *videos_; }
    int64_t framesRun() const { return frame_; }
    const std::string& contentDirectory() const { return content_; }
    const FrameRateDisplay& frameRate() const { return frameRate_; }
    // The bot of --autoplay (null without).
    const autoplay::Autoplayer* bot() const { return bot_.get(); }
    size_t padsConnected() const { return pads_.size(); }
    // The window while the game runs (null headless and after the run).
    engine::SdlView* window() const { return window_; }
    // Where the host keeps its settings and keys ("" when there is no such folder).
    const std::string& configDirectory() const { return configDir_; }

  private:
    int setUp(const char* argv0);
    // The files of the command line: content pack, touch script, statistics.
    int openFiles(const char* argv0);
    void readConfiguration();
    // Content paths, strict mode, store, sound and clock.
    void installServices();
    engine::View* makeView();
    engine::View* makeWindow();
    int startGame();
    void logStore() const;
    int runWindowed();
    int runHeadless();
    void waitForPictures();
    void waitForEmbeddingHostsVideo();
    // One frame of dt seconds: due input, the card's time, the game's frame, statistics,
    // --route once start-up is over.
    void frame(double dt);
    void deliver(const InputEvent& event);
    // Ends the title card on screen at the player's request.
    void skipCard();
    // The recorded input due by that frame (--replay).
    void playRecordedInput(int64_t frame);
    // After a frame: the state's hash, once per second of game time, for --state-hash,
    // --record and --replay.
    void hashState();
    // After the last frame: the recording's end line, the replay's last checks.
    void endRecording();
    // Frames that depend on nothing but the recorded run: headless, or recording in the window.
    bool repeatable() const { return options_.headless || recorder_ != nullptr; }
    // --autoplay: the bot's inputs of this frame into the queue, before the frame.
    void botInput();
    // After the frame: a stage's last drawn frame kept, and saved once the stage is left; the
    // report rewritten.
    void botAfterFrame();
    void saveStageShot(const std::string& stage);
    // --autoplay-report, and the status the bot's run ends with.
    int finishAutoplay(int status);
    void pollWindowEvents();
    // True when the event was a gamepad's arrival or departure or a host key.
    bool handleHostEvent(const SDL_Event& event);
    void addPad(int deviceIndex);
    void removePad(SDL_JoystickID instance);
    void toggleFullscreen();
    bool leavesFullscreen(const SDL_Event& event) const;
    void enterBackground();
    void enterForeground();
    void drawOverlay(engine::Renderer& renderer);
    bool saveWindowScreenshot();
    int finish(int status);
    void saveSettings();
    void tearDown();

    Options options_;
    std::string content_;
    std::vector<InputEvent> script_;
    InputQueue input_;
    std::unique_ptr<GestureKeys> gestures_;
    std::unique_ptr<DeviceTilt> deviceTilt_;  // windowed runs with an accelerometer only
    HostServices services_;
    std::unique_ptr<VideoPlayer> videos_;
    TitleCard card_;
    FrameStatsLog stats_;
    engine::ManualClock clock_;
    std::unique_ptr<engine::OffscreenRenderer> offscreen_;
    engine::SdlView* window_ = nullptr;  // owned by the host view
    HostView* view_ = nullptr;           // owned by the director
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::set<int> swallowedTouches_;      // fingers whose down skipped a card
    std::set<SDL_Keycode> hostKeysDown_;  // host keys whose release the game must not see either
    std::string configDir_;
    HostSettings settings_;
    KeyBindings bindings_ = KeyBindings::defaults();
    FrameRateDisplay frameRate_;
    int64_t frame_ = 0;
    engine::Scene* firstScene_ = nullptr;  // compared only, never used
    bool routed_ = false;
    bool quit_ = false;
    bool started_ = false;
    std::string windowShotPath_;
    bool windowShotSaved_ = false;
    std::function<void(int64_t)> loopHook_;
    std::unique_ptr<host::NativeInterface> bridge_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<RunReplayer> replayer_;
    Recording recordingHeader_;
    bool recordingEnded_ = false;
    bool recordingFailed_ = false;
    std::FILE* stateHashes_ = nullptr;
    int64_t hashedSecond_ = 0;
    std::unique_ptr<autoplay::Autoplayer> bot_;
    std::vector<uint32_t> keptFrame_;  // the last drawn frame of the stage being left
    bool drawnThisFrame_ = false;
    int stageShots_ = 0;
    bool embedded_ = false;              // an embedding host's bridge is installed
    bool storeOpened_ = false;           // the process-wide store is the one --data named
    bool stopWaitingForVideos_ = false;  // one of its videos never ended

    std::atomic<bool> contentFailed_{false};
    std::mutex contentMutex_;
    std::string contentProblem_;
};

}  // namespace desktop
