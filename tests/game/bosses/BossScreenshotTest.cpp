// The boss frame drawn on the dark sun's row: background, the boss look of the hit counter, the
// pause button and an explosion where a hit landed. The frame is saved as a PNG (into
// $TOVAN_SCREENSHOT_DIR when set) and compared with the same place before the hit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/render/OffscreenRenderer.h"
#include "tests/game/bosses/BossFixture.h"

namespace {

class BossScreenshotTest : public boss_test::BossFixture {};

TEST_F(BossScreenshotTest, AHitShowsTheExplosionWhereItLanded) {
    std::unique_ptr<engine::OffscreenRenderer> screen =
        engine::OffscreenRenderer::create(engine::Director::instance().getWinSize());
    ASSERT_NE(screen, nullptr);
    driver().view()->setRenderer(screen.get());
    boss_test::TestBoss* boss = openTestBoss(BossWorld::get(4));
    ASSERT_NE(boss, nullptr);
    const engine::Vec2 impact(0.3f * winSize.width, 0.5f * winSize.height);
    auto area = [&] {
        std::vector<engine::Color4B> pixels;
        for (int y = static_cast<int>(impact.y) - 40; y < static_cast<int>(impact.y) + 40; y += 4)
            for (int x = static_cast<int>(impact.x) - 40; x < static_cast<int>(impact.x) + 40;
                 x += 4)
                pixels.push_back(screen->pixelAt(x, y));
        return pixels;
    };
    driver().step();
    const std::vector<engine::Color4B> before = area();
    boss->scoreHitAt(impact);
    driver().advance(0.12);

    const char* dir = std::getenv("TOVAN_SCREENSHOT_DIR");
    const std::filesystem::path out =
        std::filesystem::path(dir && dir[0] ? dir : storeDirectory()) / "boss_frame_hit.png";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(screen->saveScreenshot(out.string()));

    const std::vector<engine::Color4B> after = area();
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].r != after[i].r || before[i].g != after[i].g || before[i].b != after[i].b)
            ++changed;
    EXPECT_GT(changed, before.size() / 2) << "the explosion covers the point of impact";
}

}  // namespace
