// The dark-sun runner stage.
#include "game/runner/LevelFourScene.h"

// Creates the stage; RunnerScene runs it unchanged on the data of world 4.
engine::Scene* LevelFourScene::createScene() {
    return sceneWith<LevelFourScene>();
}

LevelFourScene* LevelFourScene::create() {
    return engine::makeAutoreleased<LevelFourScene>();
}
