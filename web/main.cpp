// The browser build's entry: the page's URL arguments as the desktop's flags, the shell started,
// and one frame turn per animation frame. main() returns once the first frame is asked for; the
// page calls in through the functions below for what only it sees.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "host/HostCore.h"
#include "host/Options.h"
#include "web/WebShell.h"

// The page shows a problem instead of the game (web/WebShell.cpp).
extern "C" void tovan_page_failed(const char* text);
EM_JS(void, tovan_page_started, (), { Module.tovanPage.started(); });

namespace {

std::unique_ptr<web::WebShell>& shell() {
    static std::unique_ptr<web::WebShell> s;
    return s;
}

EM_BOOL onAnimationFrame(double timestamp, void*) {
    return shell() && shell()->frame(timestamp) ? EM_TRUE : EM_FALSE;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tovan_web_visibility(int visible) {
    if (shell()) shell()->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void tovan_web_tilt(double x, int present) {
    if (!shell()) return;
    if (present)
        shell()->setTilt(x);
    else
        shell()->setTilt(std::nullopt);
}

EMSCRIPTEN_KEEPALIVE int tovan_web_end_recording() {
    return shell() && shell()->endRecording() ? 1 : 0;
}

// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tovan_web_probe() {
    static std::string text;
    text = shell() ? shell()->probe() : "null";
    return text.c_str();
}

// Valid until the next call (web::WebShell::takeFrameLog).
EMSCRIPTEN_KEEPALIVE const char* tovan_web_frame_log() {
    static std::string text;
    text = shell() ? shell()->takeFrameLog() : "[]";
    return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    host::Options options;
    std::string problem = web::WebShell::refusedInBrowser(args);
    if (problem.empty()) problem = host::Options::parse(args, options);
    if (!problem.empty()) {
        const std::string text = "tovan: " + problem +
                                 "\n\nThe page's URL arguments are the desktop's flags "
                                 "(?route=6&autoplay is --route 6 --autoplay); ?help lists them.";
        tovan_page_failed(text.c_str());
        return host::HostCore::kBadUsage;
    }
    if (options.help) {
        tovan_page_failed(host::Options::usage().c_str());
        return 0;
    }
    if (options.verbose) engine::Log::setLevel(engine::LogLevel::Debug);
    // The save lives in the browser's database, which the page mounts here.
    setenv("XDG_DATA_HOME", web::WebShell::kSaveRoot, 1);
    shell() = std::make_unique<web::WebShell>(options);
    if (int status = shell()->start(); status != host::HostCore::kOk) {
        tovan_page_failed("the game did not start (see the log below)");
        return status;
    }
    tovan_page_started();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    return 0;
}
