// The desktop host's entry: parses the command line and runs the game.
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "host/Options.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVAN_LEAK_CHECKED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define TOVAN_LEAK_CHECKED 1
#endif

#ifdef TOVAN_LEAK_CHECKED
// The leak checker's list of what it does not report in a sanitizer build: the message bus
// library keeps a buffer for the life of the process when a window opens on an X display. That
// library, by name, and nothing else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    // The log piped into a program that stops reading (head) must not end the game: a write to
    // a closed pipe fails instead, the log goes unread, and the recording and the save are kept.
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    host::Options options;
    const std::string problem = host::Options::parse(args, options);
    if (!problem.empty()) {
        std::fprintf(stderr, "tovan: %s\nTry 'tovan --help'.\n", problem.c_str());
        return desktop::DesktopHost::kBadUsage;
    }
    if (options.help) {
        std::fputs(host::Options::usage().c_str(), stdout);
        return 0;
    }
    if (options.verbose) engine::Log::setLevel(engine::LogLevel::Debug);
    desktop::DesktopHost host(options);
    return host.run(argc > 0 ? argv[0] : nullptr);
}
