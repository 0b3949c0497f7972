// Gamepads SDL does not know yet: the community's mapping file "gamecontrollerdb.txt" that a
// player may put in the host's configuration folder, one mapping a line. It is read like the
// host's other files, only as a regular file of a bounded size (a pipe or a device under its
// name must not hold the start), and its text is handed to SDL.
#pragma once

#include <cstddef>
#include <string>

namespace desktop {

class GamepadMappings {
  public:
    static constexpr const char* kFileName = "gamecontrollerdb.txt";
    // The community's whole file is a few hundred kilobytes.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Adds the mappings of text to SDL's; the number added, or -1 with SDL's reason in error.
    static int add(const std::string& text, std::string& error);
    // The file at path: the number of mappings added, or -1 with the reason, naming the file,
    // in error.
    static int addFromFile(const std::string& path, std::string& error);
};

}  // namespace desktop
