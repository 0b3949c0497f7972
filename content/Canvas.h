// An RGBA picture with straight (not premultiplied) alpha: what the art renders into, what the
// atlases are packed into and what the contact sheet is laid out on.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace content {

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1

    static Colour hex(const char* text);  // "#rrggbb" or "#rrggbbaa"
    Colour mixed(Colour other, float f) const;
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Canvas {
  public:
    Canvas() = default;
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }  // RGBA, row by row
    std::vector<uint8_t>& pixels() { return pixels_; }

    // Paints a colour chosen per pixel (its alpha is the coverage).
    void shade(const std::function<Colour(float, float)>& colourAt, float x0, float y0, float x1,
               float y1);
    // Composites an RGBA picture (straight alpha) with its top-left corner at (x, y).
    void blit(const uint8_t* rgba, int w, int h, int pitch, int x, int y);
    void blend(int x, int y, Colour c);

    // The smallest rectangle holding every pixel that is not fully transparent (0x0 if none).
    IntRect opaqueBounds() const;
    // Copies a w x h region starting at (x, y) out of this canvas.
    Canvas crop(IntRect r) const;
    // Copies src into this canvas at (x, y), turned 90 degrees clockwise when rotated.
    void place(const Canvas& src, int x, int y, bool rotated);
    // Box-filtered copy shrunk by an integer factor.
    Canvas shrunk(int factor) const;

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace content
