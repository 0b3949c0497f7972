// The desktop shell: the game in an SDL window (or headless, for tests and the bot's runs),
// with the mouse, touch screens, keys, gamepads and a device's accelerometer as the player's
// input, title cards for videos, and the frame loop that drives the host core and paces it.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/DeviceTilt.h"
#include "desktop/GestureKeys.h"
#include "desktop/HostNotice.h"
#include "desktop/KeyBindings.h"
#include "engine/render/OffscreenRenderer.h"
#include "game/guide/KeyRemap.h"
#include "host/HostCore.h"
#include "host/Options.h"
#include "host/TitleCard.h"
#include "host/VideoPlayer.h"

namespace engine {
class SdlAudioEngine;
class SdlView;
class View;
}  // namespace engine

namespace desktop {

// It is the game's key-binding service too: the options screen changes keys.ini through it.
class DesktopHost : private KeyRemap::Host {
  public:
    // The window's title.
    static constexpr const char* kWindowTitle = "Tovan";

    // Exit statuses (the host core's).
    static constexpr int kOk = host::HostCore::kOk;
    static constexpr int kFailed = host::HostCore::kFailed;
    static constexpr int kBadUsage = host::HostCore::kBadUsage;
    static constexpr int kContentError = host::HostCore::kContentError;
    static constexpr int kDiverged = host::HostCore::kDiverged;
    static constexpr int kSignalled = host::HostCore::kSignalled;

    explicit DesktopHost(const host::Options& options);
    ~DesktopHost() override;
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
    enum class HostKey { None, Fullscreen, Quit, FrameRate, FrameNames };
    static HostKey hostKey(const SDL_Event& event);

    // What the run did, for tests.
    const host::HostServices& services() const { return core_.services(); }
    const host::VideoPlayer& videos() const { return *videos_; }
    int64_t framesRun() const { return core_.frames(); }
    const std::string& contentDirectory() const { return content_; }
    const host::FrameRateDisplay& frameRate() const { return core_.frameRate(); }
    // The bot of --autoplay (null without).
    const autoplay::Autoplayer* bot() const { return core_.bot(); }
    size_t padsConnected() const { return pads_.size(); }
    // The problems shown on screen (a bad line of keys.ini).
    const HostNotice& notice() const { return notice_; }
    // The window while the game runs (null headless and after the run).
    engine::SdlView* window() const { return window_; }
    // Where the host keeps its settings and keys ("" when there is no such folder).
    const std::string& configDirectory() const { return core_.configDirectory(); }

  private:
    const host::Options& options() const { return core_.options(); }
    int setUp(const char* argv0);
    // A headless run got SIGINT or SIGTERM: set-up, the frame loop and its waits stop.
    bool stopAsked() const;
    void readConfiguration();
    // Sound, the title cards and the host bridge, after the core's services.
    void installServices();
    engine::View* makeView();
    engine::View* makeWindow();
    int runWindowed();
    int runHeadless();
    void waitForPictures();
    void waitForEmbeddingHostsVideo();
    // The shell's input of a frame: held keys, sticks and the device's tilt.
    void frameInput(double dt);
    void pollWindowEvents();
    // True when the event was a gamepad's arrival or departure or a host key.
    bool handleHostEvent(const SDL_Event& event);
    void addPad(int deviceIndex);
    void removePad(SDL_JoystickID instance);
    void toggleFullscreen();
    bool leavesFullscreen(const SDL_Event& event) const;
    // A key action of the bot's, pressed or let go.
    void botKey(KeyAction action, bool pressed);
    // The hints speak of the input the player used last, with the names of the bound keys.
    void noteInput(const SDL_Event& event) const;
    void tellHintsTheKeys() const;
    // The options screen's key bindings: the press awaited, taken and kept in keys.ini.
    std::vector<KeyRemap::Binding> bindings() const override;
    void listen(KeyAction action, std::function<void(const std::string&)> done) override;
    void stopListening() override;
    // True when the event was the awaited press (or what cancelled it) and goes no further.
    bool takeRemap(const SDL_Event& event);
    std::string applyRemap(KeyAction action, const KeyBindings::Change& change,
                           const std::string& what);
    bool saveWindowScreenshot();
    void saveSettings();
    void tearDown();

    host::HostCore core_;
    std::string content_;
    std::unique_ptr<GestureKeys> gestures_;
    std::unique_ptr<DeviceTilt> deviceTilt_;  // windowed runs with an accelerometer only
    std::unique_ptr<host::VideoPlayer> videos_;
    host::TitleCard card_;
    std::unique_ptr<engine::OffscreenRenderer> offscreen_;
    engine::SdlView* window_ = nullptr;           // owned by the host view
    engine::SdlAudioEngine* sdlAudio_ = nullptr;  // owned by the engine; null when silent
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::set<SDL_Keycode> hostKeysDown_;  // host keys whose release the game must not see either
    KeyBindings bindings_ = KeyBindings::defaults();
    HostNotice notice_;
    std::vector<std::string> configProblems_;  // shown once the game has started
    std::string keysPath_;  // keys.ini ("" with no settings folder: changes last the run)
    std::optional<KeyAction> remapping_;
    std::function<void(const std::string&)> remapDone_;
    bool botKeyMissing_ = false;  // said once: a key the bot pressed is unbound
    bool quit_ = false;
    std::string windowShotPath_;
    bool windowShotSaved_ = false;
    std::function<void(int64_t)> loopHook_;
    std::unique_ptr<host::NativeInterface> bridge_;
    bool embedded_ = false;              // an embedding host's bridge is installed
    bool stopWaitingForVideos_ = false;  // one of its videos never ended
};

}  // namespace desktop
