// The world map: the hub between stages, with the five world icons on a dotted path, the pawn,
// the unlock animation of a newly opened world, the sound switch and the boss window.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItemSprite.h"

class MenuScene : public engine::Layer {
  public:
    static constexpr int kPathLength = 14;
    static constexpr int kWorldCount = 5;
    // "curLevel" once the sea boss has been beaten: every world open and the boss window offered.
    static constexpr int kAllWorldsBeaten = 6;

    // A new scene holding one new map layer.
    static engine::Scene* createScene();
    bool init() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;

    // Called by the pawn's action sequence: opens the runner stage of nStageNum.
    void levelStart(engine::Node* node);
    // The boss buttons: opens the boss stage of the sender's tag (1..5).
    void dragonLevelStart(engine::Node* sender);
    // The dragon button: opens the boss window.
    void onDragon(engine::Node* sender);
    // The sound switch, called after it has changed its state.
    void onSound(engine::Node* sender);
    // Called by the unlock animation when a piece of the path or an icon pops in.
    void playSound(engine::Node* node);

    // The stored "curLevel", or 1 (logged) when the store holds anything outside 1..6.
    static int storedLevel();

    engine::Layer* getBossLayer() const { return pBossLayer; }
    engine::Sprite* getMapSprite() const { return pMapSprite; }
    engine::Sprite* getPawn() const { return pPawn; }
    engine::Sprite* getBossShade() const { return pBossShade; }
    engine::Sprite* getPathSprite(int index) const { return pPathSprites[index]; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getWorldIcons() const {
        return vecWorldIcons;
    }
    engine::MenuItemSprite* getBossButton(int index) const { return pBossButtons[index]; }
    // The dragon button, which opens the boss window once every boss is beaten.
    engine::MenuItemSprite* getDragonButton() const { return pDragonButton; }
    bool isBossWindowOpen() const { return bBossWindowOpen; }

    MenuScene() = default;

  private:
    // The sound switch and the dragon button; returns where the dragon button stands.
    engine::Vec2 buildButtons();
    void buildStars(engine::Vec2 at);
    void buildGirl(engine::Sprite* sky);
    void buildPath();
    void buildPawn();
    void showProgress();
    void showUnlockAnimation(int first, int last);
    void buildBossWindow();
    void closeBossWindow();
    // Below the icon of world 1..5: where the pawn stands for that world.
    engine::Vec2 pawnPlaceBelow(int world) const;
    // Where the pawn's last walk ends, in the map's points: the castle, or left of the
    // buttons where they would stand over it.
    engine::Vec2 castlePlace() const;

    engine::Layer* pBossLayer = nullptr;
    engine::Sprite* pMapSprite = nullptr;
    engine::Sprite* pPawn = nullptr;
    engine::Sprite* pBossShade = nullptr;
    engine::Sprite* pPathSprites[kPathLength] = {};
    std::vector<engine::RefPtr<engine::Sprite>> vecWorldIcons;
    engine::MenuItemSprite* pBossButtons[kWorldCount] = {};
    engine::MenuItemSprite* pDragonButton = nullptr;
    bool bBossWindowOpen = false;
};
