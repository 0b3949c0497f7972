// The host's settings file: any bytes through its reader. Every value read is one the game can
// use (a window the command line would take, volumes of 0 to 100), every problem is said in
// printable text, and the settings written out read back as themselves with no problem.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "host/HostSettings.h"
#include "host/Options.h"

namespace {

bool printable(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const host::HostSettings s = host::HostSettings::parse(text, problems);
    fuzz::check(host::Options::windowFits(static_cast<long long>(s.window.width),
                                          static_cast<long long>(s.window.height)) &&
                    s.window.width == static_cast<float>(static_cast<long long>(s.window.width)),
                "the window read is one the command line takes");
    fuzz::check(s.musicVolume >= 0 && s.musicVolume <= 100 && s.effectsVolume >= 0 &&
                    s.effectsVolume <= 100,
                "volumes are 0 to 100");
    fuzz::check(printable(problems), "problems are said in printable text");

    std::vector<std::string> again;
    fuzz::check(host::HostSettings::parse(s.text(), again) == s && again.empty(),
                "settings written out read back as themselves");
    return 0;
}
