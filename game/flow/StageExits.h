// The ways out of a stage that every stage class shares: to the world map, to the world's boss
// stage once the runner stage is won, and the restart of the same stage.
#pragma once

#include "engine/scene/Scene.h"

class StageExits {
  public:
    using SceneFactory = engine::Scene* (*)();

    // The restart sound of a stage: a looped music and, for some worlds, a looped effect.
    struct RestartSound {
        const char* pMusic;
        const char* pAmbient;  // nullptr: none
    };

    static constexpr double kRestartFadeSeconds = 0.7;

    // The world of a stage's routing code: n for runner n, n + 5 for boss n.
    static int worldOf(int nCode);
    static bool isBossCode(int nCode);
    static const RestartSound& restartSound(int nCode);

    // The overlay's menu exit: the menu row of the exit table, then the loading scene.
    static void leaveForMap(int nCode);
    // A won runner stage of world n: all sound stopped, the cleared row, then the loading
    // scene, which releases the runner group and loads the boss group.
    static void leaveForBoss(int nWorld);
    // Sound stopped, the stage's restart sound, nStageNum set and the unlock animation off,
    // then a new stage from `createScene` through a fade through white. The store is not
    // written and no atlas group changes.
    static void restart(int nCode, SceneFactory createScene);
};
