// Shared pieces of the boss stage tests: a small boss of the tests' own on the boss frame, which
// shows what the frame does without one world's weapon in the way, and a fixture that opens a
// boss stage the way the loading scene does (groups 0 and n + 5 loaded, scale factors set, the
// boss look on).
//
// How to use it:
//   class MyBossTest : public boss_test::BossFixture {};
//   TEST_F(MyBossTest, Something) {
//       TestBoss* boss = openTestBoss(BossWorld::get(4));   // the dark sun's row
//       driver().advance(1);                                 // frames at 1/60 s
//       boss->scoreHitAt({100, 100});                        // a hit found by the world's rule
//       tapOn(boss->pPauseItem);                             // the overlay
//   }
// A real boss is opened with openBoss<LevelFourMonsterScene>(4).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/ui/Menu.h"
#include "game/app/Globals.h"
#include "game/bosses/BossScene.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneRouter.h"
#include "tests/game/flow/StageFixture.h"

namespace boss_test {

constexpr float kFrame = 1.0f / 60.0f;
using stage_test::kFollowUpFrames;
using stage_test::kPopInFrames;

// A boss with nothing of its own but what the frame calls: it records the calls, its action
// moves it, its reaction holds it and a tail red, and one weapon button stands for the world's.
class TestBoss : public BossScene {
  public:
    // The row the next test boss is made with (createScene takes no arguments).
    static inline const BossWorld* pNextRow = nullptr;
    static engine::Scene* createScene() { return sceneWith<TestBoss>(); }
    TestBoss() : BossScene(*pNextRow) {}

    // A hit found by the world's rule, or a penalty, as a world's scan or control makes them.
    bool scoreHitAt(engine::Vec2 p) { return scoreHit(p); }
    void penalty() { takePenalty(); }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(vecEvents.begin(), vecEvents.end(), event));
    }

    // What the frame called, in order: "world", "action", "hurt", "recovered", "began 2", ...
    std::vector<std::string> vecEvents;
    // The frame's state when it asked for the world's sprites and listeners.
    bool bCounterBeforeWorld = false, bMusicBeforeWorld = false, bTimerBeforeWorld = false;
    bool bTimerBeforeListeners = false, bTouchBeforeListeners = false;
    bool bOverlayBeforeListeners = false;
    // Touches are taken unless the test refuses them.
    bool bTakeTouches = true;
    // Run by every boss-timer call after the interval test.
    std::function<void(TestBoss&)> onScan;
    engine::Sprite* pTail = nullptr;
    engine::MenuItem* pWeapon = nullptr;
    // The boss's position when its action began.
    static constexpr float kDiveDepth = 100;
    static constexpr float kDiveSeconds = 1;

  protected:
    void createWorld() override;
    void doMonsterAction() override;
    void checkHits() override {
        if (onScan) onScan(*this);
    }
    void showHurt() override {
        vecEvents.push_back("hurt");
        holdRed({pMonster, pTail});
    }
    void showRecovered() override {
        vecEvents.push_back("recovered");
        releaseWhite({pMonster, pTail});
    }
    bool touchBegan(engine::Touch* touch) override {
        vecEvents.push_back("began " + std::to_string(touch->getId()));
        return bTakeTouches;
    }
    void touchMoved(engine::Touch* touch) override {
        vecEvents.push_back("moved " + std::to_string(touch->getId()));
    }
    void touchEnded(engine::Touch* touch) override {
        vecEvents.push_back("ended " + std::to_string(touch->getId()));
    }
    void addListeners() override;
    std::vector<engine::Node*> heldOnPause() override { return {pMonster, pTail}; }
};

class BossFixture : public stage_test::StageFixture {
  protected:
    void SetUp() override {
        StageFixture::SetUp();
        for (int code = 6; code <= 10; ++code)
            savedRoutes_[code - 6] = SceneRouter::getFactory(code);
    }
    void TearDown() override {
        for (int code = 6; code <= 10; ++code)
            SceneRouter::setFactory(code, savedRoutes_[code - 6]);
        TestBoss::pNextRow = nullptr;
        StageFixture::TearDown();
    }

    // Scale factors as the launch sets them, groups 0 and n + 5 loaded as the loading scene
    // loads them, the globals a boss stage is opened with, then the stage run for one frame.
    // The test keeps a reference, so the stage can be inspected after it has been replaced.
    template <typename Stage>
    Stage* openBoss(int nWorld) {
        setLaunchScales();
        nStageNum = nWorld;
        nNextStage = nWorld + 5;
        bDragonStage = true;
        loadGroup(0);
        loadGroup(nWorld + 5);
        engine::Scene* scene = Stage::createScene();
        Stage* stage = stageOf<Stage>(scene);
        held_ = stage;
        runScene(scene);
        return stage;
    }
    // The test boss with that row, its code routed to it (so a restart makes another).
    TestBoss* openTestBoss(const BossWorld& row) {
        TestBoss::pNextRow = &row;
        SceneRouter::setFactory(row.nWorld + 5, &TestBoss::createScene);
        return openBoss<TestBoss>(row.nWorld);
    }

    template <typename Stage>
    static Stage* stageOf(engine::Scene* scene) {
        return scene && !scene->getChildren().empty()
                   ? dynamic_cast<Stage*>(scene->getChildren().front())
                   : nullptr;
    }
    // The stage has been left through the loading scene.
    bool loadingSceneRuns() { return stageOf<LoadScene>(runningScene()) != nullptr; }

    // Somewhere on the stage away from every button.
    static engine::Vec2 openGround() { return {0.5f * winSize.width, 0.3f * winSize.height}; }

  private:
    engine::RefPtr<StageScene> held_;
    SceneRouter::Factory savedRoutes_[5] = {};
};

}  // namespace boss_test
