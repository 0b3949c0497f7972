// The hero's helper Grum: his call button with the glow of the charged level, and the three calls
// (smash, earthquake, slide) that kill every enemy on the stage.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

class EnemyObject;
class GameLayer;

class Grum : public engine::Layer {
  public:
    // Values of nLevel.
    static constexpr int kNone = 0;
    static constexpr int kSmash = 1;
    static constexpr int kEarthquake = 2;
    static constexpr int kSlide = 3;
    // Steps of one screen shake, 0.05 s apart.
    static constexpr int kShakeSteps = 13;
    // The smash: where Grum waits above the window and where he lands, in shares of its height.
    static constexpr float kSmashWaitY = 1.2f;
    static constexpr float kSmashLandY = 0.2f;

    static Grum* create();
    // Sprites, button and light; one smash charged.
    bool init() override;

    // Charges a level (a lower one may replace a higher one) and shows its glow.
    void enableGrum(int nNewLevel);
    // The hint on his button, once he is charged and the hero's own moves are known.
    void teach();
    // The call button: carries out the charged level; nothing at level 0.
    void grumAction(engine::Node* sender);
    // Kills every enemy the spawner holds now.
    void smashEnemies(engine::Node* node);
    void doScreenShake(engine::Node* node);
    void shakeScreen(float dt);
    // Uniform in [a, b), from one draw of the game's generator.
    static float rangeRandom(float a, float b);
    void playGoUpSnd(engine::Node* node);
    void playSnd(engine::Node* node);

    GameLayer* pGameLayer = nullptr;
    engine::Sprite* pSmash = nullptr;
    engine::Sprite* pSmashEffect = nullptr;
    engine::Sprite* pButtonLight = nullptr;
    engine::MenuItemSprite* pButton = nullptr;
    engine::Sprite* pEarthquake = nullptr;
    engine::Sprite* pSlide = nullptr;
    int nLevel = kNone;
    int nShakeCount = 0;
    // How far the smash drops him, from where he waits to where he lands.
    float fSmashDrop = 0;
    engine::Menu* pMenu = nullptr;

  private:
    // The enemies a smash reaches, in a list whose room is kept from one smash to the next.
    std::vector<engine::RefPtr<EnemyObject>> vecSmashed;

    void showLevel(int nNewLevel);
    void useCharge();
    void smash();
    void earthquake();
    void slide();
};
