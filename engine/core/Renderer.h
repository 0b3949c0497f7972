// What the scene graph draws through: textured or solid quads in window points. A backend batches
// consecutive quads of one texture into one draw call and counts calls and quads per frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

// A picture's pixels in memory: premultiplied ARGB (alpha in the top byte), rows top first.
struct TexturePixels {
    const uint32_t* data = nullptr;
    int stride = 0;       // pixels from one row to the next
    bool opaque = false;  // every pixel has alpha 255
};

// A picture in video memory (or in a software surface). Backends derive from it.
class Texture : public Ref {
  public:
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // The pixels for drawing in software; empty when the picture has no copy in memory.
    virtual TexturePixels cpuPixels() { return {}; }
    // Unique for the life of the process; a new value whenever the pixels change, so copies made
    // from them (scaled pictures) can tell they are out of date.
    uint64_t pixelsId() const { return pixelsId_; }

    // What a renderer works out once from a picture's pixels (where they are transparent,
    // whether they are all one colour), kept with the picture for its life. Stale once the
    // pixels are replaced: `pixelsId` tells which pixels it was worked out from.
    struct Analysis {
        virtual ~Analysis() = default;
        uint64_t pixelsId = 0;
    };
    Analysis* analysis() const {
        return analysis_ && analysis_->pixelsId == pixelsId_ ? analysis_.get() : nullptr;
    }
    void setAnalysis(std::unique_ptr<Analysis> analysis) { analysis_ = std::move(analysis); }

  protected:
    Texture(int width, int height) : width_(width), height_(height), pixelsId_(newPixelsId()) {}
    void pixelsReplaced() { pixelsId_ = newPixelsId(); }
    int width_;
    int height_;

  private:
    static uint64_t newPixelsId();
    uint64_t pixelsId_;
    std::unique_ptr<Analysis> analysis_;
};

struct Vertex {
    Vec2 position;  // window points, origin bottom left
    Color4B color;
    float u = 0, v = 0;  // texture coordinates, 0..1, v down from the picture's top
};

struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Color4B clear) = 0;
    // Corners in order: bottom left, bottom right, top left, top right. texture may be null
    // for a solid quad.
    virtual void drawQuad(Texture* texture, const Vertex (&corners)[4]) = 0;
    virtual void endFrame() = 0;
    virtual FrameStats lastFrameStats() const = 0;
};

}  // namespace engine
