// Pictures as surfaces with a lazily made video-memory copy.
#include "engine/render/SdlTexture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::mutex aliveMutex;
std::vector<uint64_t>& aliveSerials() {
    static std::vector<uint64_t> serials;
    return serials;
}
std::atomic<uint64_t> nextSerial{1};
}  // namespace

uint64_t SdlTexture::openRenderer() {
    const uint64_t serial = nextSerial++;
    std::lock_guard<std::mutex> lock(aliveMutex);
    aliveSerials().push_back(serial);
    return serial;
}

void SdlTexture::closeRenderer(uint64_t serial) {
    std::lock_guard<std::mutex> lock(aliveMutex);
    auto& serials = aliveSerials();
    serials.erase(std::remove(serials.begin(), serials.end(), serial), serials.end());
}

bool SdlTexture::isRendererAlive(uint64_t serial) {
    std::lock_guard<std::mutex> lock(aliveMutex);
    const auto& serials = aliveSerials();
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

SdlTexture* SdlTexture::create(SDL_Surface* surface) {
    surface = toArgb(surface);
    if (!surface) return nullptr;
    auto* texture = new SdlTexture(surface);
    texture->autorelease();
    return texture;
}

SDL_Surface* SdlTexture::decodeFile(const std::string& path) {
    return toArgb(IMG_Load(path.c_str()));
}

SDL_Surface* SdlTexture::toArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

SdlTexture::SdlTexture(SDL_Surface* surface) : Texture(surface->w, surface->h), surface_(surface) {}

SdlTexture::~SdlTexture() {
    // A renderer that is gone has already destroyed its textures.
    if (uploaded_ && isRendererAlive(uploadedFor_)) SDL_DestroyTexture(uploaded_);
    SDL_FreeSurface(surface_);
}

SDL_Texture* SdlTexture::textureFor(SDL_Renderer* renderer, uint64_t rendererSerial) {
    if (uploaded_ && uploadedFor_ == rendererSerial && !pixelsChanged_) return uploaded_;
    if (uploaded_ && isRendererAlive(uploadedFor_)) SDL_DestroyTexture(uploaded_);
    uploaded_ = SDL_CreateTextureFromSurface(renderer, surface_);
    uploadedFor_ = rendererSerial;
    pixelsChanged_ = false;
    if (!uploaded_) {
        log("texture upload failed (%dx%d): %s", width_, height_, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded_, SDL_ScaleModeLinear);
    return uploaded_;
}

}  // namespace engine
