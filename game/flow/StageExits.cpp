// The stage exits: the values each writes into the routing codes and the map's flags, and the
// scene change that follows.
#include "game/flow/StageExits.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"

namespace {

constexpr const char* kGameplayMusic = "snd/Rvx_gameplay_looped.mp3";

// By routing code: the five runner stages, then every boss stage alike.
constexpr StageExits::RestartSound kRestartSounds[] = {
    {"snd/forest_ambient.mp3", nullptr},
    {kGameplayMusic, nullptr},
    {kGameplayMusic, "snd/pinkclouds_ambient.mp3"},
    {kGameplayMusic, "snd/desert_ambient.mp3"},
    {kGameplayMusic, "snd/ocean_ambient.mp3"},
};
constexpr StageExits::RestartSound kBossRestartSound = {"snd/Rvx_boss_fight_looped(fixed).mp3",
                                                        nullptr};

engine::AudioEngine& audio() {
    return engine::AudioEngine::instance();
}

void stopAllSound() {
    if (bSoundStatus) audio().stopAllEffects();
    if (bSoundStatus) audio().stopMusic();
}

}  // namespace

int StageExits::worldOf(int nCode) {
    return routing::worldOf(nCode);
}

bool StageExits::isBossCode(int nCode) {
    return routing::isBossCode(nCode);
}

const StageExits::RestartSound& StageExits::restartSound(int nCode) {
    return isBossCode(nCode) ? kBossRestartSound : kRestartSounds[nCode - 1];
}

void StageExits::leaveForMap(int nCode) {
    nPrevStage = nCode;
    nNextStage = routing::kMapCode;
    if (isBossCode(nCode)) bDragonStage = false;
    nIconNum = worldOf(nCode);
    bShowLevelAnim = false;
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

void StageExits::leaveForBoss(int nWorld) {
    if (bSoundStatus) audio().stopMusic();
    if (bSoundStatus) audio().stopAllEffects();
    nPrevStage = nWorld;
    nNextStage = routing::bossCode(nWorld);
    bDragonStage = true;
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

void StageExits::restart(int nCode, SceneFactory createScene) {
    stopAllSound();
    const RestartSound& sound = restartSound(nCode);
    if (bSoundStatus) audio().playMusic(sound.pMusic, true);
    if (sound.pAmbient && bSoundStatus) audio().playEffect(sound.pAmbient, true, 1, 0, 1);
    nStageNum = worldOf(nCode);
    bShowLevelAnim = false;
    engine::Director::instance().replaceScene(createScene(), kRestartFadeSeconds, {255, 255, 255});
}
