// An enemy or medallion of the runner stages: the catalogue row of every type (pictures, motion,
// start height, hit box, effect places, sounds, dust), and what one does from spawn to removal.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"
#include "game/actors/EnemyType.h"

class GameLayer;

class EnemyObject : public engine::Layer {
  public:
    // Values of nLife.
    static constexpr int kAlive = 0;
    static constexpr int kDying = 1;
    static constexpr int kFinished = 2;

    // How an enemy makes itself heard 0.5 s after it appears.
    enum class Presence { None, Once, Loop, OnceThenLoop };
    enum class Dust { None, Air, Ground };

    // Start height: b + fBody h + fHero H + fOffset s + rnd(fRandomHero H), with b the hero's
    // base level, h the body's height, H the hero's hit box height and rnd(n) a draw % n after
    // n is cut to a whole number. Medallions instead float at b + h (20 + draw % 20) / 10.
    struct StartY {
        float fBody;
        float fHero;
        float fOffset;
        float fRandomHero;  // 0: no draw
        bool bMedallion;
    };

    // A rectangle in points scaled by fScaleY: its lower left corner from the enemy's position,
    // and its size.
    struct Box {
        float fX, fY, fW, fH;
    };

    // One type of the catalogue.
    struct TypeRow {
        const char* pFirstFrame;  // atlas frame without ".png"
        const char* pAnimation;   // printf pattern of the endless body animation
        int nFrames;
        float fSpeedBase;     // own leftward speed: (base + draw % spread) s per second
        int nSpeedSpread;     // 0: exactly the base, no draw
        float fBobAmplitude;  // of the screen height; 0: no bob
        int nBobStep;         // degrees of bob phase per tick
        StartY startY;
        Box hitBox;
        engine::Vec2 hitEffect;   // scaled, measured from the bottom of the body
        engine::Vec2 dustEffect;  // likewise
        Presence presence;
        const char* pPresence;    // the call (or the loop, for Presence::Loop)
        const char* pStepLoop;    // the loop after the call, for Presence::OnceThenLoop
        int nVariants;            // pPresence has a %d taking 1..nVariants; 0: a plain name
        const char* pDeathSound;  // nullptr: none
        Dust dust;
    };

    static const TypeRow& row(EnemyType eType);
    static bool isValidType(int nType) { return nType >= 0 && nType < kEnemyTypeCount; }

    // A new enemy of that type for the stage, autoreleased; nullptr for a type outside the
    // catalogue.
    static EnemyObject* create(EnemyType eType, GameLayer* gameLayer);

    // Body, effects, animation, speed and start position; false only for an invalid type or a
    // failing engine layer.
    bool initWithType(EnemyType eType, GameLayer* gameLayer);
    void initializeSprite();
    void initializePosition(EnemyType eType);

    // The per-frame step; true asks the spawner to remove the enemy.
    bool updateFunction(float dt);
    // The contact test with the hero, made before the move of each tick.
    void checkCollisionWithTovan();
    // Whether a block lies within 150 points (scaled) of the enemy's position.
    bool checkObstaclePos() const;
    // Kills the enemy, or collects the medallion; an enemy already dying or finished is left
    // alone, so a kill is never counted twice.
    void die(int nIgnored);
    void medallionAnim();
    void playSound(engine::Node* node);
    void setInactive(engine::Node* node);

    // The hit box of the type around the current position, in the front layer's coordinates.
    engine::Rect hitBox() const;
    const TypeRow& typeRow() const { return row(eType); }

    int nLife = kAlive;
    EnemyType eType = ENEMY_BEHOLDER;
    GameLayer* pGameLayer = nullptr;
    engine::Sprite* pBody = nullptr;
    engine::Sprite* pHitEffect = nullptr;
    engine::Sprite* pDustEffect = nullptr;
    float fSpeed = 0;  // points per second
    float fBaseY = 0;
    int nBobAngle = 0;  // degrees
    unsigned nLoopSoundId = 0;
    float fBob = 0;

  private:
    float startY() const;
    void stopLoopSound() const;
};
