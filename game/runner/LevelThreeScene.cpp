// The cloud runner stage.
#include "game/runner/LevelThreeScene.h"

// Creates the stage and replaces two RunnerScene hooks: the opening props, and the test
// heightUnder uses, which here lets every hazard carry the hero.
engine::Scene* LevelThreeScene::createScene() {
    return sceneWith<LevelThreeScene>();
}

LevelThreeScene* LevelThreeScene::create() {
    return engine::makeAutoreleased<LevelThreeScene>();
}

void LevelThreeScene::createFirstProps() {
    createRocks(false);
    createRocks(true);
    createTrees(false);
    createTrees(true);
    createObstacles();
    createCloud();
}

bool LevelThreeScene::carriesHero(const engine::Sprite* /*pHazard*/) const {
    return true;
}
