// The host core's set-up, frame turn and tear-down.
#include "host/HostCore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "autoplay/Autoplayer.h"
#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/sprites/FrameNames.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/FontCache.h"
#include "game/app/NativeEntry.h"
#include "game/app/StateHash.h"
#include "game/guide/Hints.h"
#include "game/guide/PlayerOptions.h"
#include "game/host/NativeInterface.h"
#include "host/HostView.h"
#include "host/StagePause.h"
#include "host/StageRoute.h"
#include "host/TouchScript.h"
#include "host/Videos.h"

namespace host {

namespace {
// Runs one game session around the engine, from options to exit code. The set-up steps build on
// each other: openFiles() makes the replayer and recorder, installServices() picks the store and
// clock from them, and wrapView() must have supplied a view by the time startGame() has launched
// the application. After that turn() runs one frame at a time, feeding recorded, scripted and bot
// input to the game and hashing its state. endRecording() and then finish() settle the result, and
// tearDown() undoes the global engine settings. frame_ is the shared count that input, recording
// and statistics go by.
void complain(const std::string& message) {
    std::fprintf(stderr, "tovan: %s\n", message.c_str());
}
}  // namespace

HostCore::HostCore(const Options& options) : options_(options) {}

HostCore::~HostCore() {
    tearDown();
}

// Opens the files named in the options and stops at the first that fails, before the game has
// started. A replay also rewrites options_ here, so code that reads the window, route or video
// options has to run after this.
int HostCore::openFiles() {
    std::string error;
    if (!options_.script.empty() && !TouchScript::load(options_.script, script_, error)) {
        complain("--script: " + error);
        return kBadUsage;
    }
    // Script events share one queue with the bot's input; turn() takes them out by frame number.
    for (const InputEvent& e : script_)
        input_.push(e);
    if (!options_.replay.empty()) {
        Recording recording;
        if (!Recording::load(options_.replay, Recording::currentBuild(), recording, error)) {
            complain("--replay: " + error);
            return kBadUsage;
        }
        // The recorded values replace those given on the command line, so that the run starts
        // under the conditions it was recorded in. They are read before the move below, which
        // leaves recording with nothing to rely on.
        options_.window = recording.window;
        options_.route = recording.route;
        options_.skipVideos = recording.videosSkipped;
        replayer_ = std::make_unique<RunReplayer>(std::move(recording), frame_);
    }
    if (!options_.record.empty()) {
        // A headless run lends the recorder its stepped clock. At a window it gets none, and
        // turn() reports each step to it instead.
        recorder_ = std::make_unique<RunRecorder>(frame_, options_.headless ? &clock_ : nullptr);
        if (!recorder_->open(options_.record, error)) {
            complain("--record: " + error);
            return kBadUsage;
        }
    }
    if (!options_.stateHash.empty()) {
        stateHashes_ = std::fopen(options_.stateHash.c_str(), "w");
        if (!stateHashes_) {
            complain("--state-hash: cannot write " + options_.stateHash + ": " +
                     std::strerror(errno));
            return kBadUsage;
        }
    }
    if (!options_.stats.empty() && !stats_.open(options_.stats, error)) {
        // The message from stats_ already begins with "--stats:", so no prefix is added here,
        // unlike for the other files.
        complain(error);
        return kBadUsage;
    }
    return kOk;
}

// An empty directory means that settings are neither read nor saved: saveSettings() tests the same
// configDir_. Problems in the file are printed but do not stop the start.
void HostCore::readSettings(const std::string& configDirectory) {
    configDir_ = configDirectory;
    if (configDir_.empty()) return;
    std::vector<std::string> problems;
    settings_ = HostSettings::load(
        (std::filesystem::path(configDir_) / HostSettings::kFileName).string(), problems);
    for (const std::string& p : problems)
        complain(p);
}

void HostCore::saveSettings(const HostSettings& now) {
    // settings_ still holds what was loaded at the start, so the file is left alone unless
    // something differs from that.
    if (configDir_.empty() || now == settings_) return;
    std::string error;
    if (!now.save((std::filesystem::path(configDir_) / HostSettings::kFileName).string(), error))
        complain(error);
}

// Needs openFiles() to have run, since the presence of replayer_ and recorder_ decides which store
// and clock the game gets. It must also come before startGame(), so that the game's first reads
// already go to them.
void HostCore::installServices(const std::string& contentDirectory) {
    if (options_.strict) {
        engine::ContentError::setStrict(true);
        // Reports may come from the picture decoder's threads: the frame loop stops at the end
        // of the frame rather than the process ending under the game's feet.
        engine::ContentError::setStrictHandler(
            [this](const std::string& kind, const std::string& name, const std::string& detail) {
                // Several threads may report at once. The first report's text is kept, because it
                // is written only while contentFailed_ is still false; later reports change
                // nothing. finish() turns the flag into the exit code.
                std::lock_guard<std::mutex> lock(contentMutex_);
                if (!contentFailed_)
                    contentProblem_ =
                        kind + " \"" + name + "\"" + (detail.empty() ? "" : ": ") + detail;
                contentFailed_ = true;
            });
    }
    engine::ContentPath::setSearchPaths({contentDirectory});
    // A replay starts from the progress stored in the recording and keeps it in memory, so the
    // player's own save is neither read nor changed. It therefore takes precedence over a data
    // path.
    if (replayer_)
        engine::KeyValueStore::setInstance(
            engine::KeyValueStore::inMemory(replayer_->recording().store));
    else if (!options_.data.empty()) {
        engine::KeyValueStore::setInstance(std::make_unique<engine::KeyValueStore>(options_.data));
        // Tells tearDown() that this run opened a store on disk and has to give it up again.
        storeOpened_ = true;
    }
    logStore();
    // Taken before the game can change anything, so that a replay can start from the same
    // progress. wrapView() writes it out with the rest of the header.
    recordingHeader_.store = engine::KeyValueStore::instance().entries();
    // The order matters when several apply: a replay that is also being recorded runs on the
    // replayer's clock, and a headless recording on the recorder's rather than on clock_ directly.
    if (replayer_)
        engine::Clock::setSource(replayer_.get());
    else if (recorder_)
        engine::Clock::setSource(recorder_.get());
    else if (options_.headless)
        engine::Clock::setSource(&clock_);
    // The recorder watches the dispatcher, not the queue, so touches that deliver() swallows do
    // not enter the recording. A skipped card does not pass through the dispatcher and is noted
    // separately by skipCard().
    if (recorder_) engine::Director::instance().getEventDispatcher().setObserver(recorder_.get());
    frameRate_.setShown(options_.fps);
    engine::FrameNames::instance().setShown(options_.showNames);
    // The host draws the names over every frame: the options screen may offer them.
    PlayerOptions::setNamesOverlayAvailable(true);
}

// Only the address of videos is kept, and turn(), deliver() and enterBackground() use it without a
// null test. Call this before any of them, and keep the object alive as long as frames run.
void HostCore::installBridge(Videos& videos, std::unique_ptr<NativeInterface> bridge) {
    videos_ = &videos;
    if (bridge)
        NativeInterface::install(std::move(bridge));
    else
        NativeInterface::install(services_.makeRegistry(videos_));
}

// Called once the store has been chosen, so the line describes the one this run uses.
void HostCore::logStore() const {
    const engine::KeyValueStore& store = engine::KeyValueStore::instance();
    const char* path = store.filePath().c_str();
    switch (store.access()) {
        case engine::KeyValueStore::Access::ReadWrite:
            engine::log("Host: progress kept in %s", path);
            break;
        case engine::KeyValueStore::Access::InUse:
            engine::log(
                "Host: progress read from %s, which another copy of the game keeps; "
                "this copy saves nothing",
                path);
            break;
        case engine::KeyValueStore::Access::Unlockable:
            engine::log(
                "Host: progress read from %s, whose lock cannot be taken; this copy saves nothing",
                path);
            break;
        case engine::KeyValueStore::Access::NotWritable:
            engine::log(
                "Host: progress read from %s, whose folder cannot be written; progress is "
                "not saved while that lasts",
                path);
            break;
        case engine::KeyValueStore::Access::Unreadable:
        case engine::KeyValueStore::Access::NoDirectory:
            engine::log("Host: progress is not saved this time (%s cannot be used)", path);
            break;
        case engine::KeyValueStore::Access::MemoryOnly:
            engine::log("Host: progress as the recording started it, kept in memory only");
            break;
    }
}

// Wraps the real view so that drawOverlay() can draw over the game's picture. The callback holds
// this object's address. The recording's header is written here rather than in openFiles() because
// it needs the size the window really got.
engine::View* HostCore::wrapView(engine::View* inner) {
    view_ = HostView::create(inner);
    view_->setOverlay([this](engine::Renderer& r) { drawOverlay(r); });
    if (recorder_) {
        Recording& h = recordingHeader_;
        h.build = Recording::currentBuild();
        const engine::Size points = inner->getFrameSize();
        h.window = {std::round(points.width), std::round(points.height)};
        // Pixels per point: a window 1024 points wide with 2048 pixels gives 2. A width of zero
        // gives 1 instead of a division by zero.
        h.pixelScale = points.width > 0 ? inner->getFrameSizeInPixels().width / points.width : 1;
        h.videosSkipped = options_.skipVideos;
        h.route = options_.route;
        // Has to agree with turn(), which passes its steps to the recorder only when the run is
        // not headless.
        h.recordedSteps = !options_.headless;
        recorder_->writeHeader(h);
    }
    return view_;
}

double HostCore::gameSpeed() {
    // The option is a percentage: 150 gives a speed of 1.5.
    return PlayerOptions::current().nGameSpeed / 100.0;
}

int HostCore::startGame() {
    // Hints are for a player at the window; elsewhere only when asked.
    Hints::setAllowed(options_.hints ||
                      (!options_.headless && !options_.autoplay && options_.replay.empty()));
    // Must come first: the application object asked for on the next line is expected to exist once
    // this returns.
    tovan_native_init();
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        complain("the game made no application object");
        return kFailed;
    }
    // A launch can succeed without a view having been made. view_ is set by wrapView(), so a null
    // here means there is nothing to draw to.
    if (!app->launch() || !view_) {
        complain(options_.headless ? "the game did not start"
                                   : "no window; the game did not start");
        return kFailed;
    }
    // Set only after a successful launch; tearDown() reads it to decide whether there is progress
    // to flush.
    started_ = true;
    // Remembered so that turn() can tell when the start-up scene has been replaced and the route
    // may be opened.
    firstScene_ = engine::Director::instance().getRunningScene();
    if (options_.autoplay) {
        autoplay::Settings settings;
        // Milliseconds to seconds: 250 becomes 0.25.
        settings.fReactionSeconds = options_.reactionMs / 1000.0;
        settings.bKeys = options_.autoplayKeys;
        // --route of a stage: that stage alone; of the map (or none): the whole game.
        if (options_.route >= 1) settings.nOnlyStage = options_.route;
        bot_ = std::make_unique<autoplay::Autoplayer>(settings);
        if (!options_.autoplayShots.empty()) {
            std::error_code error;
            // A folder that already exists is no error. A real failure does not stop the run: it
            // marks the output as failed, so botAfterFrame() takes no pictures and finish() turns
            // a good status into kFailed.
            std::filesystem::create_directories(options_.autoplayShots, error);
            if (error)
                outputFailed("--autoplay-shots", "--autoplay-shots: cannot make the folder " +
                                                     options_.autoplayShots + ": " +
                                                     error.message());
        }
    }
    return kOk;
}

void HostCore::enterBackground() {
    // The player left mid-stage: the stage is paused for them, as their own tap would, so
    // that coming back shows the pause overlay instead of play going on at once.
    if (!videos_->isShowing() && StagePause::pressPauseButton())
        engine::log("Host: the window lost focus; the stage is paused");
    // A save that failed earlier gets another chance while the player is away.
    engine::KeyValueStore::instance().flush();
    // Noted before the application is told, so anything the game does in response comes later in
    // the recording. On replay, playRecordedInput() makes the application call again from this
    // note.
    if (recorder_) recorder_->note(Recording::Event::Kind::Background);
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void HostCore::enterForeground() {
    if (recorder_) recorder_->note(Recording::Event::Kind::Foreground);
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

// Later drawing covers earlier: physics shapes lie lowest, then the frame names, then the shell's
// own overlay, with the frame rate on top.
void HostCore::drawOverlay(engine::Renderer& renderer) {
    if (options_.physicsDebug)
        if (engine::Scene* scene = engine::Director::instance().getRunningScene())
            if (engine::PhysicsWorld* world = scene->getPhysicsWorld())
                world->drawDebug(renderer, world->getSpaceToScene());
    const engine::Size screen = engine::Director::instance().getWinSize();
    engine::FrameNames::instance().draw(renderer, screen, FrameRateDisplay::kFont);
    if (overlay_) overlay_(renderer, screen);
    frameRate_.draw(renderer, screen);
}

// Decides whether an event reaches the game or belongs to a title card. If finger 3 goes down on a
// card, the card is skipped and 3 is remembered; its moves and its lift are then dropped even if
// the card has gone by then. If finger 1 was down before the card appeared, its moves are dropped
// meanwhile but its lift goes through, so the game is not left with a finger held down.
void HostCore::deliver(const InputEvent& e) {
    engine::Director& director = engine::Director::instance();
    if (videos_->isShowing()) {
        // A finger that goes down on a card skips it; the rest of that touch is the card's too.
        if (e.kind == InputEvent::Kind::Down) {
            skipCard();
            swallowedTouches_.insert(e.touchId);
        }
        // Fingers down before the card appeared still lift in the game.
        if (e.kind != InputEvent::Kind::Up || swallowedTouches_.count(e.touchId)) {
            // The lift ends the touch, so the id is forgotten and a later touch may use it again.
            if (e.kind == InputEvent::Kind::Up) swallowedTouches_.erase(e.touchId);
            return;
        }
    } else if (e.kind != InputEvent::Kind::Tilt && swallowedTouches_.count(e.touchId)) {
        if (e.kind == InputEvent::Kind::Up) swallowedTouches_.erase(e.touchId);
        return;
    }
    InputQueue::dispatch(e, director.getEventDispatcher(), director.getGameTime());
}

void HostCore::skipCard() {
    // Noted only when skip() reports that it skipped something, so a touch with no effect leaves
    // no event in the recording.
    if (videos_->skip() && recorder_) recorder_->note(Recording::Event::Kind::Skip);
}

// Sends recorded events straight to the dispatcher, past the queue and deliver(). They were
// recorded behind that filter, so filtering them again could drop input the game did receive.
void HostCore::playRecordedInput(int64_t frame) {
    using Kind = Recording::Event::Kind;
    engine::EventDispatcher& input = engine::Director::instance().getEventDispatcher();
    engine::Application* app = engine::Application::getInstance();
    for (const Recording::Event* e : replayer_->takeInputDue(frame)) {
        switch (e->kind) {
            case Kind::Touches:
                input.dispatchTouches(e->phase, e->touches);
                break;
            case Kind::Tilt:
                input.dispatchAcceleration(e->acceleration);
                break;
            case Kind::Key:
                input.dispatchKey(static_cast<engine::KeyCode>(e->key), e->pressed);
                break;
            case Kind::Skip:
                // Calls the videos directly, as skipCard() would note the skip.
                videos_->skip();
                break;
            case Kind::Background:
                if (app) app->applicationDidEnterBackground();
                break;
            case Kind::Foreground:
                if (app) app->applicationWillEnterForeground();
                break;
            default:
                break;
        }
    }
}

// Hashes the game's state at most once per whole second of game time, and only when a recorder, a
// replayer or a hash file wants the result.
void HostCore::hashState() {
    if (!recorder_ && !replayer_ && !stateHashes_) return;
    const auto second =
        static_cast<int64_t>(std::floor(engine::Director::instance().getGameTime()));
    // At game time 2.98 the second is 2; the first frame at or past 3.0 gives 3 and is hashed, and
    // further frames below 4.0 return here. If a long step goes from 3 to 5, second 4 gets no
    // hash.
    if (second <= hashedSecond_) return;
    hashedSecond_ = second;
    const uint64_t hash = StateHash::compute();
    // frame_ is still the number of the frame that just ran, because turn() counts it up after
    // this call.
    if (stateHashes_)
        std::fprintf(stateHashes_, "%lld %lld %016llx\n", static_cast<long long>(second),
                     static_cast<long long>(frame_), static_cast<unsigned long long>(hash));
    if (recorder_) recorder_->hash(second, hash);
    if (replayer_) replayer_->checkHash(second, hash);
}

// Does its work once, however often it is called. Call it before finish(), which reads both the
// divergence and the failed output that may be found here.
void HostCore::endRecording() {
    if (recordingEnded_) return;
    recordingEnded_ = true;
    // The end is compared only when the replay got as far as the recording did; one stopped early
    // is not counted as different. frame_ has already moved past the last frame run.
    if (replayer_ && !replayer_->diverged() && frame_ >= replayer_->recording().frames) {
        // Input that came after the last frame (the window closed in the same turn).
        playRecordedInput(frame_);
        replayer_->checkEnd(StateHash::compute());
    }
    std::string error;
    // The final state goes in with the end of the recording, as the counterpart of the checkEnd()
    // call above.
    if (recorder_ && !recorder_->finish(StateHash::compute(), error))
        outputFailed("--record", "--record: " + error);
}

bool HostCore::botFinished() const {
    return bot_ && bot_->finished();
}

// Turns the bot's actions into ordinary input events. turn() calls this just before it empties the
// queue, so an event stamped with the current frame_ is delivered in the same frame and through
// the same filter as a script's touches.
void HostCore::botInput() {
    // A title card is the host's, not the game's: the bot waits it out like a viewer.
    if (!bot_ || videos_->isShowing()) return;
    for (const autoplay::PlayerInput& in :
         bot_->frame(engine::Director::instance().getGameTime())) {
        InputEvent e;
        e.frame = frame_;
        e.touchId = in.touchId;
        e.point = in.point;
        e.x = in.x;
        e.y = in.y;
        e.z = in.z;
        switch (in.kind) {
            case autoplay::PlayerInput::Kind::Down:
                e.kind = InputEvent::Kind::Down;
                break;
            case autoplay::PlayerInput::Kind::Move:
                e.kind = InputEvent::Kind::Move;
                break;
            case autoplay::PlayerInput::Kind::Up:
                e.kind = InputEvent::Kind::Up;
                break;
            case autoplay::PlayerInput::Kind::Tilt:
                e.kind = InputEvent::Kind::Tilt;
                break;
            case autoplay::PlayerInput::Kind::Key:
                // The shell presses a key bound to the action, which queues what it does.
                if (keyInput_) keyInput_(static_cast<KeyAction>(in.key), in.pressed);
                // Skips the push below: a key has no event of its own here.
                continue;
        }
        input_.push(e);
    }
}

// Keeps the latest picture of the stage being played and, once the bot reports that it has left a
// stage, saves that picture and rewrites the report.
void HostCore::botAfterFrame() {
    if (!bot_) return;
    const bool shots =
        !options_.autoplayShots.empty() && offscreen_ && !failedOutputs_.count("--autoplay-shots");
    // Copied while the stage is still up, since the screen may show something else by the time the
    // stage is reported as left. Frames run without drawing are passed over, because the buffer
    // would still hold an older picture.
    if (shots && drawnThisFrame_ && bot_->stageOnScreen())
        keptFrame_.assign(offscreen_->pixels(),
                          offscreen_->pixels() +
                              static_cast<ptrdiff_t>(offscreen_->width()) * offscreen_->height());
    const std::optional<autoplay::StageRecord> left = bot_->takeLeftStage();
    if (!left) return;
    if (shots) {
        // A stage given up on was never drawn at its end: its frame as it stands now.
        if (keptFrame_.empty() && bot_->stageOnScreen() && view_) {
            // Drawing may be off for this frame, so it is switched on for the extra redraw. It
            // stays on until setDrawing() is next called.
            view_->setDrawing(true);
            engine::Director::instance().redraw();
            keptFrame_.assign(offscreen_->pixels(),
                              offscreen_->pixels() + static_cast<ptrdiff_t>(offscreen_->width()) *
                                                         offscreen_->height());
        }
        saveStageShot(autoplay::AutoplayReport::stageName(left->nCode));
    }
    // Dropped even when no picture was saved, so that the next stage cannot end up with this
    // one's.
    keptFrame_.clear();
    // Written anew after each stage, so a run that is cut short still leaves the results so far.
    // After one failure it is not tried again.
    if (!options_.autoplayReport.empty() && !failedOutputs_.count("--autoplay-report")) {
        std::string error;
        if (!bot_->report().write(options_.autoplayReport, bot_->settings().fReactionSeconds,
                                  error))
            outputFailed("--autoplay-report", "--autoplay-report: " + error);
    }
}

void HostCore::saveStageShot(const std::string& stage) {
    if (keptFrame_.empty()) return;
    std::string name = stage;
    std::replace(name.begin(), name.end(), ' ', '-');
    char prefix[16];
    // The running number keeps files in playing order and apart when a stage is played twice:
    // "Stage 3" as the third picture becomes "03-Stage-3.png". Sixteen characters hold any int
    // with the dash and the terminator.
    std::snprintf(prefix, sizeof prefix, "%02d-", ++stageShots_);
    const std::string path =
        (std::filesystem::path(options_.autoplayShots) / (prefix + name + ".png")).string();
    if (engine::OffscreenRenderer::savePixels(keptFrame_.data(), offscreen_->width(),
                                              offscreen_->height(), path))
        engine::log("Host: autoplay: %s", path.c_str());
    else
        outputFailed("--autoplay-shots", "--autoplay-shots: cannot write " + path);
}

int HostCore::finishAutoplay(int status) {
    if (!bot_) return status;
    // Has to come before the report is read, so that the log line and the file below carry this
    // reason.
    if (!bot_->finished()) bot_->runEnded("the run ended before the bot was done");
    const autoplay::AutoplayReport& report = bot_->report();
    const double reaction = bot_->settings().fReactionSeconds;
    engine::log("Host: autoplay %s", report.bFinished ? "finished" : report.sStopReason.c_str());
    if (!options_.autoplayReport.empty() && !failedOutputs_.count("--autoplay-report")) {
        std::string error;
        if (!report.write(options_.autoplayReport, reaction, error))
            outputFailed("--autoplay-report", "--autoplay-report: " + error);
    }
    // A bot that did not succeed turns a good status into kFailed and prints its report. Another
    // failure keeps its own code, and after a content error finish() gives the explanation
    // instead.
    if (!contentFailed_ && !bot_->succeeded() && status == kOk) {
        std::fputs(report.text(reaction).c_str(), stderr);
        status = kFailed;
    }
    return status;
}

void HostCore::outputFailed(const std::string& output, const std::string& message) {
    // insert() tells whether the name is new, so each output is complained about once. The same
    // set stops further attempts at autoplay files and lowers the exit code in finish().
    if (failedOutputs_.insert(output).second) complain(message);
}

// Closes the outputs and picks the exit code. Several things may have gone wrong at once, and the
// order of the tests ranks them: content error, stop signal, replay divergence, then the status
// passed in. A run stopped by SIGINT after a content error thus returns kContentError.
int HostCore::finish(int status, int stopSignal) {
    // First, because writing the report may add to failedOutputs_, which is tested further down.
    status = finishAutoplay(status);
    std::string error;
    if (!stats_.close(error)) outputFailed("--stats", error);
    if (stateHashes_) {
        // The error flag must be read before fclose(), after which the stream may no longer be
        // used. The close stands first in the condition below so that it happens even when the
        // flag is set.
        const bool failed = std::ferror(stateHashes_) != 0;
        if (std::fclose(stateHashes_) != 0 || failed)
            outputFailed("--state-hash", "--state-hash: cannot write " + options_.stateHash);
        stateHashes_ = nullptr;
    }
    // An output that could not be written spoils only a good status; a more specific failure is
    // kept.
    if (!failedOutputs_.empty() && status == kOk) status = kFailed;
    if (contentFailed_) {
        std::lock_guard<std::mutex> lock(contentMutex_);
        complain("stopped on a content error (--strict): " + contentProblem_);
        return kContentError;
    }
    if (stopSignal != 0) {
        complain(std::string("stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") +
                 " after " + std::to_string(frame_) + " frames");
        return kSignalled + stopSignal;
    }
    if (replayer_ && replayer_->diverged()) {
        complain("--replay: " + options_.replay + ": " + replayer_->divergence());
        return kDiverged;
    }
    if (replayer_ && status == kOk)
        engine::log("Host: replayed %s: %lld frames, the same state throughout",
                    options_.replay.c_str(), static_cast<long long>(frame_));
    return status;
}

double HostCore::fixedStep() const {
    // Concerns the frame about to run, so ask before turn() counts frame_ up.
    return replayer_ ? replayer_->stepOf(frame_, kFixedStep) : kFixedStep;
}

bool HostCore::picturesPending() const {
    return engine::TextureCache::instance().pendingLoadCount() > 0;
}

void HostCore::deliverPictures() {
    // Pictures decode on worker threads in real time while repeatable frames must not depend
    // on it: frames of no game time (nothing moves, no interval passes) deliver them.
    engine::Director::instance().mainLoop(0);
}

void HostCore::setDrawing(bool drawing) {
    // Kept even without a view: botAfterFrame() uses it to tell a fresh picture from an old one.
    drawnThisFrame_ = drawing;
    if (view_) view_->setDrawing(drawing);
}

// Runs one frame of dt seconds. Time moves first, then input is delivered, then the videos and the
// game advance, and only then is the result measured and hashed. Changing this order changes what
// the game sees in a given frame, and with it whether recordings still replay alike.
void HostCore::turn(double dt) {
    engine::Director& director = engine::Director::instance();
    // Before any input, so that whatever the input sets off already reads this frame's time.
    if (options_.headless) clock_.advance(dt);
    if (recorder_ && !options_.headless) recorder_->step(dt);
    if (replayer_) playRecordedInput(frame_);
    botInput();
    input_.takeDue(frame_, dueInput_);
    for (const InputEvent& e : dueInput_)
        deliver(e);
    // Left out during a replay, whose input comes from the recording, and while a card covers the
    // game.
    if (!videos_->isShowing() && !replayer_ && frameInput_) frameInput_(dt);
    videos_->update(dt);
    // Repeatable runs: an end reported this frame is queued before the frame runs.
    if (repeatable()) videos_->settle();

    // Measures real time, whatever clock the game has been given, and covers the director's frame
    // only, not input or videos.
    const auto start = std::chrono::steady_clock::now();
    director.mainLoop(static_cast<float>(dt));
    const std::chrono::duration<double> work = std::chrono::steady_clock::now() - start;
    // Once more for what was reported while the frame itself ran, so it does not wait for a moment
    // that depends on real time.
    if (repeatable()) videos_->settle();
    frameRate_.frame(dt, work.count());
    if (stats_.isOpen()) {
        // Without a view there is no renderer to ask, and the line gets default figures.
        engine::Renderer* r = view_ ? view_->getRenderer() : nullptr;
        stats_.write(frame_, dt, work.count(), r ? r->lastFrameStats() : engine::FrameStats{});
    }
    hashState();
    // After the hash and the statistics, which name the frame that just ran; input queued from
    // here on belongs to the next one.
    ++frame_;
    botAfterFrame();

    if (options_.route >= 0 && !routed_) {
        // Start-up is over once the first loading scene has given way to the world map.
        engine::Scene* running = director.getRunningScene();
        if (running && running != firstScene_ && !director.isInTransition()) {
            // Set before the call, so the route is opened once and later scene changes do not
            // bring it back.
            routed_ = true;
            StageRoute::open(options_.route);
        }
    }
}

// Undoes the set-up in the engine's shared objects, which outlive this one. It also runs from the
// destructor and after a start that failed halfway, so started_, view_ and storeOpened_ say which
// parts there are to undo.
void HostCore::tearDown() {
    // Progress is written while the game's objects still exist, before the director is reset.
    if (started_ && !engine::KeyValueStore::instance().flush())
        engine::log("Host: the last change of progress could not be saved");
    engine::Director& director = engine::Director::instance();
    if (started_ || view_) director.reset();
    director.setViewFactory(nullptr);
    // What was loaded came from this run's content directory; a later run may name another.
    engine::SpriteFrameCache::instance().removeAllSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::FrameNames::instance().setShown(false);
    engine::FontCache::clear();
    view_ = nullptr;
    offscreen_ = nullptr;
    // The installed bridge may have been built around videos_, whose owner can go away after this.
    NativeInterface::install(nullptr);
    if (options_.headless || recorder_) engine::Clock::setSource(nullptr);
    // The observer is recorder_, which is destroyed with this object; a later event must not reach
    // it.
    director.getEventDispatcher().setObserver(nullptr);
    if (options_.strict) {
        // The handler holds this object's address, so it must not stay installed once the object
        // is gone.
        engine::ContentError::setStrictHandler(nullptr);
        engine::ContentError::setStrict(false);
    }
    if (storeOpened_) {
        // The save is free again for a later host in this process or another copy of the game;
        // what the game still reads of it stays, in memory, and nothing writes the folder.
        engine::KeyValueStore::instance().flush();
        // The entries are read from the old store before the new one takes its place, so what the
        // game reads afterwards stays the same. The flush above is the last write to the file from
        // this run.
        engine::KeyValueStore::setInstance(
            engine::KeyValueStore::inMemory(engine::KeyValueStore::instance().entries()));
        storeOpened_ = false;
    }
    started_ = false;
}

}  // namespace host
