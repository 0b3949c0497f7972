// The ways out of a stage that every stage class shares: to the world map, to the world's boss
// stage once the runner stage is won, back to the map from a beaten boss with the progress saved,
// and the restart of the same stage.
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
    // Every boss stage's music, started on creation and by its restart.
    static constexpr const char* kBossMusic = "snd/Rvx_boss_fight_looped(fixed).mp3";
    // The stored key of the progress: the highest world open, 6 once the sea boss is beaten.
    static constexpr const char* kProgressKey = "curLevel";
    static constexpr int kAllBossesBeaten = 6;
    // The video the host plays when the sea boss is beaten for the first time.
    static constexpr int kLastBossVideo = 2;

    // The world of a stage's routing code: n for runner n, n + 5 for boss n.
    static int worldOf(int nCode);
    static bool isBossCode(int nCode);
    static const RestartSound& restartSound(int nCode);

    // The overlay's menu exit: the menu row of the exit table, then the loading scene.
    static void leaveForMap(int nCode);
    // The menu row alone: the stage's group to release, the map next, no boss look any more,
    // the map's pawn at the stage's world and no unlock animation.
    static void writeMenuRow(int nCode);
    // A beaten boss of world n: all sound stopped, the progress saved, the boss-beaten row,
    // then the loading scene. Worlds 1..4 open world n + 1 when it was not open yet; the sea
    // stores 6 and asks for the last video the first time. The map is told to play the unlock
    // animation when a world opened (the sea: always).
    static void leaveBeatenBoss(int nWorld);
    // The stored progress, or 1 (logged) when the store holds anything outside 1..6.
    static int storedProgress();
    // A won runner stage of world n: all sound stopped, the cleared row, then the loading
    // scene, which releases the runner group and loads the boss group.
    static void leaveForBoss(int nWorld);
    // Sound stopped, the stage's restart sound, nStageNum set and the unlock animation off,
    // then a new stage from `createScene` through a fade through white. The store is not
    // written and no atlas group changes. Without a factory the routing table's scene of the
    // code is used (logged), so a restart never leaves the player without a scene.
    static void restart(int nCode, SceneFactory createScene);
};
