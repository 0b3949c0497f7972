// The forest runner stage: bushes, trees and a video when it opens.
#pragma once

#include "game/runner/RunnerScene.h"

class LevelOneScene : public RunnerScene {
  public:
    static engine::Scene* createScene();
    static LevelOneScene* create();
    LevelOneScene() : RunnerScene(RunnerWorld::get(1)) {}

  protected:
    void onCreated() override;
};
