// --route: after start-up, opens the scene of a routing code through the loading scene, the way
// the world map would (for testing a stage and taking screenshots of it).
#pragma once

namespace host {

class StageRoute {
  public:
    // Writes the routing globals as the world map does when it picks the stage: nothing to
    // release, the code to open next, its world, and whether it is a boss stage. Code 0 (the
    // map itself) keeps the current world.
    static void writeGlobals(int code);
    // writeGlobals, then replaces the running scene with a new loading scene.
    static void open(int code);
};

}  // namespace host
