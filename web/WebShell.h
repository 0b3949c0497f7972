// The browser shell: the game in a page. The page (web/page/) owns what only a browser has
// (the canvas's place, the first touch that unlocks sound, motion and fullscreen, the saves in
// the browser's database, the visibility of the tab) and calls in here; this shell owns the SDL
// window on the page's canvas, the sound, the title cards, and runs one frame turn of the host
// core per animation frame. Nothing here loops, sleeps or waits: the browser calls each frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/HostCore.h"
#include "host/TitleCard.h"
#include "host/VideoPlayer.h"

namespace engine {
class SdlView;
class View;
}  // namespace engine

namespace web {

class WebShell {
  public:
    static constexpr const char* kTitle = "Tovan";
    // Where the page mounts the browser's database and where it writes the content it fetches.
    static constexpr const char* kSaveRoot = "/save";
    static constexpr const char* kContentRoot = "/pack";
    // The most steps of the game one animation frame runs (below 15 frames a second the steps
    // grow longer rather than the frames heavier).
    static constexpr int kMaxSteps = 4;
    // How far past a whole number of steps a frame's time may run and still be that many steps:
    // a 60 Hz display's frames come 16.6 or 16.7 ms apart in the browser's rounded time stamps,
    // and each of them is one step, not two half steps of twice the work.
    static constexpr double kStepSlack = 0.05;

    // The flags the desktop takes that mean nothing in a page (no files, no headless runs):
    // an error naming the first one given, or "".
    static std::string refusedInBrowser(const std::vector<std::string>& args);

    explicit WebShell(const host::Options& options);
    ~WebShell();
    WebShell(const WebShell&) = delete;
    WebShell& operator=(const WebShell&) = delete;

    // Everything up to the first frame; a host exit status (kOk when the game started).
    int start();
    // One animation frame at the browser's time stamp (milliseconds). False once the run is
    // over (content failed under --strict).
    bool frame(double timestampMs);

    // The page was hidden (another tab, the phone locked, the page left) or shown again.
    void setVisible(bool visible);
    // The phone's tilt along the screen's right edge, in g (engine::Acceleration's x: positive
    // tilts to the right), already turned by the screen's orientation; nothing when the
    // phone stopped reporting.
    void setTilt(std::optional<double> x) { tilt_ = x; }
    // Ends the recording of --record; its file is then complete. False when there is none.
    bool endRecording();
    // The page's view of the game for its tests and its own text: JSON.
    std::string probe() const;
    // For a benchmark: the frames since the last call, each [time stamp, work, steps] (the
    // browser's milliseconds, the milliseconds the frame's turns took, the game steps it ran),
    // as JSON; the last kFrameLog frames at most. Frames are kept from the first call on, so a
    // page no benchmark reads times nothing.
    static constexpr int kFrameLog = 1024;
    std::string takeFrameLog();

  private:
    engine::View* makeView();
    void pollEvents();
    void frameInput();

    host::HostCore core_;
    std::unique_ptr<host::VideoPlayer> videos_;
    host::TitleCard card_;
    engine::SdlView* window_ = nullptr;  // owned by the director, through the host view
    double lastStamp_ = -1;
    bool visible_ = true;
    bool over_ = false;
    int gpuLosses_ = 0;  // WebGL contexts the browser took away
    std::optional<double> tilt_;
    std::optional<double> tiltSent_;
    struct LoggedFrame {
        double stamp, work;
        int steps;
    };
    std::vector<LoggedFrame> frameLog_;  // a ring of kFrameLog once a benchmark asked
    size_t frameLogNext_ = 0, frameLogCount_ = 0;
};

}  // namespace web
