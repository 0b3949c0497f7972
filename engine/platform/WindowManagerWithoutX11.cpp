// Where there is no X11 (a browser's canvas): no window manager to ask about, and none missing.
#include "engine/platform/WindowManager.h"

namespace engine {

bool WindowManager::isMissing() {
    return false;
}

}  // namespace engine
