// Keeping what the player must see or touch inside the window, whatever its shape: the least
// move that brings a box into the window, for the stage's own children (stage points are window
// points).
#pragma once

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

class OnScreen {
  public:
    // The window, in points.
    static engine::Rect view();
    // The least move that puts `box` inside `area` on each axis; a box larger than the area on
    // an axis is centred on it there.
    static engine::Vec2 shiftInto(const engine::Rect& box, const engine::Rect& area);
    // Moves the node by the least that puts its bounding box (in its parent's space, which
    // must be the window's) inside the window; returns the move.
    static engine::Vec2 keepInView(engine::Node* node);
    // Whether the box lies inside the window, edges included.
    static bool inView(const engine::Rect& box);
};
