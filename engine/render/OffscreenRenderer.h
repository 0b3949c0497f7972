// Software rendering into an off-screen surface for the headless mode: what a frame drew can be
// read back pixel by pixel or saved as a PNG screenshot.
#pragma once

#include <memory>
#include <string>

#include "engine/render/SdlRenderer.h"

namespace engine {

class OffscreenRenderer : public SdlRenderer {
  public:
    // nullptr when the surface or the software renderer cannot be made.
    static std::unique_ptr<OffscreenRenderer> create(Size size);
    ~OffscreenRenderer() override;

    // Writes the last frame as a PNG; false (and a log line) on failure.
    bool saveScreenshot(const std::string& path) const;
    // Writes any surface as a PNG; false with the reason in error when the file cannot be
    // written whole (a full disk shows only when the file is closed, and counts).
    static bool savePng(SDL_Surface* surface, const std::string& path, std::string& error);
    // The colour at a point of the frame, origin bottom left like the scene's points.
    Color4B pixelAt(int x, int y) const;
    int width() const;
    int height() const;

  private:
    OffscreenRenderer(SDL_Surface* surface, SDL_Renderer* renderer, Size size);
    SDL_Surface* surface_;
};

}  // namespace engine
