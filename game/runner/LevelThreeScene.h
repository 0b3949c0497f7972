// The cloud runner stage: floating rocks, clouds, and lightning clouds the hero can stand on.
#pragma once

#include "game/runner/RunnerScene.h"

class LevelThreeScene : public RunnerScene {
  public:
    static engine::Scene* createScene();
    static LevelThreeScene* create();
    LevelThreeScene() : RunnerScene(RunnerWorld::get(3)) {}

  protected:
    void createFirstProps() override;
    bool carriesHero(const engine::Sprite* pHazard) const override;
};
