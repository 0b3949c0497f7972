// A picture kept as a CPU surface and uploaded lazily to each SDL renderer that draws it, so
// pictures can be decoded before any window exists and survive a renderer being replaced.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Renderer.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class SdlTexture : public Texture {
  public:
    // Takes ownership of the surface (converted to 32-bit ARGB if it is not). Autoreleased;
    // nullptr for a null surface.
    static SdlTexture* create(SDL_Surface* surface);
    // Decodes a picture file; nullptr when it cannot be read.
    static SDL_Surface* decodeFile(const std::string& path);
    // Converts any surface to the engine's 32-bit ARGB layout (frees the input).
    static SDL_Surface* toArgb(SDL_Surface* surface);

    SDL_Surface* surface() const { return surface_; }
    // The video-memory copy for this renderer, made on first use. rendererSerial tells apart
    // renderers that reuse an address.
    SDL_Texture* textureFor(SDL_Renderer* renderer, uint64_t rendererSerial);
    // Call after changing the surface's pixels so the next draw uploads them again.
    void markPixelsChanged() { pixelsChanged_ = true; }

    // Every renderer that textures upload to holds a serial from openRenderer() until it
    // closes it; an upload for a closed serial went with its renderer and is not destroyed.
    static uint64_t openRenderer();
    static void closeRenderer(uint64_t serial);
    static bool isRendererAlive(uint64_t serial);

  protected:
    ~SdlTexture() override;

  private:
    explicit SdlTexture(SDL_Surface* surface);
    SDL_Surface* surface_;
    SDL_Texture* uploaded_ = nullptr;
    uint64_t uploadedFor_ = 0;
    bool pixelsChanged_ = false;
};

}  // namespace engine
