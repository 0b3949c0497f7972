// The pack the build tree made, the last place the host looks for content. Only this file is
// given that path: on the command line of every desktop file it would keep ccache from sharing
// their objects with another clone.
#include "desktop/ContentLocator.h"

namespace desktop {

std::string ContentLocator::buildTreePack() {
#ifdef TOVAN_BUILD_PACK_DIR
    return TOVAN_BUILD_PACK_DIR;
#else
    return "";
#endif
}

}  // namespace desktop
