// The browser shell's set-up, frame turn and what it tells the page.
#include "web/WebShell.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autoplay/Autoplayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/SdlView.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Tovan.h"
#include "game/app/NativeEntry.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/flow/LoadScene.h"
#include "game/flow/StageScene.h"
#include "game/guide/LoadingBar.h"
#include "game/menu/MenuScene.h"
#include "game/runner/RunnerScene.h"
#include "host/HostView.h"
#include "host/StagePause.h"

// What the page (web/page/tovan-page.js) answers; each is a small function of Module.tovanPage.
EM_JS(void, tovan_page_failed, (const char* text),
      { Module.tovanPage.failed(UTF8ToString(text)); });
EM_JS(int, tovan_page_save_claimed, (), { return Module.tovanPage.saveClaimed() ? 1 : 0; });
EM_JS(void, tovan_page_persist, (), { Module.tovanPage.persist(); });
EM_JS(int, tovan_page_viewport_width, (), { return Module.tovanPage.viewport()[0]; });
EM_JS(int, tovan_page_viewport_height, (), { return Module.tovanPage.viewport()[1]; });
// The page fetches each screen's content as the player enters it: 1 on hand, 0 on its way,
// -1 failed (the problem then names the file).
EM_JS(int, tovan_page_fetch_screen, (int code), { return Module.tovanPage.fetchScreen(code); });
EM_JS(double, tovan_page_fetch_fraction, (int code),
      { return Module.tovanPage.fetchFraction(code); });
EM_JS(void, tovan_page_fetch_problem, (char* text, int size),
      { stringToUTF8(Module.tovanPage.fetchProblem(), text, size); });
EM_JS(void, tovan_page_fresh_canvas, (), { Module.tovanPage.freshCanvas(); });

namespace web {

namespace {

void endOfVideo() {
    Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
}

// What a player does to a title card: a finger or a click ends it, and nothing of it reaches
// the game.
bool isInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return true;
        default:
            return false;
    }
}

const char* accessName(engine::KeyValueStore::Access access) {
    switch (access) {
        case engine::KeyValueStore::Access::ReadWrite:
            return "saving";
        case engine::KeyValueStore::Access::InUse:
            return "in-use";
        case engine::KeyValueStore::Access::Unlockable:
            return "unlockable";
        case engine::KeyValueStore::Access::NotWritable:
            return "not-writable";
        case engine::KeyValueStore::Access::Unreadable:
            return "unreadable";
        case engine::KeyValueStore::Access::NoDirectory:
            return "no-directory";
        case engine::KeyValueStore::Access::MemoryOnly:
            return "memory";
    }
    return "?";
}

// Where a finger would tap a node: its centre in scene points, as JSON.
std::string centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
    char text[64];
    std::snprintf(text, sizeof text, "[%.1f,%.1f]", centre.x, centre.y);
    return text;
}

}  // namespace

std::string WebShell::refusedInBrowser(const std::vector<std::string>& args) {
    static const char* const kRefused[] = {
        "--headless", "--replay",     "--script",     "--content", "--data",          "--config",
        "--stats",    "--state-hash", "--screenshot", "--seconds", "--autoplay-shots"};
    for (const std::string& arg : args)
        for (const char* flag : kRefused)
            if (arg == flag)
                return std::string(flag) +
                       " needs the files of a computer; the game in a page takes the others "
                       "(--help lists every flag)";
    return "";
}

WebShell::WebShell(const host::Options& options) : core_(options) {}

WebShell::~WebShell() {
    LoadScene::setGroupFetcher(nullptr);
    core_.tearDown();
    engine::AudioEngine::setInstance(nullptr);
}

int WebShell::start() {
    if (int status = core_.openFiles(); status != host::HostCore::kOk) return status;
    // The browser's tabs share one database and no file locks: the page's claim on the save
    // (one tab at a time holds it) says whether this tab writes.
    engine::KeyValueStore::setClaimHook(
        [](const std::string&) { return tovan_page_save_claimed() != 0; });
    core_.installServices(kContentRoot);
    // The world map's files are on hand before the game starts; a stage's come as it is entered.
    LoadScene::setGroupFetcher([](int code) {
        LoadScene::GroupFetch fetch;
        const int state = tovan_page_fetch_screen(code);
        if (state > 0) return fetch;
        if (state == 0) {
            fetch.state = LoadScene::GroupFetch::State::Fetching;
            fetch.fFraction = static_cast<float>(tovan_page_fetch_fraction(code));
            return fetch;
        }
        fetch.state = LoadScene::GroupFetch::State::Failed;
        char text[512] = "";
        tovan_page_fetch_problem(text, sizeof text);
        fetch.problem = text;
        return fetch;
    });
    // A write is in the page's memory once renamed into place; the page then copies it into
    // the database, in the order the writes were made.
    engine::KeyValueStore::instance().setWriteHook([](engine::KeyValueStore::WriteStep step) {
        if (step == engine::KeyValueStore::WriteStep::SyncDirectory) tovan_page_persist();
        return true;
    });
    if (core_.options().mute) {
        engine::AudioEngine::setInstance(std::make_unique<engine::SilentAudioEngine>());
    } else {
        const host::HostSettings& settings = core_.settings();
        auto audio = std::make_unique<engine::SdlAudioEngine>();
        audio->setVolumes(settings.musicVolume / 100.0f, settings.effectsVolume / 100.0f);
        engine::AudioEngine::setInstance(std::move(audio));
    }
    engine::AudioEngine::instance().setSearchRoot(kContentRoot);

    videos_ = std::make_unique<host::VideoPlayer>(endOfVideo, core_.options().skipVideos);
    card_.setHint("Tap to skip");
    core_.installBridge(*videos_, nullptr);
    core_.setOverlay([this](engine::Renderer& renderer, engine::Size screen) {
        if (videos_->isShowing())
            card_.draw(renderer, screen, videos_->currentVideo(),
                       videos_->elapsed() / videos_->cardSeconds());
    });
    core_.setFrameInput([this](double) { frameInput(); });
    engine::Director::instance().setViewFactory(
        [this](const std::string&) -> engine::View* { return makeView(); });
    return core_.startGame();
}

engine::View* WebShell::makeView() {
    engine::SdlView::Options o;
    if (core_.options().windowGiven) {
        o.size = core_.options().window;
    } else {
        // The scene is the page's size when the game starts, held the way the game is played
        // (landscape): a phone turned later shows it letterboxed until it is turned back.
        const int w = tovan_page_viewport_width(), h = tovan_page_viewport_height();
        o.size =
            engine::Size(static_cast<float>(std::max(w, h)), static_cast<float>(std::min(w, h)));
    }
    o.renderer = core_.options().renderer;
    window_ = engine::SdlView::create(kTitle, o);
    if (!window_) return nullptr;
    window_->setBackgroundCallback([this] { core_.enterBackground(); });
    window_->setForegroundCallback([this] { core_.enterForeground(); });
    return core_.wrapView(window_);
}

void WebShell::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                          e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
            continue;  // a page that loses the focus is still seen; hiding it is what counts
        if (videos_->isShowing() && isInput(e)) {
            if (engine::SdlView::isPress(e)) core_.skipCard();
            continue;
        }
        window_->handleEvent(e);
    }
}

void WebShell::frameInput() {
    // One reading a frame while the phone reports one; a last level reading once it stops.
    const std::optional<double> reading = tilt_;
    if (!reading && !tiltSent_) return;
    const double x = reading.value_or(0);
    if (tiltSent_ && *tiltSent_ == 0 && x == 0) return;
    tiltSent_ = x;
    host::InputEvent e;
    e.kind = host::InputEvent::Kind::Tilt;
    e.x = x;
    engine::Director& director = engine::Director::instance();
    host::InputQueue::dispatch(e, director.getEventDispatcher(), director.getGameTime());
}

bool WebShell::frame(double timestampMs) {
    if (over_) return false;
    const double begun = frameLog_.empty() ? 0 : emscripten_get_now();
    // A stall (a debugger, a busy phone) must not become one huge step.
    const double dt = lastStamp_ < 0 ? host::HostCore::kFixedStep
                                     : std::clamp((timestampMs - lastStamp_) / 1000.0, 0.0, 0.25);
    lastStamp_ = timestampMs;
    // The browser took the WebGL context away (its GPU was reset, or it had too many
    // contexts): the first time, the window is made again on a new canvas (the old one can only
    // ever hold the lost context) and chooses its renderer afresh; after that, it goes on in
    // software.
    if (window_ && window_->gpuLost()) {
        ++gpuLosses_;
        const bool again = gpuLosses_ == 1;
        engine::log("Web: the WebGL context was lost; %s",
                    again ? "the window is made again" : "the game goes on in software");
        const bool opened =
            again ? window_->reopen(core_.options().renderer, "", tovan_page_fresh_canvas)
                  : window_->fallBackToSoftware("the WebGL context was lost twice",
                                                tovan_page_fresh_canvas);
        if (!opened) {
            over_ = true;
            tovan_page_failed("The game lost its WebGL context and no window opened after it.");
            return false;
        }
    }
    pollEvents();
    // While recording, pictures arrive between frames as they do headless, so that a headless
    // replay sees them at the same frames.
    if (core_.recording())
        for (int i = 0; i < 8 && core_.picturesPending(); ++i)
            core_.deliverPictures();
    // The game steps a 60th of a second at most (kStepSlack), whatever the display's rate: a slow
    // phone (or two busy cores) shows fewer frames of the same game, not a game of coarser steps
    // that its physics and the bot's hands would feel. Only the last step of a frame is drawn.
    const int steps = std::clamp(
        static_cast<int>(std::ceil(dt / host::HostCore::kFixedStep - kStepSlack)), 1, kMaxSteps);
    for (int i = 0; i < steps && visible_ && engine::Director::instance().isAnimating(); ++i) {
        core_.setDrawing(i == steps - 1);
        core_.turn(dt / steps);
    }
    if (!frameLog_.empty()) {
        frameLog_[frameLogNext_] = {timestampMs, emscripten_get_now() - begun, steps};
        frameLogNext_ = (frameLogNext_ + 1) % frameLog_.size();
        frameLogCount_ = std::min(frameLogCount_ + 1, frameLog_.size());
    }
    if (core_.contentFailed()) {
        over_ = true;
        core_.endRecording();
        core_.finish(host::HostCore::kOk, 0);
        tovan_page_failed("The game stopped at a content error (--strict); the log says which.");
        return false;
    }
    return true;
}

void WebShell::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // The next frame's step starts from the frame it is shown at, not from the last one before.
    lastStamp_ = -1;
    if (!window_) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = visible ? SDL_WINDOWEVENT_SHOWN : SDL_WINDOWEVENT_HIDDEN;
    window_->handleEvent(e);
}

bool WebShell::endRecording() {
    if (!core_.recording()) return false;
    core_.endRecording();
    return true;
}

std::string WebShell::takeFrameLog() {
    if (frameLog_.empty()) frameLog_.resize(kFrameLog);
    std::string text = "[";
    for (size_t i = 0; i < frameLogCount_; ++i) {
        const LoggedFrame& f =
            frameLog_[(frameLogNext_ + frameLog_.size() - frameLogCount_ + i) % frameLog_.size()];
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s[%.3f,%.3f,%d]", i ? "," : "", f.stamp, f.work,
                      f.steps);
        text += entry;
    }
    frameLogCount_ = 0;
    return text + "]";
}

std::string WebShell::probe() const {
    int code = autoplay::kNothing;
    engine::Node* stage = autoplay::runningStage(code);
    std::string hero = "null";
    if (auto* runner = dynamic_cast<RunnerScene*>(stage))
        if (Tovan* t = runner->getTovan()) {
            char text[128];
            std::snprintf(text, sizeof text, "{\"x\":%.2f,\"y\":%.2f,\"state\":%d}",
                          t->getPositionX(), t->getPositionY(), t->nState);
            hero = text;
        }
    // The forest's icon on the map, where a finger would tap it (scene points).
    std::string forest = "null";
    if (auto* map = dynamic_cast<MenuScene*>(stage); map && !map->getWorldIcons().empty())
        forest = centreOf(map->getWorldIcons().front().get());
    // The sea boss's boat, which tilting steers.
    std::string boat = "null";
    if (auto* sea = dynamic_cast<LevelFiveMonsterScene*>(stage); sea && sea->boat()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", sea->boat()->getPositionX());
        boat = text;
    }
    // How far the files of the screen being entered are, while the loading scene waits.
    std::string fetching = "null";
    if (engine::Scene* running = engine::Director::instance().getRunningScene())
        for (engine::Node* child : running->getChildren())
            if (auto* loading = dynamic_cast<LoadScene*>(child))
                if (auto* bar = dynamic_cast<const Decoration*>(
                        loading->getChildByName(LoadingBar::kName))) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.3f", LoadingBar::fractionOf(bar));
                    fetching = text;
                }
    const engine::Size scene = engine::Director::instance().getWinSize();
    bool paused = false;
    // A stage's pause button, and the overlay's button to the map once it takes a choice.
    std::string pauseButton = "null", menuButton = "null";
    if (auto* s = dynamic_cast<StageScene*>(stage)) {
        paused = s->pauseOverlay.isPaused();
        if (s->pPauseItem && s->pPauseItem->isVisible()) pauseButton = centreOf(s->pPauseItem);
        if (s->pauseOverlay.isWaitingForChoice() && s->pMenuItem && s->pMenuItem->isVisible())
            menuButton = centreOf(s->pMenuItem);
    }
    std::string bot = "null";
    if (const autoplay::Autoplayer* b = core_.bot())
        bot = std::string("{\"finished\":") + (b->finished() ? "true" : "false") +
              ",\"succeeded\":" + (b->succeeded() ? "true" : "false") + "}";
    const engine::KeyValueStore& store = engine::KeyValueStore::instance();
    char text[1024];
    std::snprintf(text, sizeof text,
                  "{\"frame\":%lld,\"code\":%d,\"scene\":[%.0f,%.0f],\"forest\":%s,\"boat\":%s,"
                  "\"paused\":%s,\"card\":%d,\"hero\":%s,\"bot\":%s,\"store\":\"%s\","
                  "\"level\":%d,\"recording\":%s,\"visible\":%s,\"fetching\":%s,"
                  "\"pause\":%s,\"menu\":%s,\"renderer\":\"%s\"}",
                  static_cast<long long>(core_.frames()), code, scene.width, scene.height,
                  forest.c_str(), boat.c_str(), paused ? "true" : "false",
                  videos_ && videos_->isShowing() ? videos_->currentVideo() : 0, hero.c_str(),
                  bot.c_str(), accessName(store.access()), MenuScene::storedLevel(),
                  core_.recording() ? "true" : "false", visible_ ? "true" : "false",
                  fetching.c_str(), pauseButton.c_str(), menuButton.c_str(),
                  window_ && window_->isAccelerated() ? "opengl" : "software");
    return text;
}

}  // namespace web
