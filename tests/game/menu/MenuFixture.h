// The world map's test fixture: the map's atlas group loaded, the scale globals of the window,
// a map opened from a given "curLevel", and clock and touch helpers in map units.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "game/flow/SceneRouter.h"
#include "game/menu/MenuScene.h"
#include "tests/game/support/GameFixture.h"

namespace menu_test {

// Picture sizes at scale 1, as the content pack makes them.
inline constexpr engine::Size kMapSize{2048, 768};
inline constexpr float kIconHeight = 130;

// World icon positions as fractions of the map picture, worlds 1..5.
inline constexpr engine::Vec2 kIconAt[5] = {
    {0.39f, 0.24f}, {0.60f, 0.19f}, {0.33f, 0.57f}, {0.50f, 0.64f}, {0.62f, 0.51f}};
// Index of each world's icon in the path chain.
inline constexpr int kIconIndex[5] = {1, 4, 8, 10, 12};

class MenuFixture : public game_testing::GameFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A new window size: new driver, the scale globals of that window.
    void useWindow(engine::Size window);
    // Stores "curLevel" (unless level is kNoStoredLevel), sets the two map flags, builds the map
    // and runs it; since() counts from the moment the map's actions began to run.
    static constexpr int kNoStoredLevel = -1000;
    MenuScene* openMap(int level, bool unlockAnimation, int iconNum = 1);
    MenuScene* map() const { return map_; }

    double since() const;
    // Steps whole frames until since() has reached t.
    void advanceTo(double t);

    // The map picture's scale: the window's height, or its width where the window is narrower
    // than 1363x768, so that the middle of the map shown on that screen always shows.
    static float mapScale();
    // A point of the map picture in its own units, as window points.
    engine::Vec2 windowPoint(engine::Vec2 mapPoint) const;
    // A world icon's place (world 1..5) in map units, from the map's fractions.
    static engine::Vec2 iconPlace(int world);
    // Where the pawn stands below the icon of a world.
    static engine::Vec2 belowIcon(int world);
    void tapMap(engine::Vec2 mapPoint);

    int effects(const std::string& path);
    // The running scene is a loading scene (the map asked to leave).
    bool loadingSceneRuns() const;

  private:
    MenuScene* map_ = nullptr;
    double builtAt_ = 0;
    SceneRouter::Factory stages_[SceneRouter::kCodeCount] = {};
};

}  // namespace menu_test
