// Shared pieces of the pause, exit and stage-clear tests: a runner stage playing on its own
// loop with its hero, taps on its overlay buttons, and the stage being left.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "game/runner/RunnerScene.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace pause_test {

using runner_test::kFrame;

// Frames from a tap until the pop-in has settled (0.8 s delay of the last button + 0.7 s).
constexpr int kPopInFrames = 92;
// Frames from an overlay tap until its follow-up has run (0.7 s and one frame to spare).
constexpr int kFollowUpFrames = 43;

class PauseFixture : public runner_test::RunnerFixture {
  protected:
    // The stage of world n running on its own loop, with its hero; the test keeps a reference,
    // so the stage can be inspected after it has been replaced.
    RunnerScene* playStage(int nWorld) {
        RunnerScene* stage = openStage(nWorld, true);
        held = stage;
        return stage;
    }

    // A tap at the centre of a button (or anywhere on a node), in window points.
    void tapOn(const engine::Node* pNode) {
        const engine::Rect box = pNode->getBoundingBox();
        const engine::Vec2 centre(box.origin.x + box.size.width / 2,
                                  box.origin.y + box.size.height / 2);
        driver().tap(pNode->getParent()->convertToWorldSpace(centre));
    }

    // The pause button tapped and the overlay fully shown.
    void pauseAndSettle(RunnerScene* stage) {
        tapOn(stage->pPauseItem);
        driver().steps(kPopInFrames);
    }

    engine::Scene* runningScene() { return engine::Director::instance().getRunningScene(); }

  private:
    engine::RefPtr<RunnerScene> held;
};

}  // namespace pause_test
