// Identities of textures' pixels.
#include "engine/core/Renderer.h"

#include <atomic>

namespace engine {

uint64_t Texture::newPixelsId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace engine
