// Shared pieces of the runner stage tests: a fixture that opens a world's stage the way the
// loading scene does (groups 0 and n loaded, scale factors set), and small scene queries.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Director.h"
#include "game/actors/Tovan.h"
#include "game/app/Globals.h"
#include "game/runner/LevelFiveScene.h"
#include "game/runner/LevelFourScene.h"
#include "game/runner/LevelOneScene.h"
#include "game/runner/LevelThreeScene.h"
#include "game/runner/LevelTwoScene.h"
#include "tests/game/flow/StageFixture.h"

namespace runner_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kWorldNames[] = {"", "Forest", "Ice", "Cloud", "DarkSun", "Sea"};

inline std::string worldName(const ::testing::TestParamInfo<int>& info) {
    return kWorldNames[info.param];
}

inline engine::Scene* createStageScene(int nWorld) {
    switch (nWorld) {
        case 1:
            return LevelOneScene::createScene();
        case 2:
            return LevelTwoScene::createScene();
        case 3:
            return LevelThreeScene::createScene();
        case 4:
            return LevelFourScene::createScene();
        default:
            return LevelFiveScene::createScene();
    }
}

inline RunnerScene* stageOf(engine::Scene* scene) {
    return scene && !scene->getChildren().empty()
               ? dynamic_cast<RunnerScene*>(scene->getChildren().front())
               : nullptr;
}

// Every node below (and including) root.
inline int countNodes(const engine::Node* root) {
    int n = 1;
    for (const engine::Node* child : root->getChildren())
        n += countNodes(child);
    return n;
}

class RunnerFixture : public stage_test::StageFixture {
  protected:
    // Sets the scale factors as the launch does, loads groups 0 and n as the loading scene
    // does and runs the stage for one frame (the forest's after its video). With `run` the
    // stage's own loop ran in that frame and goes on; without, it is stopped and the test calls
    // gameTimer itself. Unless `hero` says otherwise, only a running stage keeps its hero: the
    // others are driven at speeds the test sets, which the hero's step would change.
    RunnerScene* openStage(int nWorld, bool run = false, std::optional<bool> hero = {}) {
        setLaunchScales();
        nStageNum = nNextStage = nWorld;
        loadGroup(0);
        loadGroup(nWorld);
        engine::Scene* scene = createStageScene(nWorld);
        RunnerScene* stage = stageOf(scene);
        if (!stage) return nullptr;
        if (!run) stage->unschedule("gameTimer");
        if (!hero.value_or(run)) {
            stage->pTovan->removeFromParent();
            stage->pTovan = nullptr;
        }
        runScene(scene);
        if (nWorld == 1) endVideo();
        return stage;
    }

    // Frames of the stage's own loop, the hero's part left out, at a fixed speed per frame.
    void ticks(RunnerScene* stage, int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            stage->gameTimer(dt);
    }

    // No hazard is placed until the test asks for one.
    static void holdHazards(RunnerScene* stage) {
        stage->bHazardGapSet = true;
        stage->nHazardGap = 1 << 30;
    }
    static void holdBlocks(RunnerScene* stage) {
        stage->bBlockGapSet = true;
        stage->nBlockGap = 1 << 30;
    }
    static void clearBlocks(RunnerScene* stage) {
        for (auto& block : stage->vecBlocks)
            block->removeFromParent();
        stage->vecBlocks.clear();
    }
    static void clearHazards(RunnerScene* stage) {
        for (auto& hazard : stage->vecHazards)
            hazard->removeFromParent();
        stage->vecHazards.clear();
    }

    // The world's stage for the actor tests: its loop stopped, its hero kept, no blocks or
    // hazards and none to come.
    RunnerScene* openBareStage(int nWorld) {
        RunnerScene* stage = openStage(nWorld, false, true);
        if (!stage) return nullptr;
        clearBlocks(stage);
        holdBlocks(stage);
        holdHazards(stage);
        clearHazards(stage);
        return stage;
    }
};

// A run as the hero makes it: normal speed with jumps, and now and then a push-back by a
// block that recovers at 15 points (scaled) per second, as the hero's step does.
class SpeedProfile {
  public:
    float next(float fScale) {
        ++nFrame_;
        if (nFrame_ % 900 == 300) fSpeed_ = -9 * fScale;
        if (nFrame_ % 700 == 100) nJumpLeft_ = 60;
        if (fSpeed_ < 4 * fScale) {
            fSpeed_ += kFrame * 15 * fScale;
            return fSpeed_;
        }
        fSpeed_ = 4 * fScale;
        if (nJumpLeft_ > 0) {
            --nJumpLeft_;
            return 5 * fScale;
        }
        return fSpeed_;
    }

  private:
    int nFrame_ = 0;
    int nJumpLeft_ = 0;
    float fSpeed_ = 4;
};

}  // namespace runner_test
