// Software rendering into an off-screen frame for the headless mode: what a frame drew can be
// read back pixel by pixel or saved as a PNG screenshot.
#pragma once

#include <memory>
#include <string>

#include "engine/render/SoftwareRenderer.h"

struct SDL_Surface;

namespace engine {

class OffscreenRenderer : public SoftwareRenderer {
  public:
    // A frame of size points, one pixel each; nullptr for an empty size.
    static std::unique_ptr<OffscreenRenderer> create(Size size, unsigned bands = 0);

    // Writes the last frame as a PNG; false (and a log line) on failure.
    bool saveScreenshot(const std::string& path) const;
    // The same for a frame kept from pixels() (w x h, rows top first).
    static bool savePixels(const uint32_t* pixels, int w, int h, const std::string& path);
    // Writes any surface as a PNG; false with the reason in error when the file cannot be
    // written whole (a full disk shows only when the file is closed, and counts).
    static bool savePng(SDL_Surface* surface, const std::string& path, std::string& error);
    // The colour at a point of the frame, origin bottom left like the scene's points (straight
    // alpha, as a picture file holds it).
    Color4B pixelAt(int x, int y) const;

  private:
    OffscreenRenderer(Size size, int w, int h, unsigned bands)
        : SoftwareRenderer(size, w, h, bands) {}
};

// Straight-alpha colour of a premultiplied ARGB pixel.
Color4B unpremultiplied(uint32_t pixel);

}  // namespace engine
