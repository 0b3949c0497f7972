// Batching of quads into SDL_RenderGeometry calls.
#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"

namespace engine {

namespace {
// Room for this many quads is kept from the start so ordinary frames never grow the buffers.
constexpr size_t kInitialQuads = 4096;
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size logicalSize, bool ownsRenderer)
    : renderer_(renderer),
      logicalSize_(logicalSize),
      owns_(ownsRenderer),
      serial_(SdlTexture::openRenderer()) {
    vertices_.reserve(kInitialQuads * 4);
    indices_.reserve(kInitialQuads * 6);
    // Solid quads blend like pictures.
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, premultipliedBlendMode());
}

SdlRenderer::~SdlRenderer() {
    // The serial is closed first: pictures that outlive this renderer check it before destroying
    // their uploads, which SDL_DestroyRenderer frees itself.
    SdlTexture::closeRenderer(serial_);
    if (owns_ && renderer_) SDL_DestroyRenderer(renderer_);
}

bool SdlRenderer::isAlive(uint64_t serial) {
    return SdlTexture::isRendererAlive(serial);
}

const char* SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
    return info.name;
}

SDL_BlendMode SdlRenderer::premultipliedBlendMode() {
    static const SDL_BlendMode mode = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return mode;
}

void SdlRenderer::beginFrame(Color4B clear) {
    current_ = FrameStats{};
    runOpen_ = false;
    vertices_.clear();
    indices_.clear();
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawQuad(Texture* texture, const Vertex (&corners)[4]) {
    // A null runTexture_ can mean no run or a run of solid quads; runOpen_ tells the two apart.
    if (!runOpen_ || texture != runTexture_) {
        // The collected quads go out while runSdlTexture_ is still theirs. Textures A, A, B, A
        // therefore cost three draw calls.
        flush();
        runTexture_ = texture;
        runSdlTexture_ = nullptr;
        if (texture) {
            // Only SdlTextures reach this renderer; anything else draws as a solid quad.
            auto* sdl = dynamic_cast<SdlTexture*>(texture);
            // Resolved once per run, uploading if needed; a null result, from a failed decode or
            // upload, draws the run in its vertex colours alone.
            if (sdl) runSdlTexture_ = sdl->textureFor(renderer_, serial_);
        }
        runOpen_ = true;
    }
    // Indices count from the start of the current run because flush() empties the vertices: the
    // second quad has base 4 and indices 4, 5, 6, 6, 5, 7.
    const int base = static_cast<int>(vertices_.size());
    const float height = logicalSize_.height;
    for (const Vertex& c : corners) {
        SDL_Vertex v;
        v.position.x = c.position.x;
        v.position.y = height - c.position.y;
        const unsigned a = c.color.a;
        // The blend adds the source unscaled, so alpha is multiplied in here, rounded to nearest:
        // 200 at alpha 128 becomes 25727 / 255 = 100.
        auto scale = [a](uint8_t x) { return static_cast<Uint8>((x * a + 127) / 255); };
        v.color = SDL_Color{scale(c.color.r), scale(c.color.g), scale(c.color.b), c.color.a};
        v.tex_coord.x = c.u;
        v.tex_coord.y = c.v;
        vertices_.push_back(v);
    }
    // Corners come as bottom left, bottom right, top left, top right.
    const int quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
    ++current_.quads;
}

void SdlRenderer::flush() {
    if (!runOpen_ || indices_.empty()) return;
    if (SDL_RenderGeometry(renderer_, runSdlTexture_, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size())) != 0) {
        log("geometry draw failed: %s", SDL_GetError());
    }
    ++current_.drawCalls;
    // Emptied after a failed draw too, or these quads would be sent again with the next run's
    // texture.
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    // Must come before the run is closed, as flush() sends nothing without an open run, and before
    // the stats are copied, so the last call is counted.
    flush();
    runOpen_ = false;
    runTexture_ = nullptr;
    last_ = current_;
}

}  // namespace engine
