// Renders short texts (the contact sheet's captions) with one TrueType font, from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "content/Canvas.h"

struct _TTF_Font;

namespace content {

class TextRenderer {
  public:
    explicit TextRenderer(std::string fontPath);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // White text with a dark rim, at the given pixel size.
    Canvas render(const std::string& text, int size);

  private:
    _TTF_Font* font(int size, int outline);

    std::string path_;
    std::mutex mutex_;
    std::map<std::pair<int, int>, _TTF_Font*> fonts_;
};

}  // namespace content
