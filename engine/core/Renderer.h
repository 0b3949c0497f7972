// What the scene graph draws through: textured or solid quads in window points. A backend batches
// consecutive quads of one texture into one draw call and counts calls and quads per frame.
#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

// A picture in video memory (or in a software surface). Backends derive from it.
class Texture : public Ref {
  public:
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    Size contentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  protected:
    Texture(int width, int height) : width_(width), height_(height) {}
    int width_;
    int height_;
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
