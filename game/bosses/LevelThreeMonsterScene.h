// The cloud boss: a flock of bird-dragons crosses the sky one after another, and the hero's bow
// in the lower-left corner, aimed by dragging, shoots webs at them with the fire button. A web
// that reaches a bird catches it and both fall out of the sky; ten catches win. Clouds and
// floating rocks drift across the sky in three bands. No explosion and no hit reaction: a caught
// bird simply falls.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/bosses/BossScene.h"
#include "game/guide/Decoration.h"

class LevelThreeMonsterScene final : public BossScene {
  public:
    using SpriteList = std::vector<engine::RefPtr<engine::Sprite>>;

    // The drifting bands, as createObstacles numbers them.
    enum Band { kHighClouds = 0, kLowClouds = 1, kAirRocks = 2 };

    // Web tags: loaded on the bow (the first web only; later ones keep the engine's default
    // until shot) or caught and falling; flying.
    static constexpr int kWebHeldTag = 3;
    static constexpr int kWebFlyingTag = 4;
    static constexpr int kBirdTag = 1;
    // A caught bird's mark: one below full opacity.
    static constexpr uint8_t kCaughtOpacity = 254;
    // The bow's turn, degrees clockwise: it aims from 10 to 80 degrees above the horizontal.
    static constexpr float kBowLowest = -30;
    static constexpr float kBowHighest = 40;
    // Degrees the bow turns per point of vertical drag (times fScaleY).
    static constexpr float kTurnPerPoint = 0.15f;
    // Up or Down held turns the bow this many degrees a second, by a finger held and moved.
    static constexpr float kKeyTurnSpeed = 60;
    // From a shot until the next web is on the bow.
    static constexpr float kReloadSeconds = 0.3f;
    static constexpr float kWebFlightSeconds = 0.8f;
    // A bird's crossing, and when it screams on the way.
    static constexpr float kCrossingSeconds = 10;
    static constexpr float kScreamAfter = 2;
    // A caught bird and its web fall one screen height in this time.
    static constexpr float kFallSeconds = 3;
    static constexpr int kBandSize = 5;

    static engine::Scene* createScene() { return sceneWith<LevelThreeMonsterScene>(); }
    LevelThreeMonsterScene() : BossScene(BossWorld::get(3)) {}

    // The boss action: one bird from the left or the right on a slightly tilted line.
    void createMonster();
    // A bird's scream, on its way across.
    void playSound(engine::Node* node);
    // Five sprites appended to one band (a Band value).
    void createObstacles(int nKind);
    // The fire button: the loaded web flies where the bow points, unless it is still reloading.
    void shootWeb(engine::Node* sender);
    // The next web on the bow, at the bow's turn.
    void createWeb(engine::Node* node);
    // The aim line redrawn for the bow's turn now.
    void showAim();
    // The end of a flight or a fall: the node leaves the stage and its list (birds by their tag,
    // webs otherwise). A node no longer listed is only taken off the stage.
    void removeSprite(engine::Node* node);

    SpriteList& band(int nKind);

    // What a player sees, for tools such as the bot: the rectangle in which a bird at p
    // (facing right or not) is caught, the point of a web that catches, and how fast a web
    // shot at a bow turn and a bird fly (points a second).
    static engine::Rect catchBoxAt(engine::Vec2 p, bool bFacingRight);
    static engine::Vec2 catchPoint(const engine::Sprite& web);
    static engine::Vec2 webVelocity(float fBowTurn);
    static engine::Vec2 birdVelocity(const engine::Sprite& bird);

    // The world's members, in the order the fight knows them.
    engine::Sprite* pBow = nullptr;
    engine::MenuItemSprite* pFireItem = nullptr;
    bool bShooting = false;  // a web has flown and the next is not loaded yet
    engine::Vec2 ptLastTouch;
    SpriteList vecHighClouds;  // the upper band, drifting left
    SpriteList vecLowClouds;   // the lower band, drifting right
    SpriteList vecAirRocks;    // the middle band of floating rocks, drifting left
    SpriteList vecWebs;        // element 0 is on the bow; the others fly or fall
    // Where the bow points: faint dots along a web's flight, redrawn as the bow turns.
    Decoration* pAimLine = nullptr;
    SpriteList vecBirds;

  protected:
    void createWorld() override;
    void doMonsterAction() override { createMonster(); }
    // Drift, removal and refill of the bands, webs that left, then the catches.
    void checkHits() override;
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    // Keys: Up or Down held aims the bow higher or lower (a finger moved up or down), Action or
    // Confirm taps the fire button.
    KeyTarget playKeyTarget(KeyAction action) override;
    // The birds, the bow and the webs, loaded, flying or falling.
    std::vector<engine::Node*> heldOnPause() override;

  private:
    // The place of the bow's corner that keeps all of it in the window at every aim.
    static engine::Vec2 bowPlace(engine::Sprite* pBowSprite);
    // The right edge of the bow's picture at the farthest of the aims it may take.
    static float bowReach(engine::Sprite* pBowSprite);
    void driftBands();
    void catchBirds();
    void fall(engine::Sprite* pSprite);
};
