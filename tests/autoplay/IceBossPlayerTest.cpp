// Where a rock coming at the ice boss's hero crosses his line: straight, or folded back by the
// arena's floor and roof.
#include <gtest/gtest.h>

#include "autoplay/IceBossPlayer.h"

namespace {

using autoplay::IceBossPlayer;

TEST(IceBossPlayer, ARockCrossesTheHerosLineWhereItsBouncesFoldItsPath) {
    struct Case {
        const char* name;
        engine::Vec2 p, v;
        float y, seconds;
    };
    // The band from 100 to 500; the line at x 100; rocks 800 points right of it at 800 a second.
    const Case cases[] = {
        {"level", {900, 300}, {-800, 0}, 300, 1},
        {"rising, no bounce", {900, 300}, {-800, 100}, 400, 1},
        {"off the roof", {900, 300}, {-800, 300}, 400, 1},
        {"off the floor", {900, 300}, {-800, -400}, 300, 1},
        {"off the roof, the floor and up again", {900, 300}, {-800, 900}, 400, 1},
        {"twice as fast, half the time", {900, 300}, {-1600, 0}, 300, 0.5f},
    };
    for (const Case& c : cases) {
        float y = 0, seconds = 0;
        ASSERT_TRUE(IceBossPlayer::crossing(c.p, c.v, 100, 100, 500, y, seconds)) << c.name;
        EXPECT_NEAR(y, c.y, 1e-3) << c.name;
        EXPECT_NEAR(seconds, c.seconds, 1e-6) << c.name;
    }
}

TEST(IceBossPlayer, ARockGoingAwayOrAlreadyPastNeverCrosses) {
    float y = 0, seconds = 0;
    EXPECT_FALSE(IceBossPlayer::crossing({900, 300}, {800, 0}, 100, 100, 500, y, seconds));
    EXPECT_FALSE(IceBossPlayer::crossing({900, 300}, {0, 50}, 100, 100, 500, y, seconds));
    EXPECT_FALSE(IceBossPlayer::crossing({50, 300}, {-800, 0}, 100, 100, 500, y, seconds));
    // No band to bounce in.
    EXPECT_FALSE(IceBossPlayer::crossing({900, 300}, {-800, 0}, 100, 300, 300, y, seconds));
}

}  // namespace
