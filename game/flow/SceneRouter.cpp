// The routing table: each stage class plugs in by its createScene in its code's line (and its
// header below). 0 MenuScene, 1..5 LevelOneScene..LevelFiveScene, 6..10 LevelOneMonsterScene..
// LevelFiveMonsterScene.
#include "game/flow/SceneRouter.h"

#include <array>

#include "engine/core/Log.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/flow/LoadScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "game/runner/LevelFiveScene.h"
#include "game/runner/LevelFourScene.h"
#include "game/runner/LevelOneScene.h"
#include "game/runner/LevelThreeScene.h"
#include "game/runner/LevelTwoScene.h"

namespace {
std::array<SceneRouter::Factory, SceneRouter::kCodeCount>& table() {
    static std::array<SceneRouter::Factory, SceneRouter::kCodeCount> routes = {
        &MenuScene::createScene,      // 0: world map
        &LevelOneScene::createScene,  // 1..5: runner stages
        &LevelTwoScene::createScene,
        &LevelThreeScene::createScene,
        &LevelFourScene::createScene,
        &LevelFiveScene::createScene,
        &LevelOneMonsterScene::createScene,    // 6: LevelOneMonsterScene
        &LevelTwoMonsterScene::createScene,    // 7: LevelTwoMonsterScene
        &LevelThreeMonsterScene::createScene,  // 8: LevelThreeMonsterScene
        &LevelFourMonsterScene::createScene,   // 9: LevelFourMonsterScene
        &LevelFiveMonsterScene::createScene,   // 10: LevelFiveMonsterScene
    };
    return routes;
}

bool inRange(int code) {
    return code >= 0 && code < SceneRouter::kCodeCount;
}
}  // namespace

engine::Scene* SceneRouter::createScene(int code) {
    if (Factory f = getFactory(code)) return f();
    if (code != 0) {
        engine::log("No scene for routing code %d yet; opening the world map", code);
        if (inRange(code) && StageExits::isBossCode(code)) {
            // Left as the boss stage's menu exit leaves: its group released on the way through
            // the loading scene, and no boss look on the next stage's counter.
            StageExits::writeMenuRow(code);
            return LoadScene::createScene();
        }
        if (Factory map = getFactory(0)) return map();
    }
    engine::log("No world map scene yet; opening an empty scene");
    return engine::Scene::create();
}

bool SceneRouter::hasScene(int code) {
    return getFactory(code) != nullptr;
}

SceneRouter::Factory SceneRouter::setFactory(int code, Factory factory) {
    if (!inRange(code)) return nullptr;
    Factory old = table()[static_cast<size_t>(code)];
    table()[static_cast<size_t>(code)] = factory;
    return old;
}

SceneRouter::Factory SceneRouter::getFactory(int code) {
    return inRange(code) ? table()[static_cast<size_t>(code)] : nullptr;
}
