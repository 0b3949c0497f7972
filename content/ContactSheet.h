// One PNG showing every atlas of the pack, scaled down, on a checkerboard, with its name.
#pragma once

#include <string>

#include "content/Manifest.h"

namespace content {

class ContactSheet {
  public:
    // Reads the atlases named by the manifest from packDir and writes the sheet to outPng.
    // cell is the largest side, in pixels, of one atlas on the sheet.
    static void write(const Manifest& manifest, const std::string& packDir,
                      const std::string& outPng, int cell);
};

}  // namespace content
