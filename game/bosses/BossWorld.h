// What the boss frame needs to know of each world's fight: one row per world, read by the boss
// base. Everything else about a fight (weapon, controls, the boss's moves) is its class's own.
#pragma once

#include "engine/core/Geometry.h"

struct BossWorld {
    int nWorld;               // 1 forest .. 5 sea; the stage's routing code is nWorld + 5
    const char* pBackground;  // loose picture filling the screen at z-order 0
    float fTimerInterval;     // seconds between boss-timer calls from creation; 0: every frame
    int nIntervalBase;        // whole seconds between two boss actions: base + draw % span
    int nIntervalSpan;        //
    bool bFirstActionAtOnce;  // the first action runs on creation, else after the first interval
    int nMaxRoundHits;        // hits one boss action can take; 0: no limit
    float fHitReaction;       // seconds from hitMonster to resumeMonster; 0: no hit reaction
    bool bTimerStopsOnHit;    // hitMonster unschedules the boss timer, and resumeMonster
    float fResumeInterval;    // schedules it again at this interval (seconds; 0: every frame)
    bool bExplosion;          // an explosion plays at the point of each hit
    const char* pDeathSound;  // nullptr: none of its own
    bool bPauseStageAtDeath;  // the stage layer stops (its timers, actions and input) at death
    bool bHurtAtDeath;        // death shows the hurt look at once and drops the boss's own moves
    bool bTouchOffAtDeath;    // the layer's touch input goes off at death
    bool bWeaponsOffAtDeath;  // the weapon buttons are disabled at death
    engine::Vec2 departure;   // the boss moves by (x of the width, y of the height) at death;
    float fDepartureSeconds;  // in this time. (0, 0): no move, the stage only waits this long
                              // (so such a row keeps the stage running at death)

    // The row of world 1 (forest) .. 5 (sea); any other number is a programming error and gives
    // the forest's row (logged).
    static const BossWorld& get(int nWorld);
    static constexpr int kWorldCount = 5;
    // The hits that win every fight: the counter's target.
    static constexpr int kHitsToWin = 10;
};
