// The sea runner stage: waves, water geysers and blue lightning clouds.
#pragma once

#include "game/runner/RunnerScene.h"

class LevelFiveScene : public RunnerScene {
  public:
    static engine::Scene* createScene();
    static LevelFiveScene* create();
    LevelFiveScene() : RunnerScene(RunnerWorld::get(5)) {}

  protected:
    // Sea hazards keep their kind in the tag; waking marks the opacity instead.
    bool wakeHazard(engine::Sprite* pHazard) override;
    bool carriesHero(const engine::Sprite* pHazard) const override;
};
