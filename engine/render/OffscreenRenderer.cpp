// Headless software rendering and PNG screenshots.
#include "engine/render/OffscreenRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(Size size, unsigned bands) {
    // Rounding comes before the check, so a width of 0.4 points becomes 0 and is refused here; the
    // base renderer would raise it to one pixel instead.
    const int w = static_cast<int>(std::lround(size.width));
    const int h = static_cast<int>(std::lround(size.height));
    if (w <= 0 || h <= 0) {
        log("off-screen frame %dx%d: nothing to draw into", w, h);
        return nullptr;
    }
    return std::unique_ptr<OffscreenRenderer>(new OffscreenRenderer(size, w, h, bands));
}

Color4B unpremultiplied(uint32_t p) {
    const uint8_t a = static_cast<uint8_t>(p >> 24);
    auto channel = [&](int shift) {
        const unsigned v = (p >> shift) & 0xff;
        // Alpha 0 would divide by zero below and gives 0; opaque channels are already straight.
        if (a == 255 || a == 0) return static_cast<uint8_t>(a == 0 ? 0 : v);
        // Half of alpha is added to round to nearest: 100 at alpha 128 gives 25564 / 128 = 199.
        // The cap keeps a channel larger than its alpha, such as 130 at 128, which would give 259,
        // from wrapping in eight bits.
        return static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
    };
    return {channel(16), channel(8), channel(0), a};
}

bool OffscreenRenderer::savePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        error = SDL_GetError();
        return false;
    }
    // The 0 leaves the file open after encoding, so the close below can report its own failure.
    const bool encoded = IMG_SavePNG_RW(surface, file, 0) == 0;
    if (!encoded) error = IMG_GetError();
    const bool closed = SDL_RWclose(file) == 0;
    if (encoded && !closed) error = SDL_GetError();
    return encoded && closed;
}

bool OffscreenRenderer::saveScreenshot(const std::string& path) const {
    return savePixels(pixels(), width(), height(), path);
}

bool OffscreenRenderer::savePixels(const uint32_t* src, int w, int h, const std::string& path) {
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        log("screenshot %s failed: %s", path.c_str(), SDL_GetError());
        return false;
    }
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch, which is in bytes and may exceed w * 4; the source
        // rows are packed w pixels apart.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(shot->pixels) +
                                                static_cast<ptrdiff_t>(y) * shot->pitch);
        for (int x = 0; x < w; ++x) {
            const Color4B c = unpremultiplied(src[static_cast<ptrdiff_t>(y) * w + x]);
            row[x] = static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                     static_cast<uint32_t>(c.g) << 8 | c.b;
        }
    }
    std::string error;
    const bool ok = savePng(shot, path, error);
    if (!ok) log("screenshot %s failed: %s", path.c_str(), error.c_str());
    SDL_FreeSurface(shot);
    return ok;
}

Color4B OffscreenRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {0, 0, 0, 0};
    // Rows are stored top first while y counts up from the bottom: in a frame 768 high, y = 0
    // reads row 767.
    const int row = height() - 1 - y;
    return unpremultiplied(pixels()[static_cast<ptrdiff_t>(row) * width() + x]);
}

}  // namespace engine
