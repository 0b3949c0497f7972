// The routing table: the one place that maps each routing code 0..10 to its scene's
// createScene(). A code whose scene is not written yet leads back to the world map.
#pragma once

#include "engine/scene/Scene.h"

class SceneRouter {
  public:
    using Factory = engine::Scene* (*)();
    static constexpr int kCodeCount = 11;

    // The scene of `code`, made by its factory; a code with none (or outside 0..10) is logged
    // and gives the world map (an empty scene while the world map has none either). A boss code
    // with none leaves as the boss stage's menu exit does: its menu row written, then a loading
    // scene that releases the boss group and opens the map.
    static engine::Scene* createScene(int code);
    static bool hasScene(int code);

    // The factory of `code` (null: none); returns the one it replaces. The table's entries are
    // set in SceneRouter.cpp; this lets tests put a scene of their own in a code's place.
    static Factory setFactory(int code, Factory factory);
    static Factory getFactory(int code);
};
