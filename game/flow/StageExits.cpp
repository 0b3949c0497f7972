// The stage exits: the values each writes into the routing codes and the map's flags, and the
// scene change that follows.
#include "game/flow/StageExits.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"
#include "game/flow/SceneRouter.h"
#include "game/guide/PlayerOptions.h"
#include "game/host/WrapperClass.h"

namespace {

// The grey a restart fades through on a calm screen.
constexpr uint8_t kCalmFade = 96;

// Takes the player out of a stage by writing the globals the next scene reads and then replacing
// the scene. The exits to the map or a boss set nPrevStage and nNextStage before they create a
// LoadScene, which acts on both as it starts. restart goes round the loading scene and builds the
// stage directly, since its pictures are already loaded. The stored progress is written only by
// leaveBeatenBoss.
constexpr const char* kGameplayMusic = "snd/Rvx_gameplay_looped.mp3";

// By routing code: the five runner stages, then every boss stage alike.
constexpr StageExits::RestartSound kRestartSounds[] = {
    {"snd/forest_ambient.mp3", nullptr},
    {kGameplayMusic, nullptr},
    {kGameplayMusic, "snd/pinkclouds_ambient.mp3"},
    {kGameplayMusic, "snd/desert_ambient.mp3"},
    {kGameplayMusic, "snd/ocean_ambient.mp3"},
};
constexpr StageExits::RestartSound kBossRestartSound = {StageExits::kBossMusic, nullptr};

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

// Runner codes start at 1 and the rows at 0: code 3 takes row 2, the gameplay music with the pink
// clouds ambient. The map's code 0 has no row and must not be passed.
const StageExits::RestartSound& StageExits::restartSound(int nCode) {
    return isBossCode(nCode) ? kBossRestartSound : kRestartSounds[nCode - 1];
}

void StageExits::leaveForMap(int nCode) {
    writeMenuRow(nCode);
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

// For code 8 this gives nPrevStage 8, nNextStage 0 and nIconNum 3. bDragonStage is cleared only
// for a boss code; a runner's exit leaves it alone.
void StageExits::writeMenuRow(int nCode) {
    nPrevStage = nCode;
    nNextStage = routing::kMapCode;
    if (isBossCode(nCode)) bDragonStage = false;
    nIconNum = worldOf(nCode);
    bShowLevelAnim = false;
}

// A missing key reads as 1, a new game. A value such as 9 is also answered with 1, but the store
// itself is not corrected.
int StageExits::storedProgress() {
    const int nLevel = engine::KeyValueStore::instance().getInteger(kProgressKey, 1);
    if (nLevel >= 1 && nLevel <= kAllBossesBeaten) return nLevel;
    engine::log("Stored curLevel %d is outside 1..%d; taken as 1", nLevel, kAllBossesBeaten);
    return 1;
}

void StageExits::leaveBeatenBoss(int nWorld) {
    if (bSoundStatus) audio().stopAllEffects();
    if (bSoundStatus) audio().stopMusic();
    // Only a boss beaten for the first time moves the progress on; replays store nothing.
    const bool bFirstWin = storedProgress() <= nWorld;
    // With progress 3, beating world 3 stores 4, while beating world 2 again stores nothing, so a
    // replay never lowers the progress. The answer is taken before this write because the branches
    // below still need it, and a fresh read would now say no.
    if (bFirstWin) engine::KeyValueStore::instance().setInteger(kProgressKey, nWorld + 1);
    if (nWorld == routing::kWorldCount) {
        // The map greets the end of the journey every time; the video plays once.
        bShowLevelAnim = true;
        if (bFirstWin) WrapperClass::getShared()->playVideoForAndroid(kLastBossVideo);
    } else {
        // A replay returns to the map at the same world but without the unlock animation.
        bShowLevelAnim = bFirstWin;
        nIconNum = nWorld;
    }
    nPrevStage = routing::bossCode(nWorld);
    nNextStage = routing::kMapCode;
    bDragonStage = false;
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

// World 2 sets nPrevStage 2 and nNextStage 7, so the loading scene swaps runner group 2 for boss
// group 7 and asks for video 5.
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
    const RestartSound& sounds = restartSound(nCode);
    if (bSoundStatus) audio().playMusic(sounds.pMusic, true);
    if (sounds.pAmbient) sound::play(sounds.pAmbient, true);
    nStageNum = worldOf(nCode);
    bShowLevelAnim = false;
    engine::Scene* pFresh = nullptr;
    if (createScene) {
        pFresh = createScene();
    } else {
        engine::log("No scene to restart routing code %d; the routing table decides", nCode);
        pFresh = SceneRouter::createScene(nCode);
    }
    // The calm screen fades through a soft grey instead of a white flash.
    const uint8_t nFade = PlayerOptions::current().bCalmScreen ? kCalmFade : 255;
    engine::Director::instance().replaceScene(pFresh, kRestartFadeSeconds, {nFade, nFade, nFade});
}
