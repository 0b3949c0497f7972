// The build's content pack, the game tests' last resort when $TOVAN_CONTENT is not set.
#include "tests/support/BuildPaths.h"

namespace testing_support {

const char* buildContentPack() {
    return TOVAN_BUILD_CONTENT;
}

}  // namespace testing_support
