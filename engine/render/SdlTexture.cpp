// Pictures as premultiplied surfaces with a lazily made video-memory copy.
#include "engine/render/SdlTexture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ContentError.h"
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

std::string SdlTexture::sizeProblem(uint32_t width, uint32_t height) {
    if (width <= kMaxPictureSide && height <= kMaxPictureSide) return {};
    return std::to_string(width) + "x" + std::to_string(height) +
           " pixels, more than a picture may have (" + std::to_string(kMaxPictureSide) + " a side)";
}

bool SdlTexture::parsePngHeader(const unsigned char* bytes, size_t size, uint32_t& width,
                                uint32_t& height) {
    // The signature, then the first chunk, which must be the header: its length (13), its type,
    // then the width and height as big-endian 32-bit numbers.
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (size < kPngHeaderBytes || !std::equal(std::begin(kStart), std::end(kStart), bytes))
        return false;
    auto bigEndian = [&](int at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | uint32_t{bytes[at + 3]};
    };
    width = bigEndian(16);
    height = bigEndian(20);
    return true;
}

bool SdlTexture::readPngSize(const std::string& path, int& width, int& height) {
    unsigned char header[kPngHeaderBytes];
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    const size_t got = SDL_RWread(file, header, 1, sizeof header);
    SDL_RWclose(file);
    uint32_t w = 0, h = 0;
    if (!parsePngHeader(header, got, w, h) || w == 0 || h == 0 || !sizeProblem(w, h).empty())
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

SdlTexture* SdlTexture::createUndecoded(const std::string& path, int width, int height) {
    auto* texture = new SdlTexture(path, width, height);
    texture->autorelease();
    return texture;
}

SdlTexture* SdlTexture::createPremultiplied(SDL_Surface* surface, bool opaque) {
    if (!surface) return nullptr;
    auto* texture = new SdlTexture(surface, opaque);
    texture->autorelease();
    return texture;
}

namespace {
uint32_t* rowOf(SDL_Surface* surface, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                       static_cast<ptrdiff_t>(y) * surface->pitch);
}

// One pass over a 32-bit surface: red and blue bytes swapped (R, G, B, A bytes to ARGB) and/or
// colours multiplied by alpha. Gives the bits set in every pixel (alpha 255 there: all opaque).
template <bool kSwapRedBlue, bool kPremultiply>
uint32_t convertPixels(SDL_Surface* surface) {
    uint32_t all = 0xffffffffu;
    // The sizes are read once: a store into the row could be a store into the surface for all
    // the compiler knows, which would keep the loop from being vectorised.
    const int width = surface->w;
    const int height = surface->h;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = rowOf(surface, y);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            if constexpr (kSwapRedBlue)
                p = (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
            all &= p;
            if constexpr (kPremultiply) {
                const uint32_t a = p >> 24;
                if (a == 0) {
                    p = 0;
                } else if (a != 255) {
                    // Red and blue, then green, times alpha over 255, rounded to nearest: t / 255
                    // is (t + 128 + ((t + 128) >> 8)) >> 8 for every product of two bytes.
                    uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
                    rb = ((rb + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
                    uint32_t g = (p & 0x0000ff00u) * a + 0x00008000u;
                    g = ((g + (g >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
                    p = a << 24 | rb | g;
                }
            }
            row[x] = p;
        }
    }
    return all;
}

// A surface in the byte order R, G, B, A (what the PNG decoder gives for pictures with alpha)
// described again as ARGB over the same pixels, which the new description takes over; its
// pixels still need their red and blue swapped. Saves a second picture-sized block, the
// clearing of it and a copy. nullptr (and the input kept) when the pixels cannot be taken over.
SDL_Surface* adoptAsArgb(SDL_Surface* surface) {
    constexpr Uint32 kNotOwnable = SDL_PREALLOC | SDL_RLEACCEL | SDL_DONTFREE;
    if (surface->format->format != SDL_PIXELFORMAT_ABGR8888 || (surface->flags & kNotOwnable) ||
        surface->refcount != 1 || surface->pitch % 4 != 0)
        return nullptr;
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(
        surface->pixels, surface->w, surface->h, 32, surface->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!argb) return nullptr;
    // The pixels change hands: the new description frees them as the old one would have.
    argb->flags = (argb->flags & ~SDL_PREALLOC) | (surface->flags & SDL_SIMD_ALIGNED);
    surface->flags = (surface->flags & ~SDL_SIMD_ALIGNED) | SDL_PREALLOC;
    SDL_FreeSurface(surface);
    return argb;
}
}  // namespace

namespace {
// The picture in a file, decoded only once its header has shown a size the engine takes: the
// decoder makes a surface of the header's size before it reads a pixel.
SDL_Surface* decodeChecked(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return nullptr;
    unsigned char header[SdlTexture::kPngHeaderBytes];
    const size_t got = SDL_RWread(file, header, 1, sizeof header);
    uint32_t width = 0, height = 0;
    if (SdlTexture::parsePngHeader(header, got, width, height)) {
        const std::string problem = SdlTexture::sizeProblem(width, height);
        if (!problem.empty()) {
            SDL_RWclose(file);
            SDL_SetError("%s", problem.c_str());
            return nullptr;
        }
    }
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(file);
        return nullptr;
    }
    // Typed by the name's ending, as a load of the file by its name is.
    const size_t dot = path.rfind('.');
    return IMG_LoadTyped_RW(file, 1, dot == std::string::npos ? "" : path.c_str() + dot + 1);
}
}  // namespace

SDL_Surface* SdlTexture::decodeFile(const std::string& path) {
    return toArgb(decodeChecked(path));
}

SDL_Surface* SdlTexture::decodePremultiplied(const std::string& path, bool& opaque) {
    SDL_Surface* decoded = decodeChecked(path);
    if (!decoded) return nullptr;
    if (SDL_Surface* argb = adoptAsArgb(decoded)) {
        opaque = (convertPixels<true, true>(argb) >> 24) == 255;
        return argb;
    }
    decoded = toArgb(decoded);
    if (decoded) opaque = premultiply(decoded);
    return decoded;
}

SDL_Surface* SdlTexture::toArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    if (SDL_Surface* argb = adoptAsArgb(surface)) {
        convertPixels<true, false>(argb);
        return argb;
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

bool SdlTexture::premultiply(SDL_Surface* surface) {
    return (convertPixels<false, true>(surface) >> 24) == 255;
}

void SdlTexture::setReleaseAfterUpload(bool release) {
    releaseAfterUpload = release;
}

SdlTexture::SdlTexture(SDL_Surface* surface, bool opaque)
    : Texture(surface->w, surface->h), surface_(surface), opaque_(opaque) {}

SdlTexture::SdlTexture(std::string path, int width, int height)
    : Texture(width, height),
      surface_(nullptr),
      decodedOnce_(false),
      sourceFile_(std::move(path)) {}

SdlTexture::~SdlTexture() {
    // A renderer that is gone has already destroyed its textures.
    if (uploaded_ && isRendererAlive(uploadedFor_)) SDL_DestroyTexture(uploaded_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool SdlTexture::restoreSurface() {
    if (surface_) return true;
    if (sourceFile_.empty()) return false;
    bool opaque = false;
    SDL_Surface* decoded = decodePremultiplied(sourceFile_, opaque);
    if (!decoded || decoded->w != width_ || decoded->h != height_) {
        const std::string why = decoded ? "its size changed" : IMG_GetError();
        if (decoded) SDL_FreeSurface(decoded);
        if (decodedOnce_) {
            log("picture %s cannot be decoded again: %s", sourceFile_.c_str(), why.c_str());
        } else {
            // Reported once, as a load would have; not read again on every frame that draws it.
            ContentError::report("picture", sourceFile_, "cannot be decoded: " + why);
            sourceFile_.clear();
        }
        return false;
    }
    opaque_ = opaque;
    surface_ = decoded;
    decodedOnce_ = true;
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
