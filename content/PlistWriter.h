// Writes an atlas's frame list as an XML property list, in format 2 or 3 (see README.md).
#pragma once

#include <string>
#include <vector>

#include "content/Canvas.h"

namespace content {

struct PackedFrame {
    std::string name;
    IntRect region;  // x, y in the texture; w, h of the trimmed picture, unrotated
    bool rotated = false;
    IntRect trimmed;  // the trimmed rect inside the source picture
    int sourceWidth = 0, sourceHeight = 0;
};

class PlistWriter {
  public:
    static std::string write(const std::vector<PackedFrame>& frames, int format,
                             const std::string& textureFile, int width, int height);

    // "{dx,dy}": the trimmed rect's centre less the source's centre, y up.
    static std::string offsetText(const PackedFrame& frame);
};

}  // namespace content
