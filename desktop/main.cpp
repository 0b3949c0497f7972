// The desktop host's entry: parses the command line and runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "engine/core/Log.h"
#include "host/Options.h"

int main(int argc, char** argv) {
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
