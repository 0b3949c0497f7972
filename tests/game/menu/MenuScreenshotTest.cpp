// The world map drawn in software after the unlock animation: the map, the path, the new icon
// and the pawn are on screen where the scene graph says, and none of them is a missing picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/OffscreenRenderer.h"
#include "game/app/Globals.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

using engine::Color4B;
using engine::Vec2;

class MenuScreenshotTest : public MenuFixture {
  protected:
    Color4B at(Vec2 p) const {
        return screen->pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static bool isMagenta(Color4B c) { return c.r > 240 && c.g < 20 && c.b > 240; }
    static int distance(Color4B a, Color4B b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    std::unique_ptr<engine::OffscreenRenderer> screen;
};

TEST_F(MenuScreenshotTest, MapAfterTheUnlockAnimationShowsPathIconAndPawn) {
    screen = engine::OffscreenRenderer::create({1363, 768});
    if (!screen) GTEST_SKIP() << "no software renderer here";
    driver().view()->setRenderer(screen.get());

    // The ice world has just been opened: dashes 2 and 3 and the ice icon pop in, the pawn
    // stands below the forest.
    MenuScene* m = openMap(2, true);
    ASSERT_NE(m, nullptr);
    advanceTo(2.5);
    const std::string file = screenshotFile("world_map.png");
    ASSERT_TRUE(screen->saveScreenshot(file));

    // Pixels where the scene graph puts each piece, against the bare map beside them.
    const Vec2 ice = windowPoint(iconPlace(2));
    const Vec2 pawn = windowPoint(belowIcon(1));
    const Vec2 dash = windowPoint({0.47f * kMapSize.width, 0.20f * kMapSize.height});
    const Vec2 hiddenIcon = windowPoint(iconPlace(3));
    // Beside the locked cloud icon, on the same island.
    const Vec2 bareMap = windowPoint(iconPlace(3) - Vec2{30, 0});
    for (Vec2 p : {ice, pawn, dash, hiddenIcon, bareMap})
        EXPECT_FALSE(isMagenta(at(p))) << "a missing picture at " << p.x << "," << p.y;
    const Color4B background = at(hiddenIcon);
    EXPECT_LT(distance(background, at(bareMap)), 60) << "a locked world shows the bare map";
    EXPECT_GT(distance(at(ice), background), 60) << "the ice icon is drawn";
    EXPECT_GT(distance(at(pawn), background), 60) << "the pawn is drawn";
    EXPECT_GT(distance(at(dash), background), 60) << "the new dash is drawn";
}

}  // namespace
}  // namespace menu_test
