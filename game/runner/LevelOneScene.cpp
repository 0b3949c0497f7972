// The forest runner stage.
#include "game/runner/LevelOneScene.h"

#include "game/host/WrapperClass.h"

engine::Scene* LevelOneScene::createScene() {
    return sceneWith<LevelOneScene>();
}

LevelOneScene* LevelOneScene::create() {
    return engine::makeAutoreleased<LevelOneScene>();
}

void LevelOneScene::onCreated() {
    // The forest's video plays every time the stage is made, restarts included.
    WrapperClass::getShared()->playVideoForAndroid(3);
}
