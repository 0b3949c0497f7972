// The pack and the manifest of the build tree, in a file of their own: only this small file is
// given the checkout's paths (tovan_checkout_paths()).
#include "tests/content/PackFiles.h"

namespace content_test {

std::string packDirectory() {
    return TOVAN_CONTENT_PACK_DIR;
}

std::string manifestPath() {
    return TOVAN_CONTENT_MANIFEST;
}

}  // namespace content_test
