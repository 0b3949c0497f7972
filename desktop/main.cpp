// The desktop host's entry: parses the command line and runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "desktop/Options.h"
#include "engine/core/Log.h"

// Turns the arguments into options and returns the host's result as the exit status. A parse
// problem is handled before a request for help, and both return without creating a host. The log
// level is set first, so it already holds while the host is constructed.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    desktop::Options options;
    const std::string problem = desktop::Options::parse(args, options);
    if (!problem.empty()) {
        std::fprintf(stderr, "tovan: %s\nTry 'tovan --help'.\n", problem.c_str());
        return desktop::DesktopHost::kBadUsage;
    }
    if (options.help) {
        std::fputs(desktop::Options::usage().c_str(), stdout);
        return 0;
    }
    if (options.verbose) engine::Log::setLevel(engine::LogLevel::Debug);
    desktop::DesktopHost host(options);
    return host.run(argc > 0 ? argv[0] : nullptr);
}
