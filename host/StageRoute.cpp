// Opening a stage by its routing code.
#include "host/StageRoute.h"

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"

namespace host {

namespace {
constexpr int kNothingToRelease = 100;
constexpr int kWorlds = 5;
}  // namespace

// Codes 1 to 5 are the worlds' own stages and higher ones their bosses: 3 gives world 3 without a
// boss, 7 gives world 2 with its boss.
void StageRoute::writeGlobals(int code) {
    nPrevStage = kNothingToRelease;
    nNextStage = code;
    if (code >= 1 && code <= kWorlds) nStageNum = code;
    if (code > kWorlds) nStageNum = code - kWorlds;
    bDragonStage = code > kWorlds;
}

void StageRoute::open(int code) {
    engine::log("Host: --route %d: opening it through the loading scene", code);
    // Set before the loading scene is created, so the scene finds the new route from its start.
    writeGlobals(code);
    engine::Director::instance().replaceScene(LoadScene::createScene());
}

}  // namespace host
