// The ice runner stage: its ice rocks grow their crystals as they wake.
#pragma once

#include "game/runner/RunnerScene.h"

class LevelTwoScene : public RunnerScene {
  public:
    static engine::Scene* createScene();
    static LevelTwoScene* create();
    LevelTwoScene() : RunnerScene(RunnerWorld::get(2)) {}

  protected:
    bool wakeHazard(engine::Sprite* pHazard) override;
};
