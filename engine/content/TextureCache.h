// The pictures in memory, by the file name the game uses for them: loaded at once or decoded on
// worker threads with the completion delivered on the game thread, and removed by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Renderer.h"

namespace engine {

class WorkerPool;

class TextureCache {
  public:
    static TextureCache& instance();

    // The cached picture, or the file loaded now. A missing or broken file is a content error
    // and gives nullptr.
    Texture* addImage(const std::string& file);

    // Completion runs on the game thread exactly once per request, with the texture (nullptr
    // for a missing or broken file). A picture already cached completes before this returns;
    // otherwise the file is decoded on a worker and the texture made at the start of a later
    // frame. Requests for a file that is already being decoded share that decode.
    using Completion = std::function<void(Texture*)>;
    void addImageAsync(const std::string& file, Completion completion);

    Texture* getTextureForKey(const std::string& file) const;
    // Registers a picture made in code under a name.
    void addTexture(const std::string& key, Texture* texture);
    // Drops the cache's reference; sprites and frames that hold the texture keep it alive.
    // A picture still being decoded is completed as requested but not kept.
    void removeTextureForKey(const std::string& file);
    void removeTexture(Texture* texture);
    void removeAllTextures();

    size_t textureCount() const { return textures_.size(); }
    // The names of the cached pictures, sorted.
    std::vector<std::string> keys() const;
    size_t pendingLoadCount() const { return pending_.size(); }

    // Headless runs that never draw (most tests) need a picture's size, not its pixels. With
    // this on, a PNG is read only as far as its header when it is loaded, at once or on a
    // worker, and decoded the first time its pixels are asked for; a picture broken past its
    // header is then reported at that first use. Off by default.
    void setDecodeOnFirstUse(bool on) { decodeOnFirstUse_ = on; }
    bool decodeOnFirstUse() const { return decodeOnFirstUse_; }
    unsigned workerThreadCount() const;

  private:
    TextureCache();
    ~TextureCache();
    struct Pending;
    void finishLoad(const std::shared_ptr<Pending>& pending, Texture* texture);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::unordered_map<std::string, std::shared_ptr<Pending>> pending_;
    std::unique_ptr<WorkerPool> workers_;
    bool decodeOnFirstUse_ = false;
};

}  // namespace engine
