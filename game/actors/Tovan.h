// The hero of the runner stages: his state, frame animations and sounds, the actions the touch
// controls, hazards and enemies trigger, and his per-frame motion and landing.
#pragma once

#include <string_view>

#include "engine/content/Animation.h"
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
