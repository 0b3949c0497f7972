// The key-binding file.
#include "desktop/KeyBindings.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "host/HostFiles.h"

namespace desktop {

using host::HostFiles;

namespace {

struct GestureRow {
    const char* keyName;     // the line's name for keys
    const char* buttonName;  // and for gamepad buttons
    Gesture gesture;
    const char* keys;     // the default keys, SDL's names
    const char* buttons;  // the default buttons, SDL's game-controller names
};

constexpr GestureRow kGestures[] = {
    {"jump", "pad_jump", Gesture::Jump, "Up, W, Space", "a, dpup"},
    {"punch", "pad_punch", Gesture::Punch, "X, J, Return", "b, x"},
    {"pause", "pad_pause", Gesture::Pause, "Escape, P, Pause", "start"},
    {"tilt_left", "pad_tilt_left", Gesture::TiltLeft, "Left, A", "dpleft"},
    {"tilt_right", "pad_tilt_right", Gesture::TiltRight, "Right, D", "dpright"},
};

// Keys the host keeps for itself whatever the file says.
constexpr SDL_Keycode kHostKeys[] = {SDLK_F3, SDLK_F4, SDLK_F11};

std::vector<std::string> names(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');) {
        const size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        out.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    }
    return out;
}

template <typename Code>
void unbind(std::map<Code, Gesture>& table, Gesture gesture) {
    for (auto it = table.begin(); it != table.end();)
        it = it->second == gesture ? table.erase(it) : std::next(it);
}

}  // namespace

std::string KeyBindings::defaultFileText() {
    std::string text =
        "# Tovan: the keys and gamepad buttons for the game's gestures.\n"
        "# One line per gesture, 'gesture = name, name, ...'; a line replaces that gesture's\n"
        "# defaults, a gesture left out keeps them, and an empty list leaves it unbound.\n"
        "# Keys take SDL's key names (Up, Down, Left, Right, Space, Return, Escape, A..Z, 0..9,\n"
        "# F1..F12, Left Shift, Keypad 8, ...); gamepad buttons SDL's game-controller names (a, "
        "b,\n"
        "# x, y, back, guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup,\n"
        "# dpdown, dpleft, dpright). The left stick also tilts.\n"
        "# Kept by the game whatever this file says: F3 (frame rate), F4 (frame names), F11\n"
        "# and Alt+Enter (fullscreen), Ctrl+Q (quit).\n"
        "# Delete this file to get the defaults back.\n";
    for (const GestureRow& row : kGestures)
        text += std::string(row.keyName) + " = " + row.keys + "\n";
    for (const GestureRow& row : kGestures)
        text += std::string(row.buttonName) + " = " + row.buttons + "\n";
    return text;
}

KeyBindings KeyBindings::defaults() {
    std::vector<std::string> none;
    return parse(defaultFileText(), none);
}

KeyBindings KeyBindings::parse(const std::string& text, std::vector<std::string>& problems) {
    KeyBindings b;
    auto problem = [&](int line, const std::string& what) {
        problems.push_back("line " + std::to_string(line) + ": " + what);
    };
    // The defaults first, without going through a file.
    for (const GestureRow& row : kGestures) {
        for (const std::string& name : names(row.keys))
            b.keys_[SDL_GetKeyFromName(name.c_str())] = row.gesture;
        for (const std::string& name : names(row.buttons))
            b.buttons_[SDL_GameControllerGetButtonFromString(name.c_str())] = row.gesture;
    }
    for (const HostFiles::Line& line : HostFiles::parseLines(text, problems)) {
        const GestureRow* row = nullptr;
        bool isButton = false;
        for (const GestureRow& r : kGestures) {
            if (line.key == r.keyName) row = &r;
            if (line.key == r.buttonName) row = &r, isButton = true;
        }
        if (!row) {
            problem(line.number, "unknown gesture " + HostFiles::quote(line.key) +
                                     " (expected jump, punch, pause, tilt_left, tilt_right or "
                                     "their pad_ forms)");
            continue;
        }
        if (isButton)
            unbind(b.buttons_, row->gesture);
        else
            unbind(b.keys_, row->gesture);
        for (const std::string& name : names(line.value)) {
            if (isButton) {
                const SDL_GameControllerButton button =
                    SDL_GameControllerGetButtonFromString(name.c_str());
                if (button == SDL_CONTROLLER_BUTTON_INVALID) {
                    problem(line.number, "unknown gamepad button " + HostFiles::quote(name));
                    continue;
                }
                b.buttons_[button] = row->gesture;
                continue;
            }
            const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
            if (key == SDLK_UNKNOWN) {
                problem(line.number, "unknown key " + HostFiles::quote(name));
                continue;
            }
            bool reserved = false;
            for (SDL_Keycode hostKey : kHostKeys)
                reserved = reserved || key == hostKey;
            if (reserved) {
                problem(line.number, HostFiles::quote(name) + " is kept by the game");
                continue;
            }
            b.keys_[key] = row->gesture;
        }
    }
    return b;
}

KeyBindings KeyBindings::loadOrCreate(const std::string& path, std::vector<std::string>& problems) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) {
        std::string error;
        if (!HostFiles::writeWhole(path, defaultFileText(), error)) problems.push_back(error);
        return defaults();
    }
    std::string text, error;
    if (!HostFiles::readSmall(path, kMaxFileBytes, text, error)) {
        problems.push_back(error + "; using the default keys");
        return defaults();
    }
    std::vector<std::string> found;
    KeyBindings b = parse(text, found);
    for (const std::string& p : found)
        problems.push_back(path + ": " + p);
    return b;
}

Gesture KeyBindings::forKey(SDL_Keycode key) const {
    const auto it = keys_.find(key);
    return it == keys_.end() ? Gesture::None : it->second;
}

Gesture KeyBindings::forButton(int button) const {
    const auto it = buttons_.find(button);
    return it == buttons_.end() ? Gesture::None : it->second;
}

}  // namespace desktop
