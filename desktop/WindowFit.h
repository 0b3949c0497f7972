// Where the game's window goes on the screen: the size asked for (remembered, given on the
// command line or the default) limited to the display's usable area (less its panels) with
// room for the window manager's title bar, keeping its shape, and placed in the middle of it.
#pragma once

#include "engine/core/Geometry.h"

namespace desktop {

struct WindowFit {
    // Points kept above the window for the title bar and around it for the frame.
    static constexpr int kTitleBar = 40;
    static constexpr int kFrame = 8;
    // The smallest window the game is laid out in.
    static constexpr int kMinWidth = 320, kMinHeight = 180;

    int x = 0, y = 0;           // the window's top-left corner, screen coordinates (y down)
    int width = 0, height = 0;  // its size in points
    bool placed = false;        // false: no usable area was known, x and y mean nothing

    // The asked size inside `usable` (screen coordinates, y down); an area of no size leaves
    // the size as asked and the place to the window system.
    static WindowFit fit(engine::Size asked, const engine::Rect& usable);
};

}  // namespace desktop
