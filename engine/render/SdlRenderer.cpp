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
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    indices_.reserve(kInitialQuads * 6);
}

SdlRenderer::~SdlRenderer() {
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

bool SdlRenderer::isTransposedUpright(const Vertex (&c)[4]) {
    const Vec2 &p0 = c[0].position, &p1 = c[1].position, &p2 = c[2].position, &p3 = c[3].position;
    // The first edge (bottom left to bottom right of the picture) horizontal or vertical on screen.
    const bool level = p0.y == p1.y && p0.x == p2.x && p3.x == p1.x && p3.y == p2.y;
    const bool standing = p0.x == p1.x && p0.y == p2.y && p3.y == p1.y && p3.x == p2.x;
    // Transposed: along a level edge the picture's v changes, along a standing one its u.
    return (level && c[0].v != c[1].v) || (standing && c[0].u != c[1].u);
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
    if (!runOpen_ || texture != runTexture_) {
        flush();
        runTexture_ = texture;
        runSdlTexture_ = nullptr;
        if (texture) {
            // Only SdlTextures reach this renderer; anything else draws as a solid quad.
            auto* sdl = dynamic_cast<SdlTexture*>(texture);
            if (sdl) runSdlTexture_ = sdl->textureFor(renderer_, serial_);
        }
        runOpen_ = true;
    }
    const int base = static_cast<int>(vertices_.size());
    const float height = logicalSize_.height;
    for (const Vertex& c : corners) {
        SDL_Vertex v;
        v.position.x = c.position.x;
        v.position.y = height - c.position.y;
        v.color = SDL_Color{c.color.r, c.color.g, c.color.b, c.color.a};
        v.tex_coord.x = c.u;
        v.tex_coord.y = c.v;
        vertices_.push_back(v);
    }
    if (software_ && isTransposedUpright(corners)) {
        // SDL's software path draws an upright quad as a rectangle copy, which cannot show a
        // picture turned a quarter and mirrored; a corner moved by a hundredth of a pixel keeps
        // it on the exact triangle path.
        vertices_.back().position.x += 0.01f;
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
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    flush();
    runOpen_ = false;
    runTexture_ = nullptr;
    last_ = current_;
}

}  // namespace engine
