// The hero of the runner stages: his state, frame animations and sounds, the actions the touch
// controls, hazards and enemies trigger, and his per-frame motion and landing.
#pragma once

#include <string_view>

#include "engine/content/Animation.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"

class GameLayer;

class Tovan : public engine::Layer {
  public:
    // Values of nState.
    static constexpr int kRunning = 0;
    static constexpr int kJumping = 1;
    static constexpr int kPunching = 2;
    static constexpr int kCombo = 3;
    static constexpr int kHurt = 4;

    // His motion, in points scaled by fScaleY. Gravity grows with every tick spent rising or
    // falling; falling off an edge while running is more than three times as fast as coming
    // down from a jump.
    static constexpr float kRiseGravity = 9;
    static constexpr float kRunningFallGravity = 2.9f;
    static constexpr float kJumpingFallGravity = 0.9f;
    static constexpr int kFirstStep = 2;
    static constexpr float kJumpImpulse = 26;  // points per tick
    static constexpr float kJumpDelay = 0.1f;  // seconds from the swipe to the impulse
    // Above the base level, where the landing animation starts.
    static constexpr float kLandingHeight = 80;
    // Scroll speeds he sets, in points per tick.
    static constexpr float kRunSpeed = 4;
    static constexpr float kJumpSpeed = 5;
    static constexpr float kPushedBackSpeed = -9;
    static constexpr float kHurtSpeed = 2;
    static constexpr float kRecoveryPerSecond = 15;

    static Tovan* create();
    // Sets every field to zero, makes the body sprite and starts the footsteps loop. He places
    // himself nowhere and runs no animation: the stage does both.
    bool init() override;
    // The per-frame step: falling and landing, parallax, blocks, hazards and the scroll speed.
    // The stage calls it from its own tick; the engine never schedules it.
    void update(float dt) override;

    // Where he stands: a quarter of the width in, his feet on the plain ground at initY().
    static float initX();
    static float initY();
    // His hit box, whose lower left corner is (initX() - getW() / 2, his y + 50 points scaled).
    static float getW();
    static float getH();

    // What a hazard of world 1..5 does to him: the area of the front layer that hurts, whether
    // it hurts only while the hazard is above his feet, and whether it can still hurt (each
    // hazard hurts once, and its opacity keeps the mark). No area (zero size) outside 1..5.
    struct Danger {
        engine::Rect area;
        bool bAboveFeet = false;
        bool bArmed = false;
    };
    static Danger dangerOf(int nWorld, const engine::Sprite& hazard);

    // Stops every animation of the body and plays the named one; an unknown name does nothing.
    void doAction(std::string_view name);
    // 15 frames of the kind's two hurt pictures in a random order, which makes him flicker.
    engine::Animation* createHitAnim(int nKind, float fDelay);
    // An upward swipe; refused while hurt and for a third jump before landing.
    void jumpAction();
    // The impulse, 0.1 s after a jump starts.
    void jumpActionDelay(engine::Node* node);
    // A tap: kind 0 or 1 a single punch, 2 the combo.
    void attack(int nKind);
    // Hurt by a hazard or an enemy; accepted in every state.
    void hitAction(int nIgnored);
    // Back to running at the normal speed.
    void goStand(engine::Node* node = nullptr);

    engine::Sprite* pSprite = nullptr;
    GameLayer* pGameLayer = nullptr;
    int nState = 0;
    float fVelocityY = 0;  // points per tick, already scaled; upwards is positive
    int nRiseStep = 0;
    int nFallStep = 0;
    unsigned nStepSoundId = 0;
    int nJumpCount = 0;

  private:
    void pauseSteps() const;
    void resumeSteps() const;
    // The vertical move of one tick: landing on the ground under him, falling or rising.
    void landOrFall(float dt);
    // Running into a block pushes the world back.
    void bumpIntoBlocks();
};
