// The engine's own software rasteriser: quads are recorded as the scene is visited, then drawn
// into a premultiplied ARGB frame in horizontal bands, one per core the process may use.
// Pictures placed pixel for pixel (upright, mirrored or turned a quarter) are copied exactly;
// opaque pictures are copied without blending, and what they hide is not drawn at all; large
// pictures shown scaled, pictures mirrored or turned at their own size, and turned pictures held
// still are drawn from a copy made once for how they are shown; everything else is resampled
// bilinearly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Renderer.h"
#include "engine/render/DrawDamage.h"

namespace engine {

class SoftwareRenderer : public Renderer {
  public:
    // logicalSize: the space the scene draws in (points, y up). The frame has pixelWidth x
    // pixelHeight pixels; bands 0 means one per available core (at most 8).
    SoftwareRenderer(Size logicalSize, int pixelWidth, int pixelHeight, unsigned bands = 0);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    void beginFrame(Color4B clear) override;
    void drawQuad(Texture* texture, const Vertex (&corners)[4]) override;
    void endFrame() override;
    FrameStats lastFrameStats() const override { return last_; }

    // The last frame: premultiplied ARGB, rows top first, width() pixels a row.
    const uint32_t* pixels() const;
    int width() const;
    int height() const;
    Size logicalSize() const;
    unsigned bandCount() const;
    // Scaled copies of large pictures kept for the sizes they are shown at.
    size_t scaledCopyCount() const;
    // What the last frame drew: the quads recorded, the rectangles composited once what opaque
    // pictures hide was taken away, and the frame pixels they cover (before they are cut to what
    // changed, when only that is drawn; all zero but the quads when nothing changed).
    struct DrawStats {
        size_t commands = 0;
        size_t pieces = 0;
        uint64_t pixels = 0;
    };
    DrawStats lastDrawStats() const;

    // Drawing only what changed: each frame's commands are paired with the last frame's, and
    // only the rectangles where they differ are cleared and drawn again. Every other pixel keeps
    // the last frame's, which is what drawing the frame whole would give it.
    void setDrawsOnlyDamage(bool on);
    // The next frame is drawn whole (its pixels were written over).
    void damageWhole();
    // The rectangles the last frame drew, top to bottom and disjoint: the whole frame when it was
    // drawn whole, none when nothing changed.
    const std::vector<PixelRect>& lastDamage() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FrameStats current_;
    FrameStats last_;
    DrawStats lastDraw_;
    Texture* runTexture_ = nullptr;
    bool runOpen_ = false;
};

}  // namespace engine
