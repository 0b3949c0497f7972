// Each world drawn after 5 s of running: the frame is saved as a PNG (into
// $TOVAN_SCREENSHOT_DIR when set) and shows the world's sky above and its ground below.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/OffscreenRenderer.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace {

using engine::Color4B;
using runner_test::RunnerFixture;

class RunnerScreenshotTest : public RunnerFixture, public ::testing::WithParamInterface<int> {};

int distance(Color4B a, Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_P(RunnerScreenshotTest, AfterFiveSecondsTheWorldIsDrawnWithItsSkyAndGround) {
    std::unique_ptr<engine::OffscreenRenderer> screen =
        engine::OffscreenRenderer::create(engine::Director::instance().getWinSize());
    ASSERT_NE(screen, nullptr);
    driver().view()->setRenderer(screen.get());
    openStage(GetParam(), true);
    driver().advance(5);

    EXPECT_TRUE(screen->saveScreenshot(
        screenshotFile("runner_" + std::string(runner_test::kWorldNames[GetParam()]) + ".png")));

    // Sky, scenery and ground stack up the screen: many colours from top to bottom. No magenta
    // box for a missing picture anywhere along the middle row.
    const int w = screen->width(), h = screen->height();
    int changes = 0;
    for (int y = 8; y < h; y += 8)
        if (distance(screen->pixelAt(w / 3, y), screen->pixelAt(w / 3, y - 8)) > 30) ++changes;
    EXPECT_GE(changes, 4);
    for (int x = 0; x < w; x += 7) {
        const Color4B c = screen->pixelAt(x, h / 2);
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "magenta at " << x;
    }
    driver().view()->setRenderer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Worlds, RunnerScreenshotTest, ::testing::Range(1, 6),
                         runner_test::worldName);

}  // namespace
