// The window manager's mark on X11: the root window's _NET_SUPPORTING_WM_CHECK property.
#include "engine/platform/WindowManager.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace engine {

// Looks for the mark over a short-lived X connection of its own, opened only when SDL runs on its
// x11 driver, and closes it before returning.
bool WindowManager::isMissing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool missing = true;
    // True asks only for an atom that already exists: None means no client has ever used the name,
    // so missing stays true.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success) {
            // An absent property, or one not of type WINDOW, still returns Success but with a
            // count of 0.
            missing = count == 0;
            if (data) XFree(data);
        }
    }
    XCloseDisplay(display);
    return missing;
}

}  // namespace engine
