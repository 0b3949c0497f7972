// The ice world's boss fight: an ice dragon at the right spits ice rocks that fly left across an
// arena with a floor and a roof, bouncing off both and off each other under physics. The hero
// stands at the left behind his shield and follows the finger up and down; a rock that meets the
// shield bounces back, and a returned rock that reaches the dragon hits it. A rock that gets past
// the hero on the left takes a point off the hit counter.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "game/bosses/BossScene.h"

class LevelTwoMonsterScene final : public BossScene {
  public:
    // The arena: gravity in points/s² (the rocks fly without it), and the frame of static edges
    // around it: floor at 0.14 and roof at 1.0 of the screen height, walls half a screen width
    // beyond each side.
    static constexpr float kGravity = -400;
    static constexpr float kEdgeWidths = 2;
    static constexpr float kEdgeHeights = 0.86f;
    static constexpr float kEdgeCentreY = 0.57f;
    static constexpr float kEdgeThickness = 3;
    // The band the hero moves in, as fractions of the screen height, narrowed where he would
    // leave the window (his head above the top at 0.9 of a short window).
    static constexpr float kBandBottom = 0.2f;
    static constexpr float kBandTop = 0.9f;
    // The hero's place across: this share of the width, or further right where the pause
    // button would stand over him (a narrow window), with this gap between them in points.
    static constexpr float kShieldX = 0.1f;
    static constexpr float kShieldGap = 8;
    // A rock: its frame, its body, its speed towards the hero (points/s on the 768-point-high
    // design screen, times fScaleY: a rock crosses every window in the same time, and moves as
    // far in one 0.05 s scan on a small one as on a big one, where the scan must still see it
    // meet the shield), and the marks on its tag.
    static constexpr const char* kRockFrame = "ice-rock2.png";
    static constexpr float kRockDensity = 10;
    static constexpr float kRockSpeed = -800;
    static constexpr int kRockFromDragon = 0;
    static constexpr int kRockReturned = 1;
    static constexpr int kRockZ = 1;
    static constexpr int kReturnedRockZ = 2;
    // The shield's body: a box of these shares of the hero as drawn, hard and springy.
    static constexpr float kShieldBoxWidth = 0.8f;
    static constexpr float kShieldBoxHeight = 0.85f;
    static constexpr float kShieldDensity = 100.5f;
    static constexpr float kShieldFriction = 0.7f;
    // The frames the fight shows.
    static constexpr const char* kDragonFrame = "dragon-ice01.png";
    static constexpr const char* kDragonHurtFrame = "dragon-hit_ice.png";
    static constexpr const char* kShieldFrame = "tovan-shield.png";
    static constexpr const char* kShieldHitFrame = "tovan-shield_hit.png";
    // From the start of a spit until its rock leaves the dragon's mouth.
    static constexpr float kShootDelay = 0.4f;
    // How long the shield shows its struck look.
    static constexpr float kShieldFlash = 0.1f;
    // Up or Down held moves the finger, and the hero with it, this many heights a second.
    static constexpr float kKeyShieldSpeed = 1.2f;

    static engine::Scene* createScene();
    LevelTwoMonsterScene() : BossScene(BossWorld::get(2)) {}

    // The spit's callback: one rock from the dragon's mouth, towards the hero, up or down by a
    // drawn speed.
    void shootRock(engine::Node* node);
    // The shield's flash when it sends a rock back, and its end.
    void hitTovan(engine::Node* node);
    void resumeTovan(engine::Node* node);
    // A new rock on the way from the dragon (tag kRockFromDragon) at `position` with that
    // velocity in points/s, in the stage's space, appended to vecRocks. The spit makes its rocks
    // here; tests place their own.
    engine::Sprite* addRock(engine::Vec2 position, engine::Vec2 velocity);

    // What a player sees, for tests and tools.
    engine::Sprite* dragon() const { return pMonster; }
    engine::Sprite* shield() const { return pShield; }
    const std::vector<engine::RefPtr<engine::Sprite>>& rocks() const { return vecRocks; }
    static bool isReturned(const engine::Node* rock) { return rock->getTag() == kRockReturned; }
    // The two rectangles a returned rock must meet to hit the dragon: the head and the body.
    std::array<engine::Rect, 2> dragonTargets() const;
    // The lowest and highest y the hero can stand at, his whole picture inside the window.
    static float bandBottom();
    static float bandTop();
    // Where he stands across: clear of the pause button.
    static float shieldX();

    engine::Sprite* pLeg = nullptr;     // a child of the dragon
    engine::Sprite* pShield = nullptr;  // the hero with his shield
    engine::Vec2 ptLastTouch;           // the finger at the last touch event
    // The rocks in flight, oldest first, each held by the list until it is taken out.
    std::vector<engine::RefPtr<engine::Sprite>> vecRocks;

  protected:
    void createWorld() override;
    // One spit: the dragon's animation and, 0.4 s in, its rock; the leg stamps.
    void doMonsterAction() override;
    // Rocks past either side, returned rocks on the dragon and new rocks on the shield.
    void checkHits() override;
    void showHurt() override;
    void showRecovered() override;
    // The finger moves the hero up and down.
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    // Keys: Up or Down held is a finger held on the screen and moved that way.
    KeyTarget playKeyTarget(KeyAction action) override;
    // The dragon and its leg; the rocks stand still with the physics world.
    std::vector<engine::Node*> heldOnPause() override { return {pMonster, pLeg}; }
    // The hero's band takes the top-left corner up to the pause button: the counter cannot go
    // there, and the frame keeps its sides with the left-handed layout.
    bool frameFollowsHand() const override { return false; }
    void depart() override;

  private:
    // The rock at i off the stage (and out of the physics world) and out of the list.
    void removeRock(size_t i);
    // Every bounce between reporting bodies (a rock on an edge or on another rock) is heard.
    void listenForBounces(engine::PhysicsWorld* pPhysics);
};
