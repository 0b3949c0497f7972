// PNG files of canvases, through libpng (safe to use from several threads at once).
#pragma once

#include <string>

#include "content/Canvas.h"

namespace content {

class PngFile {
  public:
    // Both throw std::runtime_error naming the file on failure.
    static void save(const Canvas& canvas, const std::string& path);
    static Canvas load(const std::string& path);
};

}  // namespace content
