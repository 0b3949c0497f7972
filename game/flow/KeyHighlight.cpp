// The highlight's frame, drawn around the chosen node's box on screen.
#include "game/flow/KeyHighlight.h"

#include <algorithm>

#include "engine/core/Renderer.h"
#include "game/app/Globals.h"

namespace {
// The same opaque yellow goes on all four corners of a quad, so every bar of the frame has one
// flat colour.
constexpr engine::Color4B kColour{255, 214, 40, 255};
// In points of the 768-point-high screen: the line's width and its gap around the node.
constexpr float kLine = 5;
constexpr float kGap = 6;

// Fills one upright rectangle; the corners go in as the y0 pair and then the y1 pair, each from x0
// to x1, and no texture is passed.
void solid(engine::Renderer& renderer, float x0, float y0, float x1, float y1) {
    engine::Vertex v[4];
    v[0].position = {x0, y0};
    v[1].position = {x1, y0};
    v[2].position = {x0, y1};
    v[3].position = {x1, y1};
    for (engine::Vertex& corner : v)
        corner.color = kColour;
    renderer.drawQuad(nullptr, v);
}
}  // namespace

KeyHighlight* KeyHighlight::create(Chosen chosen) {
    return engine::makeAutoreleased<KeyHighlight>(std::move(chosen));
}

bool KeyHighlight::init(Chosen chosen) {
    fnChosen = std::move(chosen);
    return true;
}

void KeyHighlight::draw(engine::Renderer& renderer, const engine::Affine& /*nodeToWorld*/,
                        uint8_t /*displayedOpacity*/) {
    // The screen's callback runs only once the highlight is shown, and once per draw, so every
    // step below works on the same node.
    engine::Node* node = bShown ? chosen() : nullptr;
    if (!node || node->getOpacity() == 0) return;
    // A hidden ancestor hides the node without changing the node's own flag, so the whole parent
    // chain is checked.
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return;
    // The box on screen of the node as drawn, turned or not.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[4] = {node->convertToWorldSpace({0, 0}),
                                     node->convertToWorldSpace({size.width, 0}),
                                     node->convertToWorldSpace({0, size.height}),
                                     node->convertToWorldSpace({size.width, size.height})};
    // Any corner of a turned node can be the outermost, so all four are compared: a 100 by 100
    // square turned by 45 degrees gives a box about 141 wide.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const engine::Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    const float line = kLine * fScaleY, gap = kGap * fScaleY;
    x0 -= gap, y0 -= gap, x1 += gap, y1 += gap;
    // These two bars span the full width with the corners, and the side bars fill only y0 to y1,
    // so nothing overlaps. With a box of 100..200 each way and fScaleY 1, the gap widens it to
    // 94..206 and these bars run from 89 to 211.
    solid(renderer, x0 - line, y0 - line, x1 + line, y0);
    solid(renderer, x0 - line, y1, x1 + line, y1 + line);
    solid(renderer, x0 - line, y0, x0, y1);
    solid(renderer, x1, y0, x1 + line, y1);
}
