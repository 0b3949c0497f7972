// Which keys and gamepad buttons stand for which gesture, read from the player's key-binding
// file "keys.ini" in the host's configuration folder (written out with the defaults on the first
// run, so the player has a documented file to edit).
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <string>
#include <vector>

namespace desktop {

enum class Gesture { None, Jump, Punch, Pause, TiltLeft, TiltRight };

class KeyBindings {
  public:
    static constexpr const char* kFileName = "keys.ini";
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The keys the game ships with: arrows or WASD, space to jump, X/J/Enter to punch,
    // Escape/P/Pause to pause; A or up, B or X, Start and the pad's sides on a gamepad.
    static KeyBindings defaults();
    // The defaults, replaced gesture by gesture by the lines of text. Lines that name no known
    // gesture, key or button are skipped with "line N: ..." in problems.
    static KeyBindings parse(const std::string& text, std::vector<std::string>& problems);
    // The file at path, written with the defaults first when it does not exist. A file that
    // cannot be read gives the defaults and a problem.
    static KeyBindings loadOrCreate(const std::string& path, std::vector<std::string>& problems);
    // The defaults as the file writes them, with the comments that explain the format.
    static std::string defaultFileText();

    Gesture forKey(SDL_Keycode key) const;
    Gesture forButton(int controllerButton) const;

  private:
    std::map<SDL_Keycode, Gesture> keys_;
    std::map<int, Gesture> buttons_;
};

}  // namespace desktop
