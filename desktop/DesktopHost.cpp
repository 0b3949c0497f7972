// The desktop shell's set-up, frame loops and tear-down.
#include "desktop/DesktopHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "autoplay/Autoplayer.h"
#include "desktop/ContentLocator.h"
#include "desktop/GamepadMappings.h"
#include "desktop/StopSignals.h"
#include "desktop/WindowFit.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/content/TextureCache.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlView.h"
#include "engine/scene/Director.h"
#include "engine/sprites/FrameNames.h"
#include "game/app/Globals.h"
#include "game/app/NativeEntry.h"
#include "game/guide/Hints.h"
#include "game/guide/OptionsScreen.h"
#include "game/guide/PlayerOptions.h"
#include "game/host/NativeInterface.h"
#include "game/menu/MenuScene.h"
#include "host/HostFiles.h"
#include "host/HostView.h"
#include "host/StagePause.h"

namespace desktop {

using host::StagePause;

namespace {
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

DesktopHost::DesktopHost(const host::Options& options) : core_(options) {}

DesktopHost::~DesktopHost() {
    tearDown();
}

int DesktopHost::run(const char* argv0) {
    // Before anything starts, so that a signal at any point of a headless run is seen.
    std::unique_ptr<StopSignals> signals;
    if (options().headless) signals = std::make_unique<StopSignals>();
    if (int status = setUp(argv0); status != kOk) return status;
    // A signal during set-up ends the run before its first frame.
    const int status = stopAsked() ? kOk : options().headless ? runHeadless() : runWindowed();
    return core_.finish(status, options().headless ? StopSignals::received() : 0);
}

bool DesktopHost::stopAsked() const {
    return options().headless && StopSignals::received() != 0;
}

int DesktopHost::setUp(const char* argv0) {
    std::string error;
    const char* env = std::getenv("TOVAN_CONTENT");
    content_ = ContentLocator::locate(
        {options().content, env ? env : "", ContentLocator::programDirectory(argv0),
         ContentLocator::buildTreePack()},
        error);
    if (content_.empty()) {
        complain(error);
        return kBadUsage;
    }
    if (int status = core_.openFiles(); status != kOk) return status;
    engine::log("Host: content from %s", content_.c_str());
    if (stopAsked()) return kOk;
    if (options().headless) {
        // The headless loop reads SIGINT and SIGTERM itself; SDL would turn them into a quit
        // event that nothing polls.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    } else {
        readConfiguration();
    }
    installServices();
    if (stopAsked()) return kOk;
    engine::Director::instance().setViewFactory(
        [this](const std::string&) -> engine::View* { return makeView(); });
    if (int status = core_.startGame(); status != kOk) return status;
    // The map's sound switch as the player left it; --mute shows it off (and opens no device),
    // so the switch never says the sound is on when nothing can be heard. A recorded run, and
    // its replay, start from the game's own state (on), which the replay must reach again.
    if (options().record.empty() && options().replay.empty())
        bSoundStatus = !options().mute && core_.settings().sound;
    gestures_ = std::make_unique<GestureKeys>(bindings_);
    KeyRemap::install(this);
    core_.setKeyInput([this](KeyAction action, bool pressed) { botKey(action, pressed); });
    notice_.show(configProblems_);
    tellHintsTheKeys();
    return kOk;
}

void DesktopHost::readConfiguration() {
    const std::string dir =
        options().config.empty() ? host::HostFiles::configDirectory() : options().config;
    if (dir.empty()) {
        engine::log("Host: no home folder; default settings and keys, nothing remembered");
        return;
    }
    core_.readSettings(dir);
    std::vector<std::string> problems;
    const std::string keys = (std::filesystem::path(dir) / KeyBindings::kFileName).string();
    bindings_ = KeyBindings::loadOrCreate(keys, problems);
    keysPath_ = keys;
    for (const std::string& p : problems) {
        complain(p);
        // On screen too, where the player who edited the file looks; by the file's name.
        const bool named = p.compare(0, keys.size(), keys) == 0;
        configProblems_.push_back(named ? KeyBindings::kFileName + p.substr(keys.size()) : p);
    }
    // Gamepads SDL does not know yet: the community's mapping file, if the player put one here.
    const std::string pads = (std::filesystem::path(dir) / GamepadMappings::kFileName).string();
    std::error_code absent;
    if (std::filesystem::symlink_status(pads, absent).type() !=
        std::filesystem::file_type::not_found) {
        std::string error;
        const int added = GamepadMappings::addFromFile(pads, error);
        if (added < 0)
            complain(error + "; no gamepad mappings added");
        else
            engine::log("Host: %d gamepad mappings from %s", added, pads.c_str());
    }
}

void DesktopHost::installServices() {
    core_.installServices(content_);
    if (options().mute || options().headless) {
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    } else {
        const host::HostSettings& settings = core_.settings();
        auto audio = std::make_unique<engine::SdlAudioEngine>();
        audio->setVolumes(settings.musicVolume / 100.0f, settings.effectsVolume / 100.0f);
        sdlAudio_ = audio.get();
        engine::AudioEngine::setInstance(std::move(audio));
        // The player's volumes on the options screen, under the settings file's.
        PlayerOptions::setListener([this, settings](const PlayerOptions& o) {
            sdlAudio_->setVolumes(settings.musicVolume * o.nMusicVolume / 10000.0f,
                                  settings.effectsVolume * o.nEffectsVolume / 10000.0f);
        });
    }
    engine::AudioEngine::instance().setSearchRoot(content_);

    videos_ = std::make_unique<host::VideoPlayer>(endOfVideo, options().skipVideos);
    embedded_ = bridge_ != nullptr;
    core_.installBridge(*videos_, std::move(bridge_));
    core_.setOverlay([this](engine::Renderer& renderer, engine::Size screen) {
        if (videos_->isShowing())
            card_.draw(renderer, screen, videos_->currentVideo(),
                       videos_->elapsed() / videos_->cardSeconds());
        notice_.draw(renderer, screen);
    });
    core_.setFrameInput([this](double dt) { frameInput(dt); });
}

engine::View* DesktopHost::makeView() {
    engine::View* inner = nullptr;
    if (options().headless) {
        offscreen_ = engine::OffscreenRenderer::create(options().window);
        if (!offscreen_) return nullptr;
        const host::RunReplayer* replayer = core_.replayer();
        auto* headless = engine::HeadlessView::create(
            kWindowTitle, options().window, replayer ? replayer->recording().pixelScale : 1);
        engine::log("Host: renderer software (%u bands): headless", offscreen_->bandCount());
        headless->setRenderer(offscreen_.get());
        core_.setOffscreen(offscreen_.get());
        inner = headless;
    } else {
        inner = makeWindow();
        if (!inner) return nullptr;
    }
    return core_.wrapView(inner);
}

engine::View* DesktopHost::makeWindow() {
    engine::SdlView::Options o;
    // The command line wins; else the window is as the player left it last time. Either way
    // it fits the screen this run has: a size from a bigger screen, or the default on a small
    // one, is made smaller to fit (its shape kept), title bar and panels included.
    const host::HostSettings& settings = core_.settings();
    const engine::Size asked = options().windowGiven ? options().window : settings.window;
    o.size = asked;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const WindowFit fit =
            WindowFit::fit(asked, {static_cast<float>(usable.x), static_cast<float>(usable.y),
                                   static_cast<float>(usable.w), static_cast<float>(usable.h)});
        o.size = engine::Size(static_cast<float>(fit.width), static_cast<float>(fit.height));
        if (fit.placed) {
            o.x = fit.x;
            o.y = fit.y;
        }
        if (!(o.size == asked))
            engine::log("Host: a %dx%d window does not fit the screen's %dx%d; it opens at %dx%d",
                        static_cast<int>(asked.width), static_cast<int>(asked.height), usable.w,
                        usable.h, fit.width, fit.height);
    }
    o.fullscreen = options().fullscreen || (!options().windowGiven && settings.fullscreen);
    o.renderer = options().renderer;
    window_ = engine::SdlView::create(kWindowTitle, o);
    if (!window_) return nullptr;
    window_->setBackgroundCallback([this] {
        if (gestures_) gestures_->releaseAll(core_.frames(), core_.input());
        core_.enterBackground();
    });
    window_->setForegroundCallback([this] { core_.enterForeground(); });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::log("Host: no gamepads (%s)", SDL_GetError());
    deviceTilt_ = DeviceTilt::open();
    return window_;
}

void DesktopHost::frameInput(double dt) {
    engine::Director& director = engine::Director::instance();
    notice_.frame(dt);
    // Queued for the next frame's delivery, one frame behind like every held finger's move.
    gestures_->moveHeldFingers(core_.frames(), dt, core_.input());
    if (deviceTilt_ && window_) {
        const int display = SDL_GetWindowDisplayIndex(window_->window());
        gestures_->setDeviceTilt(
            deviceTilt_->readingX(SDL_GetDisplayOrientation(std::max(display, 0))));
    }
    gestures_->tick(director.getEventDispatcher(), director.getGameTime(), dt);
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
    return engine::SdlView::isPress(e);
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
    if (key == SDLK_F4) return HostKey::FrameNames;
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
    if (key == HostKey::FrameRate) core_.frameRate().toggle();
    if (key == HostKey::FrameNames) engine::FrameNames::instance().toggle();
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
    if (gestures_) gestures_->releaseAll(core_.frames(), core_.input());
}

bool DesktopHost::leavesFullscreen(const SDL_Event& e) const {
    // Away from the stages there is nothing to pause: the pause key (Escape) or button (Start)
    // gives the player the window, and with it its close button, back.
    const bool pause = (e.type == SDL_KEYDOWN && !e.key.repeat &&
                        gestures_->actionForKey(e.key.keysym.sym) == KeyAction::Pause) ||
                       (e.type == SDL_CONTROLLERBUTTONDOWN &&
                        gestures_->actionForButton(e.cbutton.button) == KeyAction::Pause);
    // The map's boss window closes with the pause key first.
    const auto* map = dynamic_cast<const MenuScene*>(KeyControls::onScreen());
    return pause && window_->isFullscreen() && !StagePause::isStageOnScreen() &&
           !(map && map->isBossWindowOpen());
}

void DesktopHost::botKey(KeyAction action, bool pressed) {
    // Through the key map, as the player's own press of the first key bound to the action.
    const std::optional<SDL_Keycode> key = bindings_.keyFor(action);
    if (!key) {
        if (!botKeyMissing_)
            complain(std::string("--autoplay-keys: ") + KeyBindings::nameOf(action) +
                     " has no key; the bot's presses of it are lost");
        botKeyMissing_ = true;
        return;
    }
    SDL_Event e{};
    e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = *key;
    gestures_->handle(e, core_.frames(), core_.input());
}

void DesktopHost::noteInput(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
            Hints::setInput(Hints::Input::Touch);
            break;
        case SDL_KEYDOWN:
            Hints::setInput(Hints::Input::Keys);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            Hints::setInput(Hints::Input::Pad);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (std::abs(e.caxis.value) > SDL_JOYSTICK_AXIS_MAX / 2)
                Hints::setInput(Hints::Input::Pad);
            break;
        default:
            break;
    }
}

void DesktopHost::tellHintsTheKeys() const {
    using Control = Hints::Control;
    // The runners' actions: Up jumps, Action punches; Left and Right steer the boat.
    const std::pair<Control, KeyAction> controls[] = {{Control::Jump, KeyAction::Up},
                                                      {Control::Punch, KeyAction::Action},
                                                      {Control::TiltLeft, KeyAction::Left},
                                                      {Control::TiltRight, KeyAction::Right}};
    for (const auto& [control, action] : controls) {
        const std::optional<SDL_Keycode> key = bindings_.keyFor(action);
        Hints::setControlName(Hints::Input::Keys, control, key ? SDL_GetKeyName(*key) : "");
        const std::optional<int> button = bindings_.buttonFor(action);
        Hints::setControlName(Hints::Input::Pad, control,
                              button ? KeyBindings::padButtonName(*button) : "");
    }
}

std::vector<KeyRemap::Binding> DesktopHost::bindings() const {
    std::vector<KeyRemap::Binding> out;
    for (int i = 0; i < kKeyActionCount; ++i) {
        const auto action = static_cast<KeyAction>(i);
        out.push_back({action, KeyBindings::nameOf(action), bindings_.keyNames(action),
                       bindings_.buttonNames(action)});
    }
    return out;
}

void DesktopHost::listen(KeyAction action, std::function<void(const std::string&)> done) {
    remapping_ = action;
    remapDone_ = std::move(done);
}

void DesktopHost::stopListening() {
    remapping_.reset();
    remapDone_ = nullptr;
}

bool DesktopHost::takeRemap(const SDL_Event& e) {
    if (!remapping_) return false;
    const KeyAction action = *remapping_;
    std::string said;
    bool taken = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_ESCAPE)
            said = "No change";
        else
            said = applyRemap(action, bindings_.bindKey(action, e.key.keysym.sym),
                              SDL_GetKeyName(e.key.keysym.sym));
    } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        const char* name = SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(e.cbutton.button));
        said = applyRemap(action, bindings_.bindButton(action, e.cbutton.button),
                          std::string("pad ") + (name ? name : "?"));
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) {
        // A touch cancels, and goes on to the screen (its Back, another row).
        said = "No change";
        taken = false;
    } else if (e.type == SDL_CONTROLLERAXISMOTION &&
               std::abs(e.caxis.value / 32767.0) >= GestureKeys::kStickRelease) {
        // A stick pushed while the screen waits would move its highlight off the row being
        // changed: it is held back, and the screen goes on waiting. A stick coming back to the
        // middle still goes on, so that one held before lets go.
        return true;
    } else {
        // Key and button releases, the stick and the rest go on as ever.
        return false;
    }
    std::function<void(const std::string&)> done = std::move(remapDone_);
    stopListening();
    if (done) done(said);
    return taken;
}

std::string DesktopHost::applyRemap(KeyAction action, const KeyBindings::Change& change,
                                    const std::string& what) {
    if (!change.done) return "Not changed: " + change.refused;
    // Held keys are let go first: a key's release must find the action its press had.
    gestures_->releaseAll(core_.frames(), core_.input());
    gestures_->setBindings(bindings_);
    tellHintsTheKeys();
    std::string said = what + " is now " + KeyBindings::nameOf(action);
    if (change.movedFrom)
        said += " (moved from " + std::string(KeyBindings::nameOf(*change.movedFrom)) + ")";
    std::string error;
    if (keysPath_.empty())
        said += "; kept until the game closes (no settings folder)";
    else if (!host::HostFiles::writeWhole(keysPath_, bindings_.fileText(), error)) {
        complain(error);
        said += "; not saved: " + error;
    }
    return said;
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
        noteInput(e);
        if (takeRemap(e)) continue;
        if (videos_->isShowing() && isInput(e)) {
            if (skipsCard(e)) core_.skipCard();
            // A key let go while the card shows is let go in the game too, or it would stay held.
            if (e.type == SDL_KEYUP || e.type == SDL_CONTROLLERBUTTONUP)
                gestures_->handle(e, core_.frames(), core_.input());
            continue;
        }
        if (leavesFullscreen(e)) {
            toggleFullscreen();
            continue;
        }
        if (gestures_->handle(e, core_.frames(), core_.input())) continue;
        window_->handleEvent(e);
    }
}

int DesktopHost::runWindowed() {
    engine::Director& director = engine::Director::instance();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 begun = SDL_GetPerformanceCounter();
    Uint64 last = begun;
    engine::FramePacer pacer;
    for (int64_t turn = 0; !quit_ && !core_.contentFailed(); ++turn) {
        if (loopHook_) loopHook_(turn);
        // While recording, pictures arrive between frames as they do headless, so that a
        // headless replay sees them at the same frames.
        if (core_.recording()) waitForPictures();
        pollWindowEvents();
        if (quit_) break;
        const Uint64 start = SDL_GetPerformanceCounter();
        // A stall (a dragged window, a debugger) must not become one huge step.
        const double dt = std::min(0.25, static_cast<double>(start - last) / frequency);
        last = start;
        // In the background the frame loop stands still, cards included.
        // The speed assist: frames further apart, each one the same step of the game's time.
        const double speed = host::HostCore::gameSpeed();
        if (director.isAnimating()) core_.turn(dt * speed);
        // Wall time: a window that never gets the focus (another window over it) still ends.
        if (options().seconds > 0 &&
            static_cast<double>(start - begun) / frequency >= options().seconds)
            break;
        if (core_.botFinished()) break;
        // Frames are due on a fixed schedule, so time lost to a late wake-up is not lost again.
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
        const double wait = pacer.waitBefore(
            now, director.isAnimating() ? director.getAnimationInterval() / speed : 0.05);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    core_.endRecording();
    if (options().screenshot.empty() || core_.contentFailed()) return kOk;
    // One more frame, with no time passing, read back before it is shown.
    windowShotPath_ = options().screenshot;
    core_.view()->setBeforePresent([this] { windowShotSaved_ = saveWindowScreenshot(); });
    director.mainLoop(0);
    core_.view()->setBeforePresent(nullptr);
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
    const double seconds = options().seconds > 0 ? options().seconds : host::Options::kMaxSeconds;
    const host::RunReplayer* replayer = core_.replayer();
    const auto frames =
        replayer ? replayer->recording().frames
                 : std::max<int64_t>(
                       static_cast<int64_t>(std::llround(seconds / host::HostCore::kFixedStep)), 1);
    // Drawing in software is most of a headless frame's cost: unless every frame's draw calls
    // are wanted (--stats), only the last frame, the one a screenshot keeps, is drawn, and for
    // the bot's pictures a few frames of each won stage's way out.
    const bool drawEveryFrame = core_.statsOpen();
    const autoplay::Autoplayer* bot = core_.bot();
    const bool stageShots = bot && !options().autoplayShots.empty();
    while (core_.frames() < frames && !core_.contentFailed() && !stopAsked() && !core_.diverged() &&
           !core_.botFinished()) {
        const int64_t frame = core_.frames();
        core_.setDrawing(drawEveryFrame || frame == frames - 1 ||
                         (stageShots && bot->wantsDrawing() && frame % kShotEvery == 0));
        if (loopHook_) loopHook_(frame);
        waitForPictures();
        waitForEmbeddingHostsVideo();
        if (stopAsked()) break;
        core_.turn(core_.fixedStep());
    }
    core_.endRecording();
    if (options().screenshot.empty() || core_.contentFailed() || stopAsked()) return kOk;
    if (core_.botFinished() && core_.view()) {
        // The bot ended the run before the last frame: that frame is drawn now.
        core_.view()->setDrawing(true);
        engine::Director::instance().redraw();
    }
    if (!offscreen_->saveScreenshot(options().screenshot)) {
        complain("screenshot: cannot write " + options().screenshot);
        return kFailed;
    }
    engine::log("Host: screenshot %s after %lld frames", options().screenshot.c_str(),
                static_cast<long long>(core_.frames()));
    return kOk;
}

void DesktopHost::waitForPictures() {
    // Pictures decode on worker threads in real time while headless frames take no real time at
    // all, so how far a run got would depend on the machine's load. Frames of no game time
    // deliver the decoded pictures until none is pending.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (core_.picturesPending() && std::chrono::steady_clock::now() < giveUp && !stopAsked()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        core_.deliverPictures();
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
    while (director.isPaused() && !stopAsked()) {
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
    if (!window_) return;
    host::HostSettings s = core_.settings();
    s.fullscreen = window_->isFullscreen();
    // A switch that --mute turned off is not the player's choice.
    if (!options().mute) s.sound = bSoundStatus;
    if (!s.fullscreen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_->window(), &w, &h);
        // A window shrunk to a sliver would make the next start lay the game out in it.
        s.window = engine::Size(static_cast<float>(std::max(w, kMinRememberedWidth)),
                                static_cast<float>(std::max(h, kMinRememberedHeight)));
    }
    core_.saveSettings(s);
}

void DesktopHost::tearDown() {
    if (KeyRemap::host() == this) KeyRemap::install(nullptr);
    stopListening();
    if (videos_) videos_->joinHooks();
    // The volumes' listener speaks to an audio engine that goes with the run.
    PlayerOptions::setListener(nullptr);
    sdlAudio_ = nullptr;
    saveSettings();
    // The card's labels came from this run's content; the core clears the caches they use.
    card_ = host::TitleCard{};
    core_.tearDown();
    window_ = nullptr;
    if (auto* mixer = dynamic_cast<engine::SdlAudioEngine*>(&engine::AudioEngine::instance())) {
        const engine::SdlAudioEngine::MixLevels m = mixer->mixLevels();
        engine::log(
            "Host: sound mixed: %llu samples, peak %d of 32767, %llu at full scale, %llu limited",
            static_cast<unsigned long long>(m.samples), m.peak,
            static_cast<unsigned long long>(m.fullScale),
            static_cast<unsigned long long>(m.limited));
    }
    engine::AudioEngine::setInstance(nullptr);
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
    pads_.clear();
    deviceTilt_.reset();
}

}  // namespace desktop
