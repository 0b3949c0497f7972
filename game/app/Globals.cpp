// The globals and their start values.
#include "game/app/Globals.h"

#include "game/actors/Counter.h"
#include "game/guide/PlayerOptions.h"

// The size and factors stay zero until setScreen runs, so anything scaled or placed before that
// collapses to nothing.
engine::Size winSize{0, 0};
float fScaleX = 0;
float fScaleY = 0;
float fScaleN = 0;
float fScaleRetina = 0;
int32_t nStageNum = 1;
int32_t nPrevStage = 0;
int32_t nNextStage = 0;
int32_t nIconNum = 0;
bool bSoundStatus = true;
bool bDragonStage = false;
bool bShowLevelAnim = true;

// Repeats the initialisers above by hand: a new global needs its start value in both places, or it
// survives a relaunch.
void resetGlobals() {
    winSize = {0, 0};
    fScaleX = fScaleY = fScaleN = fScaleRetina = 0;
    nStageNum = 1;
    nPrevStage = 0;
    nNextStage = 0;
    nIconNum = 0;
    bSoundStatus = true;
    bDragonStage = false;
    bShowLevelAnim = true;
    Counter::resetScore();
    PlayerOptions::reset();
}

void setScreen(engine::Size window, float pixelsPerPoint) {
    winSize = window;
    fScaleX = window.width / kDesignWidth;
    fScaleY = window.height / kDesignHeight;
    // A 2726 x 768 window gives fScaleX 2, fScaleY 1 and so fScaleN 1.
    fScaleN = fScaleX > fScaleY ? fScaleY : fScaleX;
    fScaleRetina = pixelsPerPoint;
}
