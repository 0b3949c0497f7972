// The game's process-wide state: screen size and scale factors, the current world, the routing
// codes between scenes and the flags the world map reads. Plain variables, named as the game
// has always named them; only "curLevel" in the store survives a restart.
#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"

// The design screen every fraction and scale refers to.
inline constexpr float kDesignWidth = 1363.0f;
inline constexpr float kDesignHeight = 768.0f;

extern engine::Size winSize;  // the window size in points
extern float fScaleX;         // winSize width / 1363
extern float fScaleY;         // winSize height / 768
extern float fScaleN;         // the smaller of the two
extern float fScaleRetina;    // window pixels per point
extern int32_t nStageNum;     // current world 1..5, 6 once the sea boss is beaten
extern int32_t nPrevStage;    // routing code of the scene being left (100: nothing to release)
extern int32_t nNextStage;    // routing code of the scene to open next
extern int32_t nIconNum;      // world the map brings into view or animates next
extern bool bSoundStatus;     // music and effects play only while set
extern bool bDragonStage;     // the next or current stage is a boss stage
extern bool bShowLevelAnim;   // the map plays the unlock animation of a newly opened world

// Resets every global to its start value (a new launch; tests), Counter::nScore included.
void resetGlobals();
// The window and every scale factor from it: winSize, fScaleX, fScaleY, fScaleN (the smaller)
// and fScaleRetina (window pixels per point).
void setScreen(engine::Size window, float pixelsPerPoint);
