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

using stage_test::kFollowUpFrames;
using stage_test::kPopInFrames;

class PauseFixture : public runner_test::RunnerFixture {
  protected:
    // The stage of world n running on its own loop, with its hero; the test keeps a reference,
    // so the stage can be inspected after it has been replaced.
    RunnerScene* playStage(int nWorld) {
        RunnerScene* stage = openStage(nWorld, true);
        held = stage;
        return stage;
    }

  private:
    engine::RefPtr<RunnerScene> held;
};

}  // namespace pause_test
