// Places trimmed frames in one texture: maximal free rectangles, best short side fit, with frames
// turned 90 degrees where that fits better.
#pragma once

#include <optional>
#include <vector>

#include "content/Canvas.h"

namespace content {

struct Placement {
    int x = 0, y = 0;      // top-left corner of the region in the texture
    bool rotated = false;  // the region is h x w (turned clockwise)
};

class AtlasPacker {
  public:
    // Packs rectangles of the given sizes (w, h) into the smallest texture tried, with `padding`
    // empty pixels around every region. The textures tried grow from a quarter of maxSide up to
    // maxSide x maxSide; nothing when even that is too small.
    static std::optional<std::vector<Placement>> pack(const std::vector<IntRect>& sizes,
                                                      int padding, int maxSide, int& width,
                                                      int& height);

  private:
    static std::optional<std::vector<Placement>> packInto(const std::vector<IntRect>& sizes,
                                                          int padding, int width, int height);
};

}  // namespace content
