// Open TrueType fonts by file and size, shared by every label that uses them.
#pragma once

#include <map>
#include <string>
#include <utility>

struct _TTF_Font;

namespace engine {

class FontCache {
  public:
    // nullptr and a content error when the file is missing or not a font. Sizes are whole
    // points (rounded).
    static _TTF_Font* get(const std::string& fontFile, float size);
    // Closes every font (labels made before keep their rendered text).
    static void clear();

  private:
    static std::map<std::pair<std::string, int>, _TTF_Font*>& fonts();
};

}  // namespace engine
