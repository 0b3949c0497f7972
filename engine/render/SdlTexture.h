// A picture kept as a CPU surface (premultiplied ARGB) and uploaded lazily to each SDL renderer
// that draws it, so pictures can be decoded before any window exists and survive a renderer being
// replaced. A picture loaded from a file may let its CPU copy go once it is in video memory; it
// is decoded again if something needs the pixels later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Renderer.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class SdlTexture : public Texture {
  public:
    // Takes ownership of a straight-alpha surface (converted to 32-bit ARGB if it is not, then
    // premultiplied). Autoreleased; nullptr for a null surface.
    static SdlTexture* create(SDL_Surface* surface);
    // Takes ownership of a surface that premultiply() has already been applied to.
    static SdlTexture* createPremultiplied(SDL_Surface* surface, bool opaque);
    // Decodes a picture file as straight-alpha ARGB; nullptr when it cannot be read or its
    // header gives a size sizeProblem() refuses (SDL's error then says why).
    static SDL_Surface* decodeFile(const std::string& path);
    // Decodes a picture file as premultiplied ARGB in one pass over its pixels; nullptr as for
    // decodeFile(). `opaque` is set to whether every pixel is opaque.
    static SDL_Surface* decodePremultiplied(const std::string& path, bool& opaque);
    // The largest picture decoded: four times the side of the biggest atlas the game has, and a
    // bound (64 M pixels, 256 MB) on what one decode may take, with up to eight decoding at once.
    static constexpr uint32_t kMaxPictureSide = 8192;
    // The bytes of a PNG file up to the end of the size its header gives.
    static constexpr size_t kPngHeaderBytes = 24;
    // Why a picture of this size is not decoded; empty when it may be.
    static std::string sizeProblem(uint32_t width, uint32_t height);
    // The size a PNG header gives, from the first bytes of a file; false when they do not begin
    // as a PNG (a signature, then a header chunk).
    static bool parsePngHeader(const unsigned char* bytes, size_t size, uint32_t& width,
                               uint32_t& height);
    // The size a PNG file's header gives, without decoding it; false when the file cannot be
    // read, does not begin as a PNG, or gives a size sizeProblem() refuses.
    static bool readPngSize(const std::string& path, int& width, int& height);
    // A picture of the given size whose pixels are decoded from `path` the first time they are
    // asked for (a broken file is then a content error). Autoreleased.
    static SdlTexture* createUndecoded(const std::string& path, int width, int height);
    // Converts any surface to the engine's 32-bit ARGB layout (frees the input).
    static SDL_Surface* toArgb(SDL_Surface* surface);
    // Multiplies an ARGB surface's colours by their alpha in place; true when every pixel is
    // opaque.
    static bool premultiply(SDL_Surface* surface);

    // Whether pictures that can be decoded again let their CPU copy go after upload (a GPU
    // renderer that never reads them back).
    static void setReleaseAfterUpload(bool release);

    // Null while the CPU copy is released.
    SDL_Surface* surface() const { return surface_; }
    bool isOpaque() const { return opaque_; }
    TexturePixels cpuPixels() override;
    // The file the picture can be decoded from again; empty for pictures made in code.
    void setSourceFile(std::string path) { sourceFile_ = std::move(path); }
    // The video-memory copy for this renderer, made on first use. rendererSerial tells apart
    // renderers that reuse an address.
    SDL_Texture* textureFor(SDL_Renderer* renderer, uint64_t rendererSerial);
    // Call after changing the surface's pixels (premultiplied) so the next draw uploads them.
    void markPixelsChanged();

    // Every renderer that textures upload to holds a serial from openRenderer() until it
    // closes it; an upload for a closed serial went with its renderer and is not destroyed.
    static uint64_t openRenderer();
    static void closeRenderer(uint64_t serial);
    static bool isRendererAlive(uint64_t serial);

  protected:
    ~SdlTexture() override;

  private:
    SdlTexture(SDL_Surface* surface, bool opaque);
    SdlTexture(std::string path, int width, int height);
    bool restoreSurface();
    SDL_Surface* surface_;
    SDL_Texture* uploaded_ = nullptr;
    uint64_t uploadedFor_ = 0;
    bool pixelsChanged_ = false;
    bool opaque_ = false;
    // False for a picture made undecoded until its first decode.
    bool decodedOnce_ = true;
    std::string sourceFile_;
};

}  // namespace engine
