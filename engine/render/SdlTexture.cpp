// Pictures as premultiplied surfaces with a lazily made video-memory copy.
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
std::atomic<bool> releaseAfterUpload{false};
std::mutex aliveMutex;
std::vector<uint64_t>& aliveSerials() {
    static std::vector<uint64_t> serials;
    return serials;
}
std::atomic<uint64_t> nextSerial{1};
// The blend of premultiplied pictures (the SDL renderer draws its solid quads with the same).
SDL_BlendMode premultipliedBlendMode() {
    static const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return mode;
}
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
    const bool opaque = premultiply(surface);
    return createPremultiplied(surface, opaque);
}

SdlTexture* SdlTexture::createPremultiplied(SDL_Surface* surface, bool opaque) {
    if (!surface) return nullptr;
    auto* texture = new SdlTexture(surface, opaque);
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

bool SdlTexture::premultiply(SDL_Surface* surface) {
    uint32_t all = 0xffffffffu;
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            all &= p;
            if (a == 255) continue;
            auto scale = [a](uint32_t v) { return (v * a + 127) / 255; };
            row[x] = a << 24 | scale((p >> 16) & 0xff) << 16 | scale((p >> 8) & 0xff) << 8 |
                     scale(p & 0xff);
        }
    }
    return (all >> 24) == 255;
}

void SdlTexture::setReleaseAfterUpload(bool release) {
    releaseAfterUpload = release;
}

SdlTexture::SdlTexture(SDL_Surface* surface, bool opaque)
    : Texture(surface->w, surface->h), surface_(surface), opaque_(opaque) {}

SdlTexture::~SdlTexture() {
    // A renderer that is gone has already destroyed its textures.
    if (uploaded_ && isRendererAlive(uploadedFor_)) SDL_DestroyTexture(uploaded_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool SdlTexture::restoreSurface() {
    if (surface_) return true;
    if (sourceFile_.empty()) return false;
    SDL_Surface* decoded = decodeFile(sourceFile_);
    if (!decoded || decoded->w != width_ || decoded->h != height_) {
        log("picture %s cannot be decoded again: %s", sourceFile_.c_str(),
            decoded ? "its size changed" : IMG_GetError());
        if (decoded) SDL_FreeSurface(decoded);
        return false;
    }
    opaque_ = premultiply(decoded);
    surface_ = decoded;
    return true;
}

TexturePixels SdlTexture::cpuPixels() {
    if (!restoreSurface()) return {};
    return {static_cast<const uint32_t*>(surface_->pixels), surface_->pitch / 4, opaque_};
}

void SdlTexture::markPixelsChanged() {
    pixelsChanged_ = true;
    pixelsReplaced();
}

SDL_Texture* SdlTexture::textureFor(SDL_Renderer* renderer, uint64_t rendererSerial) {
    if (uploaded_ && uploadedFor_ == rendererSerial && !pixelsChanged_) return uploaded_;
    if (uploaded_ && isRendererAlive(uploadedFor_)) SDL_DestroyTexture(uploaded_);
    uploaded_ = nullptr;
    if (!restoreSurface()) return nullptr;
    uploaded_ = SDL_CreateTextureFromSurface(renderer, surface_);
    uploadedFor_ = rendererSerial;
    pixelsChanged_ = false;
    if (!uploaded_) {
        log("texture upload failed (%dx%d): %s", width_, height_, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(uploaded_, premultipliedBlendMode());
    SDL_SetTextureScaleMode(uploaded_, SDL_ScaleModeLinear);
    if (releaseAfterUpload && !sourceFile_.empty()) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return uploaded_;
}

}  // namespace engine
