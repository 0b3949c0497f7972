// Font cache on SDL_ttf.
#include "engine/text/FontCache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/content/ContentPath.h"
#include "engine/core/ContentError.h"
#include "engine/text/Label.h"

namespace engine {

// Fonts are opened on first request and kept in one map by file and whole point size, so equal
// requests share a handle. The map lives in a function-local static that get() fills and clear()
// empties. Whatever is left gets closed by the static's destructor.
std::map<std::pair<std::string, int>, TTF_Font*>& FontCache::fonts() {
    // Closes what is still open when the process ends.
    struct OpenFonts {
        ~OpenFonts() {
            for (auto& [key, font] : fonts)
                TTF_CloseFont(font);
        }
        std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    };
    static OpenFonts open;
    return open.fonts;
}

TTF_Font* FontCache::get(const std::string& fontFile, float size) {
    // 17.6 and 18.2 both become 18 and share one font; 0.3 rounds to 0 and is raised to 1.
    const int points = std::max(1, static_cast<int>(std::lround(size)));
    auto key = std::make_pair(fontFile, points);
    auto found = fonts().find(key);
    if (found != fonts().end()) return found->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        ContentError::report("font", fontFile, std::string("no font engine: ") + TTF_GetError());
        return nullptr;
    }
    const std::string path = ContentPath::fullPath(fontFile);
    if (path.empty()) {
        ContentError::report("font", fontFile, "not found");
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), points);
    if (!font) {
        ContentError::report("font", fontFile, std::string("cannot be opened: ") + TTF_GetError());
        return nullptr;
    }
    // Only successes are stored, so a failed request is tried and reported again next time.
    fonts()[key] = font;
    return font;
}

void FontCache::clear() {
    // The kept texts are known by their font.
    Label::forgetRendered();
    for (auto& [key, font] : fonts())
        TTF_CloseFont(font);
    fonts().clear();
}

}  // namespace engine
