// The kill counter in the top right corner of every stage: an icon that flashes on every change
// and a label with the kills and the target, and the kill count itself.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

class Counter : public engine::Layer {
  public:
    // Kills in the current stage; the stages compare it with their targets. Set to 0 by every
    // new counter, and it outlives the counter until the next one.
    static int nScore;
    // Back to no kills without a counter (a new game, tests).
    static void resetScore();

    static Counter* create();
    // Takes the target from the stage being opened (nNextStage) and the look from bDragonStage
    // and the world.
    bool init() override;
    // From the top-right corner to the top-left, the icon at the outer side there too.
    void moveToOtherSide();

    void increaseScore();
    // Never below 0: at 0 nothing changes and nothing flashes.
    void decreaseScore();
    // Restarts the icon's 0.4 s flash.
    void counterAction();

    engine::Sprite* pIcon = nullptr;
    engine::Label* pLabel = nullptr;
    // Under the label and the icon: keeps them readable over any sky.
    engine::Sprite* pBacking = nullptr;
    int nTarget = 0;

  private:
    void showScore();
};
