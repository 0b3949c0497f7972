// Paints the pictures of the families that have no SVG source under content/art yet: the shape of
// the frame's kind in its box, posed by the frame's place in its animation.
#pragma once

#include <string>

#include "content/Canvas.h"
#include "content/Manifest.h"
#include "content/TextRenderer.h"

namespace content {

class Painter {
  public:
    explicit Painter(TextRenderer& text) : text_(text) {}

    Canvas paintFrame(const FrameSpec& frame);
    Canvas paintPicture(const PictureSpec& picture);

    static bool knowsShape(const std::string& shape);

  private:
    void paintShape(Canvas& canvas, IntRect box, const Style& style, float phase,
                    const std::string& seedName);

    TextRenderer& text_;
};

// A stable 32-bit hash of a name (FNV-1a), used to vary looks and sounds by name.
uint32_t nameHash(const std::string& name);

}  // namespace content
