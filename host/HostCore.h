// The host core every shell shares: a player's session of the game beyond its platform. It
// opens the run's files (touch script, recording, replay, state hashes, statistics), installs
// the store, the clock, strict mode and the host bridge, starts the game, and runs one frame turn
// each time the shell calls it. It never loops, sleeps or waits: the shell drives it (a desktop
// loop paced to the frame interval, a browser's animation frames) and owns the window, events,
// files, sensors, sound and videos.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Geometry.h"
#include "game/flow/KeyControls.h"
#include "host/FrameRateDisplay.h"
#include "host/FrameStatsLog.h"
#include "host/HostServices.h"
#include "host/HostSettings.h"
#include "host/InputQueue.h"
#include "host/Options.h"
#include "host/Recording.h"
#include "host/RunRecorder.h"
#include "host/RunReplayer.h"

namespace autoplay {
class Autoplayer;
}

namespace engine {
class OffscreenRenderer;
class Renderer;
class Scene;
class View;
}  // namespace engine

namespace host {

class HostView;
class NativeInterface;
class Videos;

class HostCore {
  public:
    // Exit statuses of a run.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;    // no window, the game did not start, a file not written
    static constexpr int kBadUsage = 2;  // a bad flag, script, content directory or stats file
    static constexpr int kContentError = 3;  // --strict and a content error
    static constexpr int kDiverged = 4;      // --replay left the recorded run
    // A run stopped by SIGINT or SIGTERM ends with 128 + the signal's number, as a shell
    // reports a program the signal ended.
    static constexpr int kSignalled = 128;

    // The step of a frame of fixed time (headless runs, replays of them).
    static constexpr double kFixedStep = 1.0 / 60.0;

    // Drawn over the game by the shell, under the frame rate (the title cards).
    using Overlay = std::function<void(engine::Renderer& renderer, engine::Size screen)>;
    // The shell's own input of a frame (held keys, sensors), dt seconds long.
    using FrameInput = std::function<void(double dt)>;
    // The bot's key actions (--autoplay-keys), pressed or let go: the shell presses a key that
    // stands for the action, so the press goes where a player's would.
    using KeyInput = std::function<void(KeyAction action, bool pressed)>;

    explicit HostCore(const Options& options);
    ~HostCore();
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // --- Set-up, in this order.
    // The files the options name: touch script, replay, recording, state hashes, statistics.
    // A replay's header replaces the window, route and videos of the options. kBadUsage (after
    // saying why on stderr) when one cannot be used.
    int openFiles();
    // The host's settings file in that folder ("": defaults, nothing remembered). Bad lines
    // are reported on stderr and the defaults kept for them.
    void readSettings(const std::string& configDirectory);
    // Content paths, strict mode, store, clock and the recording's view of the input.
    void installServices(const std::string& contentDirectory);
    // The host bridge: the embedding application's when given, else the host services with
    // `videos` as the player of "playVideo". The player must outlive the run.
    void installBridge(Videos& videos, std::unique_ptr<NativeInterface> bridge);
    // The view the game draws into, around the shell's window or surface: the host's overlay in
    // front (shell overlay, frame rate), and the recording's header once its size is known.
    // Called from the director's view factory while the game launches.
    engine::View* wrapView(engine::View* inner);
    // The headless surface, whose pixels the bot's stage pictures are taken from.
    void setOffscreen(engine::OffscreenRenderer* offscreen) { offscreen_ = offscreen; }
    void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
    void setFrameInput(FrameInput input) { frameInput_ = std::move(input); }
    void setKeyInput(KeyInput input) { keyInput_ = std::move(input); }
    // The game's native entry and its application's launch (which makes the view), then the
    // bot of --autoplay. kFailed when the game did not start.
    int startGame();

    // --- The frame turn.
    // One frame of dt seconds: recorded or replayed input, the bot's, the queued input (a
    // touch on a title card skips it), the shell's frame input, the videos' time, the game's
    // frame, statistics and the frame rate, the state hash, the bot's pictures and report, and
    // --route once start-up is over. A shell calls it once per frame it shows while the
    // director is animating (in the background the game stands still, cards included).
    void turn(double dt);
    // The share of real time the game runs at: the player's speed assist (1 without). A shell
    // paced to real time runs its turns that much further apart, each dt that much shorter, so
    // that every frame is the same step of the game's time; fixed steps are not touched.
    static double gameSpeed();
    // The step of the next frame of fixed time: kFixedStep, or a replayed run's own.
    double fixedStep() const;
    // Touches and tilts for the turn of a frame (frames() is the next one).
    InputQueue& input() { return input_; }
    // The player skipped the title card on screen (a click, a key).
    void skipCard();
    // The window or page was left or came back.
    void enterBackground();
    void enterForeground();
    // Pictures decoded on worker threads not delivered yet. A repeatable run (headless or
    // recorded) delivers them with frames of no game time (deliverPictures) before the next
    // turn, so that its replay sees them at the same frames.
    bool picturesPending() const;
    void deliverPictures();
    // Frames that depend on nothing but the recorded run: headless, or recorded.
    bool repeatable() const { return options_.headless || recorder_ != nullptr; }
    // Whether the next frames are drawn (a headless run draws only what it keeps).
    void setDrawing(bool drawing);

    // --- Where the run stands.
    const Options& options() const { return options_; }
    int64_t frames() const { return frame_; }
    bool contentFailed() const { return contentFailed_; }
    bool diverged() const { return replayer_ && replayer_->diverged(); }
    bool recording() const { return recorder_ != nullptr; }
    const RunReplayer* replayer() const { return replayer_.get(); }
    // The bot of --autoplay (null without) and whether it is done.
    const autoplay::Autoplayer* bot() const { return bot_.get(); }
    bool botFinished() const;
    bool statsOpen() const { return stats_.isOpen(); }
    const HostServices& services() const { return services_; }
    FrameRateDisplay& frameRate() { return frameRate_; }
    const FrameRateDisplay& frameRate() const { return frameRate_; }
    HostView* view() const { return view_; }
    bool started() const { return started_; }
    // The settings as read, and the folder they came from ("" when there is none).
    const HostSettings& settings() const { return settings_; }
    const std::string& configDirectory() const { return configDir_; }
    // Writes the settings when they differ from those read (and there is a folder for them).
    void saveSettings(const HostSettings& now);

    // --- The end.
    // After the last turn: the recording's end line, the replay's last checks.
    void endRecording();
    // The run's exit status from the shell's: the bot's report and verdict, the files' last
    // writes, strict mode, a stop by a signal (0: none) and a replay's divergence.
    int finish(int status, int stopSignal);
    // Everything the game and the run left installed is taken down; a later core in this
    // process starts afresh. The shell's own parts (sound, window) go after this.
    void tearDown();

  private:
    void logStore() const;
    // An output the options name (by its flag, e.g. "--autoplay-report") could not be written:
    // the message is said, the run goes on without that output (it is not tried again) and
    // ends with kFailed. Every output has this one rule.
    void outputFailed(const std::string& output, const std::string& message);
    void deliver(const InputEvent& event);
    // The recorded input due by that frame (--replay).
    void playRecordedInput(int64_t frame);
    // After a frame: the state's hash, once per second of game time, for --state-hash,
    // --record and --replay.
    void hashState();
    // --autoplay: the bot's inputs of this frame into the queue, before the frame.
    void botInput();
    // After the frame: a stage's last drawn frame kept, and saved once the stage is left; the
    // report rewritten.
    void botAfterFrame();
    void saveStageShot(const std::string& stage);
    // --autoplay-report, and the status the bot's run ends with.
    int finishAutoplay(int status);
    void drawOverlay(engine::Renderer& renderer);

    Options options_;
    std::vector<InputEvent> script_;
    InputQueue input_;
    std::vector<InputEvent> dueInput_;  // this frame's, in a list whose room is kept
    HostServices services_;
    Videos* videos_ = nullptr;
    FrameStatsLog stats_;
    engine::ManualClock clock_;
    engine::OffscreenRenderer* offscreen_ = nullptr;  // the shell's
    HostView* view_ = nullptr;                        // owned by the director
    Overlay overlay_;
    FrameInput frameInput_;
    KeyInput keyInput_;
    std::set<int> swallowedTouches_;  // fingers whose down skipped a card
    std::string configDir_;
    HostSettings settings_;
    FrameRateDisplay frameRate_;
    int64_t frame_ = 0;
    engine::Scene* firstScene_ = nullptr;  // compared only, never used
    bool routed_ = false;
    bool started_ = false;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<RunReplayer> replayer_;
    Recording recordingHeader_;
    bool recordingEnded_ = false;
    std::set<std::string> failedOutputs_;
    std::FILE* stateHashes_ = nullptr;
    int64_t hashedSecond_ = 0;
    std::unique_ptr<autoplay::Autoplayer> bot_;
    std::vector<uint32_t> keptFrame_;  // the last drawn frame of the stage being left
    bool drawnThisFrame_ = false;
    int stageShots_ = 0;
    bool storeOpened_ = false;  // the process-wide store is the one --data named

    std::atomic<bool> contentFailed_{false};
    std::mutex contentMutex_;
    std::string contentProblem_;
};

}  // namespace host
