// Headless software rendering and PNG screenshots.
#include "engine/render/OffscreenRenderer.h"

#include <SDL2/SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(Size size) {
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("off-screen surface %dx%d failed: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("software renderer failed: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<OffscreenRenderer>(new OffscreenRenderer(surface, renderer, size));
}

OffscreenRenderer::OffscreenRenderer(SDL_Surface* surface, SDL_Renderer* renderer, Size size)
    : SdlRenderer(renderer, size, false), surface_(surface) {}

OffscreenRenderer::~OffscreenRenderer() {
    // The software renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(sdlRenderer());
    SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::savePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        error = SDL_GetError();
        return false;
    }
    const bool encoded = IMG_SavePNG_RW(surface, file, 0) == 0;
    if (!encoded) error = IMG_GetError();
    const bool closed = SDL_RWclose(file) == 0;
    if (encoded && !closed) error = SDL_GetError();
    return encoded && closed;
}

bool OffscreenRenderer::saveScreenshot(const std::string& path) const {
    std::string error;
    if (!savePng(surface_, path, error)) {
        log("screenshot %s failed: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

Color4B OffscreenRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const int row = surface_->h - 1 - y;
    const auto* pixels = static_cast<const uint8_t*>(surface_->pixels);
    const uint32_t value =
        *reinterpret_cast<const uint32_t*>(pixels + row * surface_->pitch + x * 4);
    Color4B c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

int OffscreenRenderer::width() const {
    return surface_->w;
}
int OffscreenRenderer::height() const {
    return surface_->h;
}

}  // namespace engine
