// The forest stage drawn with the hero at the top of a jump and the counter in its corner: the
// frame is saved as a PNG (into $TOVAN_SCREENSHOT_DIR when set) and read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/OffscreenRenderer.h"
#include "tests/game/actors/HeroFixture.h"

namespace {

using engine::Color4B;

class HeroScreenshotTest : public hero_test::HeroFixture {};

bool isMagenta(Color4B c) {
    return c.r == 255 && c.g == 0 && c.b == 255;
}

TEST_F(HeroScreenshotTest, MidJumpTheHeroIsDrawnHighAboveTheGround) {
    std::unique_ptr<engine::OffscreenRenderer> screen =
        engine::OffscreenRenderer::create(engine::Director::instance().getWinSize());
    ASSERT_NE(screen, nullptr);
    driver().view()->setRenderer(screen.get());
    stage = openStage(1, true);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->pTovan, nullptr);
    // Run on, then swipe up and wait for the top of the jump.
    driver().advance(1);
    const float fBottom = stage->pTovan->getPositionY();
    driver().swipe({600, 200}, {600, 500}, 3);
    driver().advance(0.1 + 14 * hero_test::kFrame);
    const float fFeet = stage->pTovan->getPositionY();
    EXPECT_GT(fFeet, fBottom + 200 * fScaleY);
    EXPECT_EQ(stage->pTovan->nState, Tovan::kJumping);

    EXPECT_TRUE(screen->saveScreenshot(screenshotFile("hero_mid_jump.png")));

    // Drawn again without him, with nothing else moving: the picture changes where his body is
    // in the air and hardly at his running height.
    const int x0 = static_cast<int>(Tovan::initX() - 50 * fScaleY);
    const int x1 = static_cast<int>(Tovan::initX() + 50 * fScaleY);
    auto area = [&](float fFrom, float fTo) {
        std::vector<Color4B> pixels;
        for (int y = static_cast<int>(fFrom); y < static_cast<int>(fTo); y += 3)
            for (int x = x0; x < x1; x += 3)
                pixels.push_back(screen->pixelAt(x, y));
        return pixels;
    };
    auto changed = [](const std::vector<Color4B>& a, const std::vector<Color4B>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) ++n;
        return static_cast<float>(n) / static_cast<float>(a.size());
    };
    const float fHigh0 = fFeet + 20 * fScaleY, fHigh1 = fFeet + 200 * fScaleY;
    const float fLow0 = fBottom + 20 * fScaleY, fLow1 = fBottom + 120 * fScaleY;
    const std::vector<Color4B> high = area(fHigh0, fHigh1), low = area(fLow0, fLow1);
    stage->unschedule("gameTimer");
    stage->pTovan->setVisible(false);
    driver().step(0);
    EXPECT_GT(changed(high, area(fHigh0, fHigh1)), 0.3f);
    EXPECT_LT(changed(low, area(fLow0, fLow1)), 0.05f);
    for (int y = 0; y < screen->height(); y += 5)
        for (int px = 0; px < screen->width(); px += 5)
            ASSERT_FALSE(isMagenta(screen->pixelAt(px, y))) << px << "," << y;
    driver().view()->setRenderer(nullptr);
}

}  // namespace
