// The command line of the host, the same in every shell (the desktop's arguments, the Java
// host's, a page's URL arguments): what each flag means, its default, and the strict parser
// that turns bad values into an error message instead of a guess.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/View.h"

namespace host {

struct Options {
    engine::Size window{1363, 768};  // --window WxH, in points
    bool windowGiven = false;        // --window was given: it wins over the settings file
    bool fullscreen = false;
    engine::RendererChoice renderer = engine::RendererChoice::Auto;  // --renderer
    std::string content;  // --content DIR; empty: looked up (ContentLocator)
    bool mute = false;
    bool strict = false;  // any content error ends the program with a non-zero status
    int route = -1;       // --route N, 0..10; -1: none
    std::string stats;    // --stats FILE: one line per frame
    std::string data;     // --data DIR: where the store lives; empty: the user's data directory
    bool headless = false;
    // --seconds S: run time (windowed: wall time; headless: game time); 0: until the window
    // closes (headless: 5 s)
    double seconds = 0;
    std::string screenshot;  // --screenshot FILE: a PNG of the last frame
    bool skipVideos = false;
    bool physicsDebug = false;  // outlines of every physics shape and joint over the scene
    bool hints = false;     // --hints: first-time hints also headless, for the bot or in a replay
    std::string script;     // --script FILE: frame-stamped touches
    std::string record;     // --record FILE: the run, for --replay (host/Recording.h)
    std::string replay;     // --replay FILE: plays a recorded run back headless
    std::string stateHash;  // --state-hash FILE: the state's hash every second of game time
    bool verbose = false;   // --verbose: development traces (log level debug) as well
    std::string config;  // --config DIR: settings and keys; empty: the user's configuration folder
    bool fps = false;    // --fps: the frame rate shown over the scene from the start (F3 toggles)
    bool showNames = false;  // --show-names: each sprite's frame name over it (F4 toggles)
    bool help = false;
    bool autoplay = false;       // --autoplay: the bot plays
    bool autoplayKeys = false;   // --autoplay-keys: with keys only, through the key map
    std::string autoplayReport;  // --autoplay-report FILE
    std::string autoplayShots;   // --autoplay-shots DIR: each stage's last frame (headless)
    int reactionMs = 200;        // --reaction MS: the bot's reaction time

    static constexpr double kHeadlessDefaultSeconds = 5;
    // The window a run may have, asked for on the command line, in the settings or by a
    // recording's header: sides of 1 to kMaxWindowSide, and at most an 8K screen's worth of
    // pixels (every drawing surface of that size is 130 MB).
    static constexpr int kMaxWindowSide = 8192;
    static constexpr long long kMaxWindowArea = 7680LL * 4320;
    static constexpr const char* kWindowLimits =
        "sides of 1 to 8192 and at most 7680x4320 pixels in all";
    static constexpr bool windowFits(long long width, long long height) {
        return width >= 1 && height >= 1 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
               width * height <= kMaxWindowArea;
    }
    static constexpr double kMaxSeconds = 24 * 60 * 60;
    static constexpr int kMaxReactionMs = 2000;

    // Parses the arguments after the program name into out (which keeps its defaults for flags
    // not given). Returns "" on success, else a one-line description of the first problem.
    static std::string parse(const std::vector<std::string>& args, Options& out);
    static std::string usage();

    // Strict value parsers, exposed for the tests: false on anything but the exact form.
    static bool parseWindowSize(const std::string& text, engine::Size& out);
    static bool parseInteger(const std::string& text, int low, int high, int& out);
    static bool parseSeconds(const std::string& text, double& out);
};

}  // namespace host
