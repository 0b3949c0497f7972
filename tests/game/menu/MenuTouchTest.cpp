// World selection on the map: the icons' hit rectangles, older worlds against the newest one,
// taps while the pawn walks, and the miss sound.
#include <gtest/gtest.h>

#include <string>

#include "game/app/Globals.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

using engine::Vec2;

constexpr float kFrame = testing_support::TestDriver::kFrame;
constexpr const char* kClick = "snd/click.mp3";
constexpr const char* kMiss = "snd/missclick.mp3";

class MenuTouchTest : public MenuFixture {};

TEST_F(MenuTouchTest, IconTakesTouchesInsideItsRectangleUpToTheEdges) {
    // The rectangle reaches 70 screen points left of and below the icon, 80 right and 70 above;
    // it is tested a hair inside and a hair outside each edge, on three window sizes (on 800x600
    // the map is scaled to the width and stands in the middle of the height).
    struct Probe {
        const char* name;
        float dx, dy;  // points of the 1363x768 screen from the icon's position
        bool hit;
    };
    constexpr float kHair = 0.05f;
    const Probe probes[] = {
        {"left, inside", -70 + kHair, 0, true},
        {"left, outside", -70 - kHair, 0, false},
        {"right, inside", 80 - kHair, 0, true},
        {"right, outside", 80 + kHair, 0, false},
        {"bottom, inside", 0, -70 + kHair, true},
        {"bottom, outside", 0, -70 - kHair, false},
        {"top, inside", 0, 70 - kHair, true},
        {"top, outside", 0, 70 + kHair, false},
        {"lower left corner", -70 + kHair, -70 + kHair, true},
        {"upper right corner", 80 - kHair, 70 - kHair, true},
    };
    const engine::Size windows[] = {{1363, 768}, {1280, 720}, {800, 600}};
    for (const engine::Size& window : windows) {
        useWindow(window);
        for (int world = 1; world <= 5; ++world) {
            for (const Probe& probe : probes) {
                SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + " wide, world " +
                             std::to_string(world) + ", " + probe.name);
                openMap(6, false, 5);
                audio().clearCalls();
                // In map units, so that dx screen points become dx * s window points.
                const Vec2 p = iconPlace(world) + Vec2{probe.dx, probe.dy};
                driver().touchBegin(1, windowPoint(p));
                EXPECT_EQ(effects(kClick), probe.hit ? 1 : 0);
                EXPECT_EQ(effects(kMiss), probe.hit ? 0 : 1);
                driver().step();
                driver().touchEnd(1, windowPoint(p));
                if (probe.hit) {
                    EXPECT_EQ(nNextStage, world);
                    EXPECT_TRUE(loadingSceneRuns());
                } else {
                    EXPECT_FALSE(loadingSceneRuns());
                }
            }
        }
    }
}

TEST_F(MenuTouchTest, OlderWorldsStartAtOnceTheNewestAfterThePawnsWalk) {
    struct Case {
        const char* name;
        int level, iconNum, world;
        bool walks;
    };
    const Case cases[] = {
        {"forest with the ice open", 2, 1, 1, false},
        {"ice, the newest", 2, 1, 2, true},
        {"cloud with the sea open", 5, 3, 3, false},
        {"sea, the newest", 5, 4, 5, true},
        {"sea with every world open", 6, 5, 5, false},
        {"forest with every world open", 6, 5, 1, false},
        {"forest on a fresh install", 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* m = openMap(c.level, false, c.iconNum);
        ASSERT_NE(m, nullptr);
        // The map is looked at after it has been replaced.
        engine::RefPtr<engine::Scene> keep(driver().director().getRunningScene());
        nPrevStage = 0;
        nNextStage = 0;
        bDragonStage = false;
        audio().clearCalls();
        tapMap(iconPlace(c.world));
        EXPECT_EQ(effects(kClick), 1);
        EXPECT_EQ(nStageNum, c.world);
        if (c.walks) {
            EXPECT_FALSE(loadingSceneRuns());
            advanceTo(since() + 1.0 - 2 * kFrame);
            EXPECT_FALSE(loadingSceneRuns()) << "still walking";
            EXPECT_EQ(nNextStage, 0);
            driver().step();
            const Vec2 below = belowIcon(c.world);
            EXPECT_NEAR(m->getPawn()->getPositionX(), below.x, 1e-3);
            EXPECT_NEAR(m->getPawn()->getPositionY(), below.y, 1e-3);
        }
        EXPECT_TRUE(loadingSceneRuns());
        EXPECT_EQ(nPrevStage, 100);
        EXPECT_EQ(nNextStage, c.world);
        EXPECT_FALSE(bDragonStage);
    }
}

TEST_F(MenuTouchTest, TapsDuringThePawnsWalkMiss) {
    openMap(3, false, 2);
    audio().clearCalls();
    tapMap(iconPlace(3));  // the newest world: the pawn walks
    advanceTo(since() + 0.5);
    tapMap(iconPlace(1));  // an older world would start at once, but the pawn is busy
    tapMap(iconPlace(3));
    EXPECT_EQ(effects(kClick), 1);
    EXPECT_EQ(effects(kMiss), 2);
    EXPECT_EQ(nNextStage, 0);
    advanceTo(since() + 0.5);
    EXPECT_TRUE(loadingSceneRuns());
    EXPECT_EQ(nNextStage, 3) << "the walk's world, not the tapped one";
}

TEST_F(MenuTouchTest, TapsDuringTheLastUnlockWalkMissUntilThePawnArrives) {
    openMap(6, true);
    audio().clearCalls();
    advanceTo(1.5);
    tapMap(iconPlace(1));
    EXPECT_EQ(effects(kMiss), 1);
    EXPECT_FALSE(loadingSceneRuns());
    advanceTo(2.3);
    tapMap(iconPlace(1));
    EXPECT_EQ(effects(kClick), 1);
    EXPECT_TRUE(loadingSceneRuns());
    EXPECT_EQ(nNextStage, 1);
}

TEST_F(MenuTouchTest, HiddenWorldsTakeNoTouchesButAppearingOnesDo) {
    // The ice icon is hidden while only the forest is open.
    openMap(1, false, 1);
    audio().clearCalls();
    tapMap(iconPlace(2));
    EXPECT_EQ(effects(kMiss), 1);
    EXPECT_EQ(effects(kClick), 0);
    driver().steps(2);
    EXPECT_FALSE(loadingSceneRuns());

    // While the unlock animation runs, the new icon is already there though not yet faded in.
    MenuScene* m = openMap(2, true);
    ASSERT_EQ(m->getPathSprite(4)->getOpacity(), 0);
    audio().clearCalls();
    tapMap(iconPlace(2));
    EXPECT_EQ(effects(kClick), 1);
    EXPECT_GT(m->getPawn()->getNumberOfRunningActions(), 0) << "the newest world: a walk";
}

TEST_F(MenuTouchTest, MissedTapSoundsOnlyWithTheSoundOn) {
    const Vec2 empty{0.5f * kMapSize.width, 0.9f * kMapSize.height};
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        bSoundStatus = sound;
        openMap(4, false, 3);
        audio().clearCalls();
        tapMap(empty);
        EXPECT_EQ(effects(kMiss), sound ? 1 : 0);
        EXPECT_EQ(effects(kClick), 0);
        EXPECT_FALSE(loadingSceneRuns());
    }
}

TEST_F(MenuTouchTest, OnlyTheFirstTouchOfAGestureCounts) {
    openMap(2, false, 1);
    audio().clearCalls();
    engine::Director::instance().getEventDispatcher().dispatchTouches(
        engine::EventDispatcher::Phase::Began,
        {{1, windowPoint({0.5f * kMapSize.width, 0.9f * kMapSize.height})},
         {2, windowPoint(iconPlace(1))}});
    EXPECT_EQ(effects(kMiss), 1);
    EXPECT_EQ(effects(kClick), 0);
    driver().touchEnd(1, {0, 0});
    driver().touchEnd(2, {0, 0});
}

}  // namespace
}  // namespace menu_test
