// Texture cache with background decoding.
#include "engine/content/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "engine/content/ContentPath.h"
#include "engine/content/WorkerPool.h"
#include "engine/core/ContentError.h"
#include "engine/core/Cores.h"
#include "engine/render/SdlTexture.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
#if defined(__GLIBC__)
constexpr int kOwnMappingBytes = 256 * 1024;
#endif

// A picture decoded and premultiplied on a worker, or only its size read when it is to be
// decoded on first use; frees the surface if it never reached the game thread (a task dropped
// by a reset).
struct SurfaceHolder {
    SurfaceHolder(const std::string& path, bool decodeOnFirstUse) {
        undecoded = decodeOnFirstUse && SdlTexture::readPngSize(path, width, height);
        if (!undecoded) surface = SdlTexture::decodePremultiplied(path, opaque);
    }
    ~SurfaceHolder() {
        if (surface) SDL_FreeSurface(surface);
    }
    SurfaceHolder(const SurfaceHolder&) = delete;
    SurfaceHolder& operator=(const SurfaceHolder&) = delete;
    bool undecoded = false;
    int width = 0;
    int height = 0;
    bool opaque = false;
    SDL_Surface* surface = nullptr;
};
}  // namespace

struct TextureCache::Pending {
    std::string file;
    std::vector<Completion> completions;
    bool removed = false;
};

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() {
    // The director must outlive the workers, which hand their results to it.
    Director::instance();
    // Loads the PNG decoder here, once, rather than lazily and racily on the workers.
    IMG_Init(IMG_INIT_PNG);
    // SDL shares one description per pixel layout, made on first use; making the layouts the
    // decoder and the conversion use here, before any worker starts, keeps the workers to reading
    // them. They are kept for the life of the process.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB24,
                          SDL_PIXELFORMAT_BGR24})
        SDL_AllocFormat(format);
#if defined(__GLIBC__)
    // A decoded picture is megabytes. The C library would raise its mapping threshold to the
    // size of the first such block freed and from then on keep pictures (and the decoder's
    // intermediate copies) in its per-thread heaps, where freed blocks stay resident between
    // live ones: a fixed threshold keeps every large block in a mapping of its own, given back
    // to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
    // Without threads a picture is decoded when it is asked for, and handed over at the next
    // frame as a worker's would be.
    const unsigned threads = threadsAvailable() ? std::clamp(availableCores(), 2u, 8u) : 0u;
    // SDL keeps each thread's error text; the workers free theirs as they end.
    workers_ = std::make_unique<WorkerPool>(threads, [] { SDL_TLSCleanup(); });
}

TextureCache::~TextureCache() {
    workers_.reset();
}

unsigned TextureCache::workerThreadCount() const {
    return workers_->threadCount();
}

Texture* TextureCache::addImage(const std::string& file) {
    if (Texture* cached = getTextureForKey(file)) return cached;
    const std::string path = ContentPath::fullPath(file);
    if (path.empty()) {
        ContentError::report("picture", file, "not found");
        return nullptr;
    }
    int width = 0;
    int height = 0;
    if (decodeOnFirstUse_ && SdlTexture::readPngSize(path, width, height)) {
        SdlTexture* texture = SdlTexture::createUndecoded(path, width, height);
        textures_[file] = texture;
        return texture;
    }
    bool opaque = false;
    SdlTexture* texture =
        SdlTexture::createPremultiplied(SdlTexture::decodePremultiplied(path, opaque), opaque);
    if (texture) texture->setSourceFile(path);
    if (!texture) {
        ContentError::report("picture", file, std::string("cannot be decoded: ") + IMG_GetError());
        return nullptr;
    }
    textures_[file] = texture;
    return texture;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> names;
    names.reserve(textures_.size());
    for (const auto& entry : textures_)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    return names;
}

void TextureCache::addImageAsync(const std::string& file, Completion completion) {
    if (Texture* cached = getTextureForKey(file)) {
        if (completion) completion(cached);
        return;
    }
    auto found = pending_.find(file);
    if (found != pending_.end()) {
        found->second->completions.push_back(std::move(completion));
        return;
    }
    const std::string path = ContentPath::fullPath(file);
    if (path.empty()) {
        ContentError::report("picture", file, "not found");
        if (completion) completion(nullptr);
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->file = file;
    pending->completions.push_back(std::move(completion));
    pending_[file] = pending;
    workers_->submit([this, pending, path, undecoded = decodeOnFirstUse_] {
        auto surface = std::make_shared<SurfaceHolder>(path, undecoded);
        std::string error =
            surface->surface || surface->undecoded ? std::string() : std::string(IMG_GetError());
        Director::instance().runOnGameThread([this, pending, surface, error, path] {
            SDL_Surface* owned = std::exchange(surface->surface, nullptr);
            SdlTexture* texture = nullptr;
            if (surface->undecoded)
                texture = SdlTexture::createUndecoded(path, surface->width, surface->height);
            else if (owned)
                texture = SdlTexture::createPremultiplied(owned, surface->opaque);
            if (texture) texture->setSourceFile(path);
            if (!texture)
                ContentError::report("picture", pending->file, "cannot be decoded: " + error);
            finishLoad(pending, texture);
        });
    });
}

void TextureCache::finishLoad(const std::shared_ptr<Pending>& pending, Texture* texture) {
    auto found = pending_.find(pending->file);
    if (found != pending_.end() && found->second == pending) pending_.erase(found);
    if (texture && !pending->removed) {
        // A synchronous load may have cached the same file meanwhile; keep that one.
        if (Texture* cached = getTextureForKey(pending->file))
            texture = cached;
        else
            textures_[pending->file] = texture;
    }
    // Completions may start new requests, so they run from a list of their own.
    std::vector<Completion> completions = std::move(pending->completions);
    for (Completion& c : completions)
        if (c) c(texture);
}

Texture* TextureCache::getTextureForKey(const std::string& file) const {
    auto found = textures_.find(file);
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (texture) textures_[key] = texture;
}

void TextureCache::removeTextureForKey(const std::string& file) {
    textures_.erase(file);
    auto found = pending_.find(file);
    if (found != pending_.end()) {
        found->second->removed = true;
        pending_.erase(found);
    }
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    for (auto& [file, pending] : pending_)
        pending->removed = true;
    pending_.clear();
}

}  // namespace engine
