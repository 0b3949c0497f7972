// The key-binding file: any bytes through its reader. The host's own keys are never bound,
// every problem is said in printable text, and reading the lines twice over binds what reading
// them once does (an action's last line is what it keeps).
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/KeyBindings.h"
#include "fuzz/FuzzSupport.h"

namespace {

using desktop::KeyBindings;

bool printable(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        for (unsigned char c : line)
            if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// Every key and button a binding could name, as SDL numbers them.
std::vector<SDL_Keycode> everyKey() {
    std::vector<SDL_Keycode> keys;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
            key != SDLK_UNKNOWN)
            keys.push_back(key);
    return keys;
}

bool sameBindings(const KeyBindings& a, const KeyBindings& b) {
    static const std::vector<SDL_Keycode> keys = everyKey();
    for (SDL_Keycode key : keys)
        if (a.forKey(key) != b.forKey(key)) return false;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
        if (a.forButton(button) != b.forButton(button)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const KeyBindings once = KeyBindings::parse(text, problems);
    fuzz::check(!once.forKey(SDLK_F3) && !once.forKey(SDLK_F11), "the host's keys stay the host's");
    fuzz::check(printable(problems), "problems are said in printable text");
    std::vector<std::string> more;
    fuzz::check(sameBindings(KeyBindings::parse(text + "\n" + text, more), once),
                "the lines read twice bind what they bind once");
    return 0;
}
