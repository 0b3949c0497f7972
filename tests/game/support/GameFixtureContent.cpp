// Where the game tests find the content pack. Apart from the fixture because only this file is
// given the build's pack path: a path of the checkout on the fixture's command line would keep
// ccache from sharing its object with another clone.
#include <cstdlib>

#include "tests/game/support/GameFixture.h"

namespace game_testing {

std::string GameFixture::contentDirectory() {
    if (const char* dir = std::getenv("TOVAN_CONTENT"); dir && dir[0]) return dir;
#ifdef TOVAN_BUILD_CONTENT
    return TOVAN_BUILD_CONTENT;
#else
    return "content/pack";
#endif
}

}  // namespace game_testing
