// The dark-sun boss: a red dragon dives from above the top edge over one of three lanes, roars,
// works its jaw and rises out of sight again. Three throw buttons along the bottom, one under
// each lane, send stones up into the distance; a stone that meets the dragon while it is down
// hits it, at most three times per dive. The dragon never hurts the player.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/bosses/BossScene.h"

class LevelFourMonsterScene final : public BossScene {
  public:
    static engine::Scene* createScene();
    LevelFourMonsterScene() : BossScene(BossWorld::get(4)) {}

    // The throw buttons' callback: a stone from the pressed button, straight up.
    void shootRock(engine::Node* sender);
    // The end of a stone's flight: off the stage and out of vecRocks.
    void removeSprite(engine::Node* node);

    // The lanes' x, as fractions of the width: the buttons stand under them, the dragon dives
    // over one.
    static constexpr float kLanes[3] = {0.2f, 0.5f, 0.8f};
    static constexpr float kButtonY = 0.08f;
    static constexpr const char* kDragonFrame = "red-dragon.png";
    static constexpr const char* kDragonHurtFrame = "dragon-hit_red.png";
    static constexpr const char* kStoneFrame = "rock-dagon-stage.png";
    // The dive: down by this share of the dragon's height in kDiveSeconds, back up in
    // kRiseSeconds, starting this share of its height above the top edge.
    static constexpr float kDiveDepth = 0.8f;
    static constexpr float kDiveStart = 0.6f;
    static constexpr float kDiveSeconds = 1;
    static constexpr float kRiseSeconds = 0.7f;
    // A stone's whole flight, if it hits nothing.
    static constexpr float kStoneSeconds = 1.1f;

    engine::Sprite* pMouth = nullptr;  // the lower jaw, a child of the dragon
    engine::MenuItemSprite* pThrowItemLeft = nullptr;
    engine::MenuItemSprite* pThrowItemMiddle = nullptr;
    engine::MenuItemSprite* pThrowItemRight = nullptr;
    // The stones in flight, oldest first, each held by the list until it is taken out.
    std::vector<engine::RefPtr<engine::Sprite>> vecRocks;

  protected:
    void createWorld() override;
    void doMonsterAction() override;
    void checkHits() override;
    void showHurt() override;
    void showRecovered() override;
    // The dragon, its jaw and the stones in the air.
    std::vector<engine::Node*> heldOnPause() override;

  private:
    engine::MenuItemSprite* buildThrowButton(int nLane);
};
