// Which keys and gamepad buttons stand for which of the game's key actions (KeyAction), read from
// the player's key-binding file "keys.ini" in the host's configuration folder (written out with
// the defaults on the first run, so the player has a documented file to edit). The file's own
// header, defaultFileText(), is where its format and every binding are described.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/KeyControls.h"

namespace desktop {

class KeyBindings {
  public:
    static constexpr const char* kFileName = "keys.ini";
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The keys the game ships with (see defaultFileText).
    static KeyBindings defaults();
    // The defaults, replaced action by action by the lines of text. Lines that name no known
    // action, key or button are skipped with "line N: ..." in problems.
    static KeyBindings parse(const std::string& text, std::vector<std::string>& problems);
    // The file at path, written with the defaults first when it does not exist. A file that
    // cannot be read gives the defaults and a problem.
    static KeyBindings loadOrCreate(const std::string& path, std::vector<std::string>& problems);
    // The defaults as the file writes them, with the comments that explain the format and what
    // each action does on each screen.
    static std::string defaultFileText();

    // The action's name in the file ("confirm").
    static const char* nameOf(KeyAction action);
    // The bindings as the file writes them: the defaults' header, then every action's keys and
    // buttons as they are now (what parse reads back as these bindings).
    std::string fileText() const;

    // The names of an action's keys and buttons, as the file writes them ("C, K").
    std::string keyNames(KeyAction action) const;
    std::string buttonNames(KeyAction action) const;

    // What a change of binding did.
    struct Change {
        bool done = false;
        std::optional<KeyAction> movedFrom;  // the action that had the key or button
        std::string refused;                 // why it was not done
    };
    // The key becomes the action's only key (a button its only button), taken from whatever
    // action had it. Refused for the keys the host keeps and for keys the file cannot name.
    Change bindKey(KeyAction action, SDL_Keycode key);
    Change bindButton(KeyAction action, int controllerButton);

    std::optional<KeyAction> forKey(SDL_Keycode key) const;
    std::optional<KeyAction> forButton(int controllerButton) const;
    // The first key bound to an action (the lowest key code), for a player made of code who
    // presses keys; nothing when the action has no key.
    std::optional<SDL_Keycode> keyFor(KeyAction action) const;
    // The same of the pad's buttons (the lowest button number).
    std::optional<int> buttonFor(KeyAction action) const;
    // A pad button as a player reads it on the pad ("A", "Start", "D-pad up", "LB").
    static std::string padButtonName(int controllerButton);

  private:
    std::map<SDL_Keycode, KeyAction> keys_;
    std::map<int, KeyAction> buttons_;
};

}  // namespace desktop
