// The ice runner stage.
#include "game/runner/LevelTwoScene.h"

#include "engine/actions/Animate.h"
#include "game/app/Common.h"

engine::Scene* LevelTwoScene::createScene() {
    return sceneWith<LevelTwoScene>();
}

LevelTwoScene* LevelTwoScene::create() {
    return engine::makeAutoreleased<LevelTwoScene>();
}

bool LevelTwoScene::wakeHazard(engine::Sprite* pHazard) {
    if (!RunnerScene::wakeHazard(pHazard)) return false;
    // The rock grows its crystal once and keeps the last frame.
    pHazard->runAction(
        engine::Animate::create(Common::newAnimation("icerock%02d.png", 12, 0.04f, false)));
    return true;
}
