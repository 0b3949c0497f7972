// What every stage test needs beside the game fixture: the scale factors as the launch sets them,
// taps on buttons, and the pause overlay brought up and settled.
#pragma once

#include <algorithm>

#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/StageScene.h"
#include "tests/game/support/GameFixture.h"

namespace stage_test {

// Frames from a tap until the pop-in has settled (0.8 s delay of the last button + 0.7 s).
constexpr int kPopInFrames = 92;
// Frames from an overlay tap until its follow-up has run (0.7 s, the next frame's start where
// the resume runs, and one frame to spare).
constexpr int kFollowUpFrames = 44;

class StageFixture : public game_testing::GameFixture {
  protected:
    // winSize and the scale factors of the window, as the launch computes them.
    static void setLaunchScales() {
        const engine::Director& director = engine::Director::instance();
        setScreen(director.getWinSize(),
                  director.getWinSizeInPixels().width / director.getWinSize().width);
    }

    // A tap at the centre of a button (or anywhere on a node), in window points.
    void tapOn(const engine::Node* pNode) {
        const engine::Rect box = pNode->getBoundingBox();
        const engine::Vec2 centre(box.origin.x + box.size.width / 2,
                                  box.origin.y + box.size.height / 2);
        driver().tap(pNode->getParent()->convertToWorldSpace(centre));
    }

    // The pause button tapped and the overlay fully shown.
    void pauseAndSettle(StageScene* stage) {
        tapOn(stage->pPauseItem);
        driver().steps(kPopInFrames);
    }

    engine::Scene* runningScene() { return engine::Director::instance().getRunningScene(); }
};

}  // namespace stage_test
