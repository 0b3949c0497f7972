// Whether the desktop has a window manager: on X11 without one, nobody answers a window's
// request to go fullscreen, and the window has to cover the display itself.
#pragma once

namespace engine {

class WindowManager {
  public:
    // True on an X11 display where no window manager has named itself on the root window;
    // false on any other video driver, or when the display cannot be opened.
    static bool isMissing();
};

}  // namespace engine
