// Reading the gamepad mapping file and handing it to SDL.
#include "desktop/GamepadMappings.h"

#include <SDL2/SDL.h>

#include "host/HostFiles.h"

namespace desktop {

// Hands mapping text to SDL, straight from memory in add() or by way of a size-bounded read in
// addFromFile(), which puts the path before SDL's reason.
int GamepadMappings::add(const std::string& text, std::string& error) {
    SDL_RWops* bytes = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    // The 1 has SDL close the stream, so it is not closed here.
    const int added = bytes ? SDL_GameControllerAddMappingsFromRW(bytes, 1) : -1;
    if (added < 0) error = SDL_GetError();
    return added;
}

int GamepadMappings::addFromFile(const std::string& path, std::string& error) {
    std::string text;
    if (!host::HostFiles::readSmall(path, kMaxFileBytes, text, error)) return -1;
    const int added = add(text, error);
    if (added < 0) error = "cannot read " + path + ": " + error;
    return added;
}

}  // namespace desktop
