// PNG files of canvases, through libpng (safe to use from several threads at once).
#pragma once

#include <string>

#include "content/Canvas.h"

namespace content {

class PngFile {
  public:
    // All throw std::runtime_error naming the file on failure.
    static void save(const Canvas& canvas, const std::string& path);
    // The canvas reduced to a palette of at most 256 colours and alphas, which keeps the pack
    // small: cartoon pictures lose nothing one can see. Not dithered: the gradients stay smooth
    // enough, and flat areas compress far better.
    static void saveQuantised(const Canvas& canvas, const std::string& path);
    static Canvas load(const std::string& path);
};

}  // namespace content
