// The sea boss: the hero stands in a boat on a dark sea, steered left and right by tilting the
// device, and throws the boat's anchor with a tap. A sea serpent lifts its head out of the waves
// at a random place, and a little later its tail rises and spits a dragon ball at the boat. An
// anchor that meets the raised head while it is exposed hits the serpent; an anchor that meets a
// ball destroys both; a ball that reaches the boat costs a point and stuns the hero for 0.5 s.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "game/bosses/BossScene.h"
#include "game/bosses/SpriteWalk.h"

class LevelFiveMonsterScene final : public BossScene {
  public:
    using SpriteList = std::vector<engine::RefPtr<engine::Sprite>>;

    // Head tags: under water or on its way (cannot be hit), and exposed.
    static constexpr int kHeadCoveredTag = 1;
    static constexpr int kHeadExposedTag = 2;
    // Hero tags: ready to steer and throw, and stunned by a ball.
    static constexpr int kHeroReadyTag = 1;
    static constexpr int kHeroStunnedTag = 2;
    // Anchor tags: resting on the boat, and thrown.
    static constexpr int kAnchorRestingTag = 1;
    static constexpr int kAnchorFlyingTag = 2;
    static constexpr int kBallTag = 10;
    // The head's mark, one below full opacity: it was hit during the current emergence.
    static constexpr uint8_t kHitHeadOpacity = 254;
    // Points the boat moves per unit of the accelerometer's x reading (times fScaleY).
    static constexpr double kSteerPerReading = 10;
    // The boat's x stays within these fractions of the width.
    static constexpr float kBoatLeftmost = 0.15f;
    static constexpr float kBoatRightmost = 0.85f;
    // The bounds of the boat's x: the shares above, narrowed on a window so narrow (4:3) that
    // the boat would leave it there.
    float boatLeftmost() const;
    float boatRightmost() const;
    // An anchor's flight, and the time from a throw until the next anchor is on the boat.
    static constexpr float kAnchorFlightSeconds = 0.8f;
    // A thrown anchor flies 0.3 W sideways and one height up, and shrinks to 0.3 of fScaleY.
    static constexpr float kAnchorSideways = 0.3f;
    static constexpr float kAnchorShrink = 0.3f;
    // One emergence: the head rises by half the height in 1 s, holds 0.4 s and sinks as long;
    // it can be hit from 0.8 s after the start for 0.8 s.
    static constexpr float kHeadRise = 0.5f;  // of the height
    static constexpr float kHeadRiseSeconds = 1;
    static constexpr float kHeadHoldSeconds = 0.4f;
    static constexpr float kExposedAfter = 0.8f;
    static constexpr float kExposedFor = 0.8f;
    // The head's part that an anchor can hit: left of its centre by 0.3 of its width, from its
    // position up by 0.4 of its height.
    static constexpr float kHeadHitWidth = 0.3f;
    static constexpr float kHeadHitHeight = 0.4f;
    // That part of a head at `position` of that size.
    static engine::Rect headHitBoxAt(engine::Vec2 position, engine::Size size);
    // A ball's flight, past the boat.
    static constexpr float kBallFlightSeconds = 1.8f;
    // The hero's stun after a ball reaches the boat.
    static constexpr float kStunSeconds = 0.5f;

    static engine::Scene* createScene() { return sceneWith<LevelFiveMonsterScene>(); }
    LevelFiveMonsterScene() : BossScene(BossWorld::get(5)) {}

    // One emergence of the serpent: the head rises, is exposed from 0.8 s to 1.6 s and sinks;
    // the tail rises at 1.7 s and fires at 2.1 s.
    void emerge();
    // Tag 1 becomes 2 and 2 becomes 1; other tags are left alone.
    void changeTag(engine::Node* node);
    // The tail's callback: one ball at the boat, unless the head was hit in this emergence.
    void shootDragonBall(engine::Node* node);
    // The anchor on the boat flies off toward the middle of the screen (one every 0.8 s).
    void throwAnchor();
    // The next anchor on the boat, 0.8 s after a throw.
    void createAnchor(engine::Node* node);
    // The end of a flight, a hit or a meeting: the node leaves the stage and its list (balls
    // by their tag, anchors otherwise). A node no longer listed is only taken off the stage.
    void removeSprite(engine::Node* node);
    // The stun of a ball at the boat, and its end.
    void hitTovan(engine::Node* node);
    void resumeTovan(engine::Node* node);

    // What a player sees, for tests and the autoplay bot.
    const engine::Sprite* head() const { return pMonster; }
    const engine::Sprite* tail() const { return pTail; }
    const engine::Sprite* boat() const { return pBoat; }
    const engine::Sprite* hero() const { return pTovanSprite; }
    const SpriteList& anchors() const { return vecAnchors; }
    const SpriteList& balls() const { return vecDragonBalls; }
    bool isAnchorFlying() const { return bAnchorFlying; }
    bool isHeadExposed() const { return pMonster && pMonster->getTag() == kHeadExposedTag; }
    bool isHeroStunned() const { return pTovanSprite && pTovanSprite->getTag() != kHeroReadyTag; }

    // The world's members, in the order the fight knows them.
    engine::Sprite* pTail = nullptr;
    engine::Sprite* pBoat = nullptr;
    engine::Sprite* pTovanSprite = nullptr;  // a child of the boat
    engine::Sprite* pStaticWave = nullptr;
    engine::Sprite* pWaveNear = nullptr;
    engine::Sprite* pWaveFar = nullptr;
    bool bAnchorFlying = false;  // thrown, and the next one is not on the boat yet
    SpriteList vecAnchors;       // element 0 rests on the boat, or is the one in flight
    SpriteList vecDragonBalls;   // in flight, the newest first
    SpriteWalk anchorWalk;       // the scan over the anchors
    SpriteWalk ballWalk;         // the scans over the balls (one at a time)

  protected:
    void createWorld() override;
    void doMonsterAction() override { emerge(); }
    // Anchors against balls and the head, then balls against the boat.
    void checkHits() override;
    void showHurt() override;
    void showRecovered() override;
    bool touchBegan(engine::Touch* touch) override;
    void tilted(const engine::Acceleration& acceleration) override;
    void addListeners() override;
    // The serpent, the swell, the anchors and the dragon balls.
    std::vector<engine::Node*> heldOnPause() override;
    // Keys: Left or Right held tilts the device all the way that way; Action, Confirm or Up
    // taps (a throw).
    KeyTarget playKeyTarget(KeyAction action) override;

  private:
    // The hero faces the middle of the screen from the boat, and the resting anchor with him.
    void faceTheMiddle();
    // The hint the player still needs: steering first, then the anchor.
    void teach();
    engine::Vec2 restingAnchorPlace(bool bFlipped) const;
    // True when the scan of this call must stop (an anchor met a ball).
    bool scanAnchor(engine::Sprite* pAnchor);
    void scanBallsAtBoat();
};
