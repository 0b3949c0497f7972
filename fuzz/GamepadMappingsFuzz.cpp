// The gamepad mapping file: any bytes as "gamecontrollerdb.txt", read as the game reads it and
// handed to SDL's mapping parser. What one reading adds, a second reading of the same text
// only confirms.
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
    if (added >= 0)
        fuzz::check(GamepadMappings::add(text, error) == 0, "a second reading adds nothing new");
    return 0;
}
