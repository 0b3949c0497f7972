// The desktop host's set-up, frame loops and tear-down.
#include "desktop/DesktopHost.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "autoplay/Autoplayer.h"
#include "desktop/ContentLocator.h"
#include "desktop/HostFiles.h"
#include "desktop/HostView.h"
#include "desktop/StagePause.h"
#include "desktop/StageRoute.h"
#include "desktop/StopSignals.h"
#include "desktop/TouchScript.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ContentError.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SdlView.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/FontCache.h"
#include "game/app/NativeEntry.h"
#include "game/app/StateHash.h"
#include "game/host/NativeInterface.h"

namespace desktop {

namespace {
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr int kMinRememberedWidth = 320, kMinRememberedHeight = 180;
// While a won stage walks off, every this many frames is drawn for its last picture.
constexpr int64_t kShotEvery = 6;

void complain(const std::string& message) {
    std::fprintf(stderr, "tovan: %s\n", message.c_str());
}

void endOfVideo() {
    Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
}
}  // namespace

DesktopHost::DesktopHost(const Options& options) : options_(options) {}

DesktopHost::~DesktopHost() {
    tearDown();
}

int DesktopHost::run(const char* argv0) {
    // Before anything starts, so that a signal at any point of a headless run is seen.
    std::unique_ptr<StopSignals> signals;
    if (options_.headless) signals = std::make_unique<StopSignals>();
    if (int status = setUp(argv0); status != kOk) return status;
    return finish(finishAutoplay(options_.headless ? runHeadless() : runWindowed()));
}

int DesktopHost::finish(int status) {
    std::string error;
    if (!stats_.close(error)) {
        complain(error);
        if (status == kOk) status = kFailed;
    }
    if (stateHashes_) {
        const bool failed = std::ferror(stateHashes_) != 0;
        if (std::fclose(stateHashes_) != 0 || failed) {
            complain("--state-hash: cannot write " + options_.stateHash);
            if (status == kOk) status = kFailed;
        }
        stateHashes_ = nullptr;
    }
    if (recordingFailed_ && status == kOk) status = kFailed;
    if (contentFailed_) {
        std::lock_guard<std::mutex> lock(contentMutex_);
        complain("stopped on a content error (--strict): " + contentProblem_);
        return kContentError;
    }
    if (const int signal = StopSignals::received(); signal != 0 && options_.headless) {
        complain(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                 " after " + std::to_string(frame_) + " frames");
        return kSignalled + signal;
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

int DesktopHost::setUp(const char* argv0) {
    if (int status = openFiles(argv0); status != kOk) return status;
    if (options_.headless) {
        // The headless loop reads SIGINT and SIGTERM itself; SDL would turn them into a quit
        // event that nothing polls.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    } else {
        readConfiguration();
    }
    installServices();
    engine::Director::instance().setViewFactory(
        [this](const std::string&) -> engine::View* { return makeView(); });
    return startGame();
}

int DesktopHost::openFiles(const char* argv0) {
    std::string error;
    const char* env = std::getenv("TOVAN_CONTENT");
    content_ = ContentLocator::locate(
        {options_.content, env ? env : "", ContentLocator::programDirectory(argv0),
         ContentLocator::buildTreePack()},
        error);
    if (content_.empty()) {
        complain(error);
        return kBadUsage;
    }
    if (!options_.script.empty() && !TouchScript::load(options_.script, script_, error)) {
        complain("--script: " + error);
        return kBadUsage;
    }
    for (const InputEvent& e : script_)
        input_.push(e);
    if (!options_.replay.empty()) {
        Recording recording;
        if (!Recording::load(options_.replay, Recording::currentBuild(), recording, error)) {
            complain("--replay: " + error);
            return kBadUsage;
        }
        options_.window = recording.window;
        options_.route = recording.route;
        options_.skipVideos = recording.videosSkipped;
        replayer_ = std::make_unique<RunReplayer>(std::move(recording), frame_);
    }
    if (!options_.record.empty()) {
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
        complain(error);
        return kBadUsage;
    }
    engine::log("Host: content from %s", content_.c_str());
    return kOk;
}

void DesktopHost::readConfiguration() {
    configDir_ = options_.config.empty() ? HostFiles::configDirectory() : options_.config;
    if (configDir_.empty()) {
        engine::log("Host: no home folder; default settings and keys, nothing remembered");
        return;
    }
    const std::filesystem::path dir(configDir_);
    std::vector<std::string> problems;
    settings_ = HostSettings::load((dir / HostSettings::kFileName).string(), problems);
    bindings_ = KeyBindings::loadOrCreate((dir / KeyBindings::kFileName).string(), problems);
    for (const std::string& p : problems)
        complain(p);
    // Gamepads SDL does not know yet: the community's mapping file, if the player put one here.
    const std::string pads = (dir / "gamecontrollerdb.txt").string();
    if (std::filesystem::exists(pads)) {
        const int added = SDL_GameControllerAddMappingsFromFile(pads.c_str());
        if (added < 0)
            complain("cannot read " + pads + ": " + SDL_GetError());
        else
            engine::log("Host: %d gamepad mappings from %s", added, pads.c_str());
    }
}

void DesktopHost::installServices() {
    if (options_.strict) {
        engine::ContentError::setStrict(true);
        // Reports may come from the picture decoder's threads: the frame loop stops at the end
        // of the frame rather than the process ending under the game's feet.
        engine::ContentError::setStrictHandler(
            [this](const std::string& kind, const std::string& name, const std::string& detail) {
                std::lock_guard<std::mutex> lock(contentMutex_);
                if (!contentFailed_)
                    contentProblem_ =
                        kind + " \"" + name + "\"" + (detail.empty() ? "" : ": ") + detail;
                contentFailed_ = true;
            });
    }
    engine::ContentPath::setSearchPaths({content_});
    if (replayer_)
        engine::KeyValueStore::setInstance(
            engine::KeyValueStore::inMemory(replayer_->recording().store));
    else if (!options_.data.empty()) {
        engine::KeyValueStore::setInstance(std::make_unique<engine::KeyValueStore>(options_.data));
        storeOpened_ = true;
    }
    logStore();
    recordingHeader_.store = engine::KeyValueStore::instance().entries();
    if (options_.mute || options_.headless) {
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    } else {
        auto audio = std::make_unique<engine::SdlAudioEngine>();
        audio->setVolumes(settings_.musicVolume / 100.0f, settings_.effectsVolume / 100.0f);
        engine::AudioEngine::setInstance(std::move(audio));
    }
    engine::AudioEngine::instance().setSearchRoot(content_);
    if (replayer_)
        engine::Clock::setSource(replayer_.get());
    else if (recorder_)
        engine::Clock::setSource(recorder_.get());
    else if (options_.headless)
        engine::Clock::setSource(&clock_);
    if (recorder_) engine::Director::instance().getEventDispatcher().setObserver(recorder_.get());
    frameRate_.setShown(options_.fps);

    videos_ = std::make_unique<VideoPlayer>(endOfVideo, options_.skipVideos);
    embedded_ = bridge_ != nullptr;
    if (bridge_)
        host::NativeInterface::install(std::move(bridge_));
    else
        host::NativeInterface::install(services_.makeRegistry(videos_.get()));
}

void DesktopHost::logStore() const {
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
        case engine::KeyValueStore::Access::Unreadable:
        case engine::KeyValueStore::Access::NoDirectory:
            engine::log("Host: progress is not saved this time (%s cannot be used)", path);
            break;
        case engine::KeyValueStore::Access::MemoryOnly:
            engine::log("Host: progress as the recording started it, kept in memory only");
            break;
    }
}

engine::View* DesktopHost::makeView() {
    engine::View* inner = nullptr;
    if (options_.headless) {
        offscreen_ = engine::OffscreenRenderer::create(options_.window);
        if (!offscreen_) return nullptr;
        auto* headless = engine::HeadlessView::create(
            kWindowTitle, options_.window, replayer_ ? replayer_->recording().pixelScale : 1);
        engine::log("Host: renderer software (%u bands): headless", offscreen_->bandCount());
        headless->setRenderer(offscreen_.get());
        inner = headless;
    } else {
        inner = makeWindow();
        if (!inner) return nullptr;
    }
    view_ = HostView::create(inner);
    view_->setOverlay([this](engine::Renderer& r) { drawOverlay(r); });
    if (recorder_) {
        Recording& h = recordingHeader_;
        h.build = Recording::currentBuild();
        const engine::Size points = inner->getFrameSize();
        h.window = {std::round(points.width), std::round(points.height)};
        h.pixelScale = points.width > 0 ? inner->getFrameSizeInPixels().width / points.width : 1;
        h.videosSkipped = options_.skipVideos;
        h.route = options_.route;
        h.recordedSteps = !options_.headless;
        recorder_->writeHeader(h);
    }
    return view_;
}

engine::View* DesktopHost::makeWindow() {
    engine::SdlView::Options o;
    // The command line wins; else the window is as the player left it last time.
    o.size = options_.windowGiven ? options_.window : settings_.window;
    o.fullscreen = options_.fullscreen || (!options_.windowGiven && settings_.fullscreen);
    o.renderer = options_.renderer;
    window_ = engine::SdlView::create(kWindowTitle, o);
    if (!window_) return nullptr;
    window_->setBackgroundCallback([this] { enterBackground(); });
    window_->setForegroundCallback([this] { enterForeground(); });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::log("Host: no gamepads (%s)", SDL_GetError());
    deviceTilt_ = DeviceTilt::open();
    return window_;
}

int DesktopHost::startGame() {
    tovan_native_init();
    engine::Application* app = engine::Application::getInstance();
    if (!app) {
        complain("the game made no application object");
        return kFailed;
    }
    if (!app->launch() || !view_) {
        complain(options_.headless ? "the game did not start"
                                   : "no window; the game did not start");
        return kFailed;
    }
    started_ = true;
    engine::Director& director = engine::Director::instance();
    firstScene_ = director.getRunningScene();
    gestures_ = std::make_unique<GestureKeys>(director.getWinSize(), bindings_);
    if (options_.autoplay) {
        autoplay::Settings settings;
        settings.fReactionSeconds = options_.reactionMs / 1000.0;
        // --route of a stage: that stage alone; of the map (or none): the whole game.
        if (options_.route >= 1) settings.nOnlyStage = options_.route;
        bot_ = std::make_unique<autoplay::Autoplayer>(settings);
        if (!options_.autoplayShots.empty()) {
            std::error_code error;
            std::filesystem::create_directories(options_.autoplayShots, error);
        }
    }
    return kOk;
}

void DesktopHost::enterBackground() {
    // The player left mid-stage: the stage is paused for them, as their own tap would, so
    // that coming back shows the pause overlay instead of play going on at once.
    if (!videos_->isShowing() && StagePause::pressPauseButton())
        engine::log("Host: the window lost focus; the stage is paused");
    if (gestures_) gestures_->releaseAll();
    // A save that failed earlier gets another chance while the player is away.
    engine::KeyValueStore::instance().flush();
    if (recorder_) recorder_->note(Recording::Event::Kind::Background);
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void DesktopHost::enterForeground() {
    if (recorder_) recorder_->note(Recording::Event::Kind::Foreground);
    if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

void DesktopHost::drawOverlay(engine::Renderer& renderer) {
    if (options_.physicsDebug)
        if (engine::Scene* scene = engine::Director::instance().getRunningScene())
            if (engine::PhysicsWorld* world = scene->getPhysicsWorld())
                world->drawDebug(renderer, world->getSpaceToScene());
    const engine::Size screen = engine::Director::instance().getWinSize();
    if (videos_ && videos_->isShowing())
        card_.draw(renderer, screen, videos_->currentVideo(),
                   videos_->elapsed() / videos_->cardSeconds());
    frameRate_.draw(renderer, screen);
}

void DesktopHost::deliver(const InputEvent& e) {
    engine::Director& director = engine::Director::instance();
    if (videos_->isShowing()) {
        // A finger that goes down on a card skips it; the rest of that touch is the card's too.
        if (e.kind == InputEvent::Kind::Down) {
            skipCard();
            swallowedTouches_.insert(e.touchId);
        }
        // Fingers down before the card appeared still lift in the game.
        if (e.kind != InputEvent::Kind::Up || swallowedTouches_.count(e.touchId)) {
            if (e.kind == InputEvent::Kind::Up) swallowedTouches_.erase(e.touchId);
            return;
        }
    } else if (e.kind != InputEvent::Kind::Tilt && swallowedTouches_.count(e.touchId)) {
        if (e.kind == InputEvent::Kind::Up) swallowedTouches_.erase(e.touchId);
        return;
    }
    InputQueue::dispatch(e, director.getEventDispatcher(), director.getGameTime());
}

void DesktopHost::skipCard() {
    if (videos_->skip() && recorder_) recorder_->note(Recording::Event::Kind::Skip);
}

void DesktopHost::playRecordedInput(int64_t frame) {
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

void DesktopHost::hashState() {
    if (!recorder_ && !replayer_ && !stateHashes_) return;
    const auto second =
        static_cast<int64_t>(std::floor(engine::Director::instance().getGameTime()));
    if (second <= hashedSecond_) return;
    hashedSecond_ = second;
    const uint64_t hash = StateHash::compute();
    if (stateHashes_)
        std::fprintf(stateHashes_, "%lld %lld %016llx\n", static_cast<long long>(second),
                     static_cast<long long>(frame_), static_cast<unsigned long long>(hash));
    if (recorder_) recorder_->hash(second, hash);
    if (replayer_) replayer_->checkHash(second, hash);
}

void DesktopHost::endRecording() {
    if (recordingEnded_) return;
    recordingEnded_ = true;
    if (replayer_ && !replayer_->diverged() && frame_ >= replayer_->recording().frames) {
        // Input that came after the last frame (the window closed in the same turn).
        playRecordedInput(frame_);
        replayer_->checkEnd(StateHash::compute());
    }
    std::string error;
    if (recorder_ && !recorder_->finish(StateHash::compute(), error)) {
        complain("--record: " + error);
        recordingFailed_ = true;
    }
}

void DesktopHost::botInput() {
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
        }
        input_.push(e);
    }
}

void DesktopHost::botAfterFrame() {
    if (!bot_) return;
    const bool shots = !options_.autoplayShots.empty() && offscreen_;
    if (shots && drawnThisFrame_ && bot_->stageOnScreen())
        keptFrame_.assign(offscreen_->pixels(),
                          offscreen_->pixels() +
                              static_cast<ptrdiff_t>(offscreen_->width()) * offscreen_->height());
    const std::optional<autoplay::StageRecord> left = bot_->takeLeftStage();
    if (!left) return;
    if (shots) {
        // A stage given up on was never drawn at its end: its frame as it stands now.
        if (keptFrame_.empty() && bot_->stageOnScreen() && view_) {
            view_->setDrawing(true);
            engine::Director::instance().redraw();
            keptFrame_.assign(offscreen_->pixels(),
                              offscreen_->pixels() + static_cast<ptrdiff_t>(offscreen_->width()) *
                                                         offscreen_->height());
        }
        saveStageShot(autoplay::AutoplayReport::stageName(left->nCode));
    }
    keptFrame_.clear();
    if (!options_.autoplayReport.empty()) {
        std::string error;
        if (!bot_->report().write(options_.autoplayReport, bot_->settings().fReactionSeconds,
                                  error))
            complain("--autoplay-report: " + error);
    }
}

void DesktopHost::saveStageShot(const std::string& stage) {
    if (keptFrame_.empty()) return;
    std::string name = stage;
    std::replace(name.begin(), name.end(), ' ', '-');
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++stageShots_);
    const std::string path =
        (std::filesystem::path(options_.autoplayShots) / (prefix + name + ".png")).string();
    if (engine::OffscreenRenderer::savePixels(keptFrame_.data(), offscreen_->width(),
                                              offscreen_->height(), path))
        engine::log("Host: autoplay: %s", path.c_str());
    else
        complain("--autoplay-shots: cannot write " + path);
}

int DesktopHost::finishAutoplay(int status) {
    if (!bot_) return status;
    if (!bot_->finished()) bot_->runEnded("the run ended before the bot was done");
    const autoplay::AutoplayReport& report = bot_->report();
    const double reaction = bot_->settings().fReactionSeconds;
    engine::log("Host: autoplay %s", report.bFinished ? "finished" : report.sStopReason.c_str());
    if (!options_.autoplayReport.empty()) {
        std::string error;
        if (!report.write(options_.autoplayReport, reaction, error)) {
            complain("--autoplay-report: " + error);
            if (status == kOk) status = kFailed;
        }
    }
    if (!contentFailed_ && !bot_->succeeded() && status == kOk) {
        std::fputs(report.text(reaction).c_str(), stderr);
        status = kFailed;
    }
    return status;
}

void DesktopHost::frame(double dt) {
    engine::Director& director = engine::Director::instance();
    if (recorder_ && !options_.headless) recorder_->step(dt);
    if (replayer_) playRecordedInput(frame_);
    botInput();
    for (const InputEvent& e : input_.takeDue(frame_))
        deliver(e);
    if (!videos_->isShowing() && !replayer_) {
        if (deviceTilt_ && window_) {
            const int display = SDL_GetWindowDisplayIndex(window_->window());
            gestures_->setDeviceTilt(
                deviceTilt_->readingX(SDL_GetDisplayOrientation(std::max(display, 0))));
        }
        gestures_->tick(director.getEventDispatcher(), director.getGameTime(), dt);
    }
    videos_->update(dt);
    // Headless and recorded runs are repeatable: an end reported this frame is queued before
    // the frame runs.
    if (repeatable()) videos_->joinHooks();

    const auto start = std::chrono::steady_clock::now();
    director.mainLoop(static_cast<float>(dt));
    const std::chrono::duration<double> work = std::chrono::steady_clock::now() - start;
    if (repeatable()) videos_->joinHooks();
    frameRate_.frame(dt, work.count());
    if (stats_.isOpen()) {
        engine::Renderer* r = view_ ? view_->getRenderer() : nullptr;
        stats_.write(frame_, dt, work.count(), r ? r->lastFrameStats() : engine::FrameStats{});
    }
    hashState();
    ++frame_;
    botAfterFrame();

    if (options_.route >= 0 && !routed_) {
        // Start-up is over once the first loading scene has given way to the world map.
        engine::Scene* running = director.getRunningScene();
        if (running && running != firstScene_ && !director.isInTransition()) {
            routed_ = true;
            StageRoute::open(options_.route);
        }
    }
}

bool DesktopHost::isInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

bool DesktopHost::skipsCard(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A touch screen's tap also arrives as a mouse click; the finger event counts.
            return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
            return e.tfinger.touchId != SDL_MOUSE_TOUCHID;
        case SDL_KEYDOWN:
            return !e.key.repeat;
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        default:
            return false;
    }
}

DesktopHost::HostKey DesktopHost::hostKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return HostKey::None;
    const SDL_Keycode key = e.key.keysym.sym;
    const Uint16 mod = e.key.keysym.mod;
    const bool alt = (mod & KMOD_ALT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
        return HostKey::Fullscreen;
    if (ctrl && key == SDLK_q) return HostKey::Quit;
    if (key == SDLK_F3) return HostKey::FrameRate;
    return HostKey::None;
}

bool DesktopHost::handleHostEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            addPad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            removePad(e.cdevice.which);
            return true;
        case SDL_KEYUP:
            // The release of a host key is the host's too (Enter's would reach the game).
            return hostKeysDown_.erase(e.key.keysym.sym) > 0;
        default:
            break;
    }
    const HostKey key = hostKey(e);
    if (key == HostKey::None) return false;
    hostKeysDown_.insert(e.key.keysym.sym);
    if (e.key.repeat) return true;
    if (key == HostKey::Fullscreen) toggleFullscreen();
    if (key == HostKey::Quit) quit_ = true;
    if (key == HostKey::FrameRate) frameRate_.toggle();
    return true;
}

void DesktopHost::addPad(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        engine::log("Host: gamepad %d cannot be opened (%s)", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // SDL announces pads present at start-up, and the same pad can be announced twice.
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    engine::log("Host: gamepad \"%s\" connected", SDL_GameControllerName(pad));
    pads_[id] = pad;
}

void DesktopHost::removePad(SDL_JoystickID instance) {
    auto found = pads_.find(instance);
    if (found == pads_.end()) return;
    engine::log("Host: gamepad \"%s\" disconnected", SDL_GameControllerName(found->second));
    SDL_GameControllerClose(found->second);
    pads_.erase(found);
    // A stick or button held on the pad that went is let go of.
    if (gestures_) gestures_->releaseAll();
}

bool DesktopHost::leavesFullscreen(const SDL_Event& e) const {
    // Away from the stages there is nothing to pause: the pause key (Escape) or button (Start)
    // gives the player the window, and with it its close button, back.
    const bool pause = (e.type == SDL_KEYDOWN && !e.key.repeat &&
                        gestures_->gestureForKey(e.key.keysym.sym) == Gesture::Pause) ||
                       (e.type == SDL_CONTROLLERBUTTONDOWN &&
                        gestures_->gestureForButton(e.cbutton.button) == Gesture::Pause);
    return pause && window_->isFullscreen() && !StagePause::isStageOnScreen();
}

void DesktopHost::toggleFullscreen() {
    if (!window_) return;
    window_->setFullscreen(!window_->isFullscreen());
    engine::log("Host: %s", window_->isFullscreen() ? "fullscreen" : "windowed");
}

void DesktopHost::pollWindowEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            quit_ = true;
            continue;
        }
        if (handleHostEvent(e)) continue;
        if (videos_->isShowing() && isInput(e)) {
            if (skipsCard(e)) skipCard();
            continue;
        }
        if (leavesFullscreen(e)) {
            toggleFullscreen();
            continue;
        }
        if (gestures_->handle(e, frame_, input_)) continue;
        window_->handleEvent(e);
    }
}

int DesktopHost::runWindowed() {
    engine::Director& director = engine::Director::instance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double elapsed = 0;
    engine::FramePacer pacer;
    for (int64_t turn = 0; !quit_ && !contentFailed_; ++turn) {
        if (loopHook_) loopHook_(turn);
        // While recording, pictures arrive between frames as they do headless, so that a
        // headless replay sees them at the same frames.
        if (recorder_) waitForPictures();
        pollWindowEvents();
        if (quit_) break;
        const Uint64 start = SDL_GetPerformanceCounter();
        // A stall (a dragged window, a debugger) must not become one huge step.
        const double dt = std::min(0.25, static_cast<double>(start - last) / frequency);
        last = start;
        // In the background the frame loop stands still, cards included.
        if (director.isAnimating()) {
            frame(dt);
            elapsed += dt;
        }
        if (options_.seconds > 0 && elapsed >= options_.seconds) break;
        if (bot_ && bot_->finished()) break;
        // Frames are due on a fixed schedule, so time lost to a late wake-up is not lost again.
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        const double wait =
            pacer.waitBefore(now, director.isAnimating() ? director.getAnimationInterval() : 0.05);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    endRecording();
    if (options_.screenshot.empty() || contentFailed_) return kOk;
    // One more frame, with no time passing, read back before it is shown.
    windowShotPath_ = options_.screenshot;
    view_->setBeforePresent([this] { windowShotSaved_ = saveWindowScreenshot(); });
    director.mainLoop(0);
    view_->setBeforePresent(nullptr);
    if (!windowShotSaved_) return kFailed;
    engine::log("Host: screenshot %s", windowShotPath_.c_str());
    return kOk;
}

bool DesktopHost::saveWindowScreenshot() {
    SDL_Renderer* renderer = window_->sdlRenderer();
    SDL_Rect viewport;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &sx, &sy);
    // The letterboxed scene only, in the window's pixels.
    const int w = static_cast<int>(std::lround(viewport.w * sx));
    const int h = static_cast<int>(std::lround(viewport.h * sy));
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        complain(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    // Exactly the surface's size: SDL's own rounding of a scaled viewport can come out a pixel
    // larger than ours, and a read of the whole viewport would then run past the surface.
    const SDL_Rect area{0, 0, w, h};
    bool ok = SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (!ok) complain(std::string("screenshot: cannot read the window: ") + SDL_GetError());
    std::string error;
    if (ok && !engine::OffscreenRenderer::savePng(shot, windowShotPath_, error)) {
        complain("screenshot: cannot write " + windowShotPath_ + ": " + error);
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

int DesktopHost::runHeadless() {
    // The bot's run goes on until it is done, unless --seconds says otherwise.
    const double seconds = options_.seconds > 0 ? options_.seconds : Options::kMaxSeconds;
    const auto frames =
        replayer_
            ? replayer_->recording().frames
            : std::max<int64_t>(static_cast<int64_t>(std::llround(seconds / kHeadlessFrame)), 1);
    // Drawing in software is most of a headless frame's cost: unless every frame's draw calls
    // are wanted (--stats), only the last frame, the one a screenshot keeps, is drawn, and for
    // the bot's pictures a few frames of each won stage's way out.
    const bool drawEveryFrame = stats_.isOpen();
    const bool stageShots = bot_ && !options_.autoplayShots.empty();
    while (frame_ < frames && !contentFailed_ && StopSignals::received() == 0 &&
           !(replayer_ && replayer_->diverged()) && !(bot_ && bot_->finished())) {
        drawnThisFrame_ = drawEveryFrame || frame_ == frames - 1 ||
                          (stageShots && bot_->wantsDrawing() && frame_ % kShotEvery == 0);
        if (view_) view_->setDrawing(drawnThisFrame_);
        if (loopHook_) loopHook_(frame_);
        waitForPictures();
        waitForEmbeddingHostsVideo();
        const double dt = replayer_ ? replayer_->stepOf(frame_, kHeadlessFrame) : kHeadlessFrame;
        clock_.advance(dt);
        frame(dt);
    }
    endRecording();
    if (options_.screenshot.empty() || contentFailed_ || StopSignals::received() != 0) return kOk;
    if (bot_ && bot_->finished() && view_) {
        // The bot ended the run before the last frame: that frame is drawn now.
        view_->setDrawing(true);
        engine::Director::instance().redraw();
    }
    if (!offscreen_->saveScreenshot(options_.screenshot)) {
        complain("screenshot: cannot write " + options_.screenshot);
        return kFailed;
    }
    engine::log("Host: screenshot %s after %lld frames", options_.screenshot.c_str(),
                static_cast<long long>(frame_));
    return kOk;
}

void DesktopHost::waitForPictures() {
    // Pictures decode on worker threads in real time while headless frames take no real time at
    // all, so how far a run got would depend on the machine's load. Frames of no game time
    // (nothing moves, no interval passes) deliver the decoded pictures until none is pending.
    engine::TextureCache& cache = engine::TextureCache::instance();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cache.pendingLoadCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::Director::instance().mainLoop(0);
    }
}

void DesktopHost::waitForEmbeddingHostsVideo() {
    // An embedding host's player reports a video's end in real time, while headless frames take
    // none: frames of no game time deliver the end before the game's time goes on, so a run
    // reaches as far whatever the player's pace. A paused loop means a video playing here (the
    // pause overlay freezes nodes, not the loop).
    engine::Director& director = engine::Director::instance();
    if (!embedded_ || stopWaitingForVideos_ || !director.isPaused()) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (director.isPaused()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            complain("the host reported no end of the video in 30 s; frames go on without it");
            stopWaitingForVideos_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director.mainLoop(0);
    }
}

void DesktopHost::saveSettings() {
    if (!window_ || configDir_.empty()) return;
    HostSettings s = settings_;
    s.fullscreen = window_->isFullscreen();
    if (!s.fullscreen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_->window(), &w, &h);
        // A window shrunk to a sliver would make the next start lay the game out in it.
        s.window = engine::Size(static_cast<float>(std::max(w, kMinRememberedWidth)),
                                static_cast<float>(std::max(h, kMinRememberedHeight)));
    }
    if (s == settings_) return;
    std::string error;
    if (!s.save((std::filesystem::path(configDir_) / HostSettings::kFileName).string(), error))
        complain(error);
}

void DesktopHost::tearDown() {
    if (videos_) videos_->joinHooks();
    saveSettings();
    if (started_ && !engine::KeyValueStore::instance().flush())
        engine::log("Host: the last change of progress could not be saved");
    engine::Director& director = engine::Director::instance();
    if (started_ || view_) director.reset();
    director.setViewFactory(nullptr);
    // What was loaded came from this run's content directory; a later run may name another.
    card_ = TitleCard{};
    engine::SpriteFrameCache::instance().removeAllSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::FontCache::clear();
    view_ = nullptr;
    window_ = nullptr;
    host::NativeInterface::install(nullptr);
    if (auto* mixer = dynamic_cast<engine::SdlAudioEngine*>(&engine::AudioEngine::instance())) {
        const engine::SdlAudioEngine::MixLevels m = mixer->mixLevels();
        engine::log("Host: sound mixed: %llu samples, peak %d of 32767, %llu at full scale",
                    static_cast<unsigned long long>(m.samples), m.peak,
                    static_cast<unsigned long long>(m.fullScale));
    }
    engine::AudioEngine::setInstance(nullptr);
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    deviceTilt_.reset();
    if (options_.headless || recorder_) engine::Clock::setSource(nullptr);
    director.getEventDispatcher().setObserver(nullptr);
    if (options_.strict) {
        engine::ContentError::setStrictHandler(nullptr);
        engine::ContentError::setStrict(false);
    }
    if (storeOpened_) {
        // The save is free again for a later host in this process or another copy of the game;
        // what the game still reads of it stays, in memory, and nothing writes the folder.
        engine::KeyValueStore::instance().flush();
        engine::KeyValueStore::setInstance(
            engine::KeyValueStore::inMemory(engine::KeyValueStore::instance().entries()));
        storeOpened_ = false;
    }
    started_ = false;
}

}  // namespace desktop
