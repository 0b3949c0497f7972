// The gamepad mapping file: any bytes as "gamecontrollerdb.txt", read as the game reads it and
// handed to SDL's mapping parser, which adds at most one mapping a line; reading the text again
// gives what the first reading did, or adds no more than it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "desktop/GamepadMappings.h"
#include "fuzz/FuzzSupport.h"

namespace {

using desktop::GamepadMappings;

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string file = scratch().file(GamepadMappings::kFileName);
    fuzz::writeFile(file, text);
    std::string error;
    const int added = GamepadMappings::addFromFile(file, error);
    fuzz::check(added >= 0 || !error.empty(), "a file refused says why");
    if (added < 0) return 0;
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzz::check(added <= lines, "at most one mapping a line");
    const int again = GamepadMappings::add(text, error);
    fuzz::check(again >= 0 && again <= added, "a second reading adds no more than the first");
    return 0;
}
