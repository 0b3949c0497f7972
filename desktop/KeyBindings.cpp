// The key-binding file.
#include "desktop/KeyBindings.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "host/HostFiles.h"

namespace desktop {

using host::HostFiles;

namespace {

// Holds the tables that tie SDL keys and gamepad buttons to actions, and reads and writes them as
// text. parse() fills both tables from the built-in rows, then lets each line it can read replace
// its action's entries; loadOrCreate() wraps that in the file's reading or first writing, and
// fileText() turns the tables back into text for parse(). A code has one action but an action may
// have several codes, so finding an action's codes means walking a table. bindKey() and
// bindButton() change the tables only; saving is up to the caller.
struct ActionRow {
    const char* keyName;     // the line's name for keys
    const char* buttonName;  // and for gamepad buttons
    KeyAction action;
    const char* keys;     // the default keys, SDL's names
    const char* buttons;  // the default buttons, SDL's game-controller names
};

// The rows' order is the order of the lines in the written file. Names here must be ones SDL
// knows, because parse() enters the defaults without checking them, and no name may stand in two
// rows. An empty list gives the action no default.
constexpr ActionRow kActions[] = {
    {"left", "pad_left", KeyAction::Left, "Left, A, Keypad 4", "dpleft"},
    {"right", "pad_right", KeyAction::Right, "Right, D, Keypad 6", "dpright"},
    {"up", "pad_up", KeyAction::Up, "Up, W, Keypad 8", "dpup"},
    {"down", "pad_down", KeyAction::Down, "Down, S, Keypad 2", "dpdown"},
    {"confirm", "pad_confirm", KeyAction::Confirm, "Return, Keypad Enter, Space", "a"},
    {"action", "pad_action", KeyAction::Action, "X, J", "b"},
    {"combo", "pad_combo", KeyAction::Combo, "C, K", "x"},
    {"grum", "pad_grum", KeyAction::Grum, "G, L", "y"},
    {"pause", "pad_pause", KeyAction::Pause, "Escape, P, Pause", "start"},
    {"menu", "pad_menu", KeyAction::Menu, "M", ""},
    {"restart", "pad_restart", KeyAction::Restart, "R", ""},
    {"sound", "pad_sound", KeyAction::Sound, "V", "back"},
    {"boss", "pad_boss", KeyAction::Boss, "B", "rightshoulder"},
    {"lane_1", "pad_lane_1", KeyAction::Lane1, "1, Keypad 1", ""},
    {"lane_2", "pad_lane_2", KeyAction::Lane2, "2", ""},
    {"lane_3", "pad_lane_3", KeyAction::Lane3, "3, Keypad 3", ""},
    {"options", "pad_options", KeyAction::Options, "O", "leftshoulder"},
};

// The names of an older file's lines, read as the actions that do the same now.
struct Alias {
    const char* name;
    const char* is;
};
// Each name on the right must be one from kActions, or parse() reports the line as an unknown
// action.
constexpr Alias kAliases[] = {
    {"jump", "up"},
    {"punch", "action"},
    {"tilt_left", "left"},
    {"tilt_right", "right"},
    {"pad_jump", "pad_up"},
    {"pad_punch", "pad_action"},
    {"pad_tilt_left", "pad_left"},
    {"pad_tilt_right", "pad_right"},
};

// Keys the host keeps for itself whatever the file says.
constexpr SDL_Keycode kHostKeys[] = {SDLK_F3, SDLK_F4, SDLK_F11};

// Splits at commas and trims spaces and tabs around a name but not inside it: "Up, , Left Shift"
// gives "Up" and "Left Shift". An empty list gives no names, which is how a line leaves its action
// unbound.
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
void unbind(std::map<Code, KeyAction>& table, KeyAction action) {
    // The loop has no step of its own: erase() returns the next entry, and an erased iterator must
    // not be advanced.
    for (auto it = table.begin(); it != table.end();)
        it = it->second == action ? table.erase(it) : std::next(it);
}

template <typename Code>
std::optional<KeyAction> find(const std::map<Code, KeyAction>& table, Code code) {
    const auto it = table.find(code);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// The file's header, which explains it.
constexpr const char* kHeader =
    "# Tovan: the keys and gamepad buttons for the game's actions.\n"
    "#\n"
    "# One line per action, 'action = name, name, ...'; a line replaces that action's\n"
    "# defaults, an action left out keeps them, and an empty list leaves it unbound. A key\n"
    "# does one action: named again on a later line, it does that line's.\n"
    "# Keys take SDL's key names (Up, Down, Left, Right, Space, Return, Escape, A..Z, 0..9,\n"
    "# F1..F12, Left Shift, Keypad 8, ...); the pad_ lines SDL's game-controller button\n"
    "# names (a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder,\n"
    "# rightshoulder, dpup, dpdown, dpleft, dpright). The left stick moves as the arrows do.\n"
    "# A line the game cannot read is shown on screen with its number when the game starts.\n"
    "#\n"
    "# What each action does:\n"
    "#   map          left/right (and down/up): the world chosen among the open ones;\n"
    "#                confirm or action: go there; boss: the boss window; sound: on/off;\n"
    "#                options: the options screen\n"
    "#   boss window  the arrows: the boss chosen; confirm or action: fight it; boss or\n"
    "#                pause: close the window\n"
    "#   paused       left/right: the button chosen; confirm or action: press it; pause:\n"
    "#                resume; menu: the map; restart: the stage again; options: the options\n"
    "#                screen\n"
    "#   options      the arrows: the row chosen, left/right change it; confirm or action:\n"
    "#                press it; pause or options: back. On 'Keys and buttons' a chosen\n"
    "#                action takes the next key or pad button pressed (Escape: no change)\n"
    "#   runners      up or confirm: jump (twice: double jump); action: punch; combo: the\n"
    "#                combo punch; grum: call Grum; pause: pause\n"
    "#   forest boss  action or confirm: hit the dragon where no log covers it; left/right:\n"
    "#                the log chosen; up: fling it\n"
    "#   ice boss     up/down held: the shield moves\n"
    "#   cloud boss   up/down held: aim higher or lower; action or confirm: fire\n"
    "#   dark sun     left, down, right or lane_1, lane_2, lane_3: throw in that lane\n"
    "#   sea boss     left/right held: steer; action, confirm or up: throw the anchor\n"
    "#\n"
    "# Kept by the game whatever this file says: F3 (frame rate), F4 (frame names), F11\n"
    "# and Alt+Enter (fullscreen), Ctrl+Q (quit).\n"
    "# The options screen's 'Keys and buttons' rewrites this file, comments included.\n"
    "# Delete this file to get the defaults back.\n";

// Asked by parse() for the file's lines and by bindKey() for a key just chosen, so a kept key
// enters by neither way.
bool isHostKey(SDL_Keycode code) {
    for (SDL_Keycode hostKey : kHostKeys)
        if (code == hostKey) return true;
    return false;
}

// Names come out in the order of their codes, not as they were listed, so a rewritten file may
// show an action's keys in another order. An action with nothing bound gives empty text.
template <typename Code, typename Name>
std::string namesOf(const std::map<Code, KeyAction>& table, KeyAction action, Name name) {
    std::string out;
    for (const auto& [code, bound] : table)
        if (bound == action) out += (out.empty() ? "" : ", ") + std::string(name(code));
    return out;
}

// Makes code the action's only one and takes it from any other action, which movedFrom then names.
// With Up on Up and W, and Action on X and J, giving X to Up leaves Up with X alone and Action
// with J.
template <typename Code>
KeyBindings::Change rebind(std::map<Code, KeyAction>& table, KeyAction action, Code code) {
    KeyBindings::Change change;
    const auto it = table.find(code);
    if (it != table.end() && it->second != action) change.movedFrom = it->second;
    // Comes after the look at it->second: when the code was this action's already, unbind() erases
    // the entry that it points to.
    unbind(table, action);
    table[code] = action;
    change.done = true;
    return change;
}

}  // namespace

std::string KeyBindings::defaultFileText() {
    std::string text = std::string(kHeader);
    for (const ActionRow& row : kActions)
        text += std::string(row.keyName) + " = " + row.keys + "\n";
    for (const ActionRow& row : kActions)
        text += std::string(row.buttonName) + " = " + row.buttons + "\n";
    return text;
}

// Goes through the same parse() as a player's file, so the defaults and a freshly written file
// give the same bindings.
KeyBindings KeyBindings::defaults() {
    std::vector<std::string> none;
    return parse(defaultFileText(), none);
}

// Never fails as a whole: a line or name it cannot use is added to problems and skipped, and the
// rest still counts. The built-in rows go in first, so an action without a line keeps its
// defaults.
KeyBindings KeyBindings::parse(const std::string& text, std::vector<std::string>& problems) {
    KeyBindings b;
    auto problem = [&](int line, const std::string& what) {
        problems.push_back("line " + std::to_string(line) + ": " + what);
    };
    // The defaults first, without going through a file.
    for (const ActionRow& row : kActions) {
        for (const std::string& name : names(row.keys))
            b.keys_[SDL_GetKeyFromName(name.c_str())] = row.action;
        for (const std::string& name : names(row.buttons))
            b.buttons_[SDL_GameControllerGetButtonFromString(name.c_str())] = row.action;
    }
    for (const HostFiles::Line& line : HostFiles::parseLines(text, problems)) {
        // A copy, so that an alias can be swapped for its present name: "punch" is looked up as
        // "action".
        std::string key = line.key;
        for (const Alias& alias : kAliases)
            if (key == alias.name) key = alias.is;
        const ActionRow* row = nullptr;
        bool isButton = false;
        // At most one row matches, as the names are all different, and isButton tells which of the
        // two tables the line is for.
        for (const ActionRow& r : kActions) {
            if (key == r.keyName) row = &r;
            if (key == r.buttonName) row = &r, isButton = true;
        }
        if (!row) {
            problem(line.number, "unknown action " + HostFiles::quote(line.key) +
                                     " (expected left, right, up, down, confirm, action, combo, "
                                     "grum, pause, menu, restart, sound, boss, lane_1..lane_3, "
                                     "options or their pad_ forms)");
            continue;
        }
        // Cleared before the names are read, so a line replaces and does not add: "up = Q" leaves
        // Up with Q alone. A second line for the same action replaces the first, and one whose
        // names are all unknown leaves the action unbound.
        if (isButton)
            unbind(b.buttons_, row->action);
        else
            unbind(b.keys_, row->action);
        for (const std::string& name : names(line.value)) {
            if (isButton) {
                const SDL_GameControllerButton button =
                    SDL_GameControllerGetButtonFromString(name.c_str());
                if (button == SDL_CONTROLLER_BUTTON_INVALID) {
                    problem(line.number, "unknown gamepad button " + HostFiles::quote(name));
                    continue;
                }
                b.buttons_[button] = row->action;
                continue;
            }
            const SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
            if (code == SDLK_UNKNOWN) {
                problem(line.number, "unknown key " + HostFiles::quote(name));
                continue;
            }
            // Tested by code, not by spelling, so whatever way of writing the name SDL accepts is
            // caught.
            if (isHostKey(code)) {
                problem(line.number, HostFiles::quote(name) + " is kept by the game");
                continue;
            }
            // Assigning takes the key from the action that had it, where insert() would leave it
            // there. "menu = R" moves R away from restart, which then has no key unless a later
            // line gives it one.
            b.keys_[code] = row->action;
        }
    }
    return b;
}

// Gives usable bindings in every case. A missing file is created with the defaults, and one that
// cannot be read is left as it is; both return the defaults, and a failed write costs only a
// message.
KeyBindings KeyBindings::loadOrCreate(const std::string& path, std::vector<std::string>& problems) {
    std::error_code ec;
    // Creates the file only when it is clearly absent. If the check itself fails, ec is set and
    // the path goes on to readSmall(), so a file that may be there is not written over.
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

// The name the file uses for the action's keys line, or "?" for an action that has no row.
const char* KeyBindings::nameOf(KeyAction action) {
    for (const ActionRow& row : kActions)
        if (row.action == action) return row.keyName;
    return "?";
}

std::optional<KeyAction> KeyBindings::forKey(SDL_Keycode key) const {
    return find(keys_, key);
}

std::optional<KeyAction> KeyBindings::forButton(int button) const {
    return find(buttons_, button);
}

// The table is ordered by code, so of several keys the lowest code wins, not the first listed:
// Action on X (120) and J (106) gives J.
std::optional<SDL_Keycode> KeyBindings::keyFor(KeyAction action) const {
    for (const auto& [code, bound] : keys_)
        if (bound == action) return code;
    return std::nullopt;
}

// As with keys, the lowest button number wins when an action has several.
std::optional<int> KeyBindings::buttonFor(KeyAction action) const {
    for (const auto& [button, bound] : buttons_)
        if (bound == action) return button;
    return std::nullopt;
}

// Readable labels, not the file's names: parse() takes "leftshoulder" but would refuse "LB", so
// text meant for the file has to come from buttonNames().
std::string KeyBindings::padButtonName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "A";
        case SDL_CONTROLLER_BUTTON_B:
            return "B";
        case SDL_CONTROLLER_BUTTON_X:
            return "X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Y";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return "Guide";
        case SDL_CONTROLLER_BUTTON_START:
            return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "Left stick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "Right stick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "LB";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "RB";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "D-pad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "D-pad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "D-pad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "D-pad right";
        default: {
            const char* name =
                SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
            // SDL returns null for a number it has no name for, and a std::string must not be
            // built from null.
            return name ? name : "";
        }
    }
}

// Writes a line for each action in kActions, even one with nothing bound. The empty list keeps it
// unbound at the next load, where a line left out would bring its defaults back.
std::string KeyBindings::fileText() const {
    std::string text = std::string(kHeader);
    for (const ActionRow& row : kActions)
        text += std::string(row.keyName) + " = " + keyNames(row.action) + "\n";
    for (const ActionRow& row : kActions)
        text += std::string(row.buttonName) + " = " + buttonNames(row.action) + "\n";
    return text;
}

std::string KeyBindings::keyNames(KeyAction action) const {
    return namesOf(keys_, action, [](SDL_Keycode code) { return SDL_GetKeyName(code); });
}

std::string KeyBindings::buttonNames(KeyAction action) const {
    return namesOf(buttons_, action, [](int button) {
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
        return name ? name : "?";
    });
}

// All refusals come before the table is touched, so a failed change leaves the bindings as they
// were. On success the key is the action's only one, and Change tells which action lost it.
KeyBindings::Change KeyBindings::bindKey(KeyAction action, SDL_Keycode key) {
    // The comma key shows why the name is tested: it is "," itself, which names() would split into
    // nothing, leaving the action unbound at the next load. SDL gives empty text for a key without
    // a name.
    const std::string name = SDL_GetKeyName(key);
    // The file lists names between commas and ends a line at '#': a key it could not read back
    // is not taken.
    if (name.empty() || name.find_first_of(",#=") != std::string::npos ||
        SDL_GetKeyFromName(name.c_str()) != key)
        return {false, std::nullopt, "that key has no name the key file can keep"};
    if (isHostKey(key)) return {false, std::nullopt, name + " is kept by the game"};
    return rebind(keys_, action, key);
}

// A button SDL cannot name is refused because buttonNames() would write it as "?", which parse()
// would then report as unknown. SDL's button names are plain words, so they need no test for
// commas or signs as keys do.
KeyBindings::Change KeyBindings::bindButton(KeyAction action, int controllerButton) {
    if (!SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(controllerButton)))
        return {false, std::nullopt, "that button has no name"};
    return rebind(buttons_, action, controllerButton);
}

}  // namespace desktop
