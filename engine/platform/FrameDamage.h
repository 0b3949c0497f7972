// Bringing the picture a window shows up to date with a new frame by copying only the pixels
// that changed, and the rectangles of the window that then need showing again. The shown
// picture is its own record of what is on screen, so a pixel is never wrongly taken for
// unchanged: a frame identical to the last one gives no rectangle and nothing to show.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Pixels, rows top first.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

class FrameDamage {
  public:
    // Rows are compared and their rectangles gathered in strips of this many rows.
    static constexpr int kStripRows = 16;

    // Copies into `shown` every pixel of `frame` that differs from it (all of them when `whole`)
    // and lists, top to bottom, rectangles that together cover every pixel copied; pixels inside
    // them that were not copied were already equal. Pitches are in pixels.
    static void update(const uint32_t* frame, int framePitch, uint32_t* shown, int shownPitch,
                       int width, int height, bool whole, std::vector<PixelRect>& damage);
};

}  // namespace engine
