// The dark-sun boss's player.
#include "autoplay/DarkSunBossPlayer.h"

#include <cmath>

#include "engine/ui/MenuItemSprite.h"
#include "game/app/Globals.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/flow/KeyControls.h"

namespace autoplay {

namespace {
// Seconds from one throw's release until the next may be planned; the reaction time comes on top.
constexpr double kThrowInterval = 0.15;
}  // namespace

// Plans at most one throw per call, and only when the hands are idle, so throws do not queue up
// for a lane the dragon has left.
void DarkSunBossPlayer::play(double now, Hands& hands) {
    engine::Sprite* dragon = stage_.pMonster;
    if (stage_.isDying() || stage_.bPaused || !dragon || now < fNextThrow_ || !hands.idle() ||
        stage_.roundIsFull())
        return;
    // Diving or rising: its bottom is on screen.
    const engine::Rect body = dragon->getBoundingBox();
    if (dragon->getNumberOfRunningActions() == 0 || body.minY() > winSize.height) return;
    engine::MenuItemSprite* buttons[3] = {stage_.pThrowItemLeft, stage_.pThrowItemMiddle,
                                          stage_.pThrowItemRight};
    for (int lane = 0; lane < 3; ++lane) {
        // The dragon counts as over a lane within 5% of the screen width: 50 points either side on
        // a width of 1000.
        if (std::fabs(dragon->getPositionX() - LevelFourMonsterScene::kLanes[lane] *
                                                   winSize.width) > 0.05f * winSize.width ||
            !buttons[lane])
            continue;
        constexpr KeyAction kLaneKeys[3] = {KeyAction::Lane1, KeyAction::Lane2, KeyAction::Lane3};
        // Released at 2.00 s, the next throw is planned from 2.15 s and, with a 0.2 s reaction,
        // pressed at about 2.35 s.
        fNextThrow_ = (bKeys_ ? hands.keyTap(now, kLaneKeys[lane])
                              : hands.tap(now, screenCentre(*buttons[lane]))) +
                      kThrowInterval;
        return;
    }
}

}  // namespace autoplay
