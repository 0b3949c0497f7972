// The dark-sun runner stage: dunes, rocks and fire geysers.
#pragma once

#include "game/runner/RunnerScene.h"

class LevelFourScene : public RunnerScene {
  public:
    static engine::Scene* createScene();
    static LevelFourScene* create();
    LevelFourScene() : RunnerScene(RunnerWorld::get(4)) {}
};
