// The routing table: which codes have their scene, and where the others lead.
#include <gtest/gtest.h>

#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneRouter.h"
#include "game/menu/MenuScene.h"
#include "tests/game/support/GameFixture.h"

namespace {

class SceneRouterTest : public game_testing::GameFixture {
  protected:
    bool isMap(engine::Scene* s) {
        return s && !s->getChildren().empty() &&
               dynamic_cast<MenuScene*>(s->getChildren().front()) != nullptr;
    }
    bool isLoading(engine::Scene* s) {
        return s && !s->getChildren().empty() &&
               dynamic_cast<LoadScene*>(s->getChildren().front()) != nullptr;
    }
};

TEST_F(SceneRouterTest, CodeZeroIsTheWorldMap) {
    EXPECT_EQ(SceneRouter::getFactory(0), &MenuScene::createScene);
    loadGroup(0);
    EXPECT_TRUE(isMap(SceneRouter::createScene(0)));
}

TEST_F(SceneRouterTest, RunnerStagesNotWrittenYetAreLoggedAndLeadToTheWorldMap) {
    loadGroup(0);
    for (int code = 1; code <= 5; ++code) {
        if (SceneRouter::hasScene(code)) continue;  // registered by its stage's class
        EXPECT_TRUE(isMap(SceneRouter::createScene(code))) << code;
        EXPECT_TRUE(engine::Log::contains("No scene for routing code " + std::to_string(code) +
                                          " yet; opening the world map"));
    }
}

// A boss code without its class leaves as that boss stage's menu exit does, so the boss group is
// released on the way and the next runner stage's counter has no boss look.
TEST_F(SceneRouterTest, BossStagesNotWrittenYetWriteTheirMenuExitAndLeadToTheMapThroughLoading) {
    for (int code = 6; code <= 10; ++code) {
        const SceneRouter::Factory saved = SceneRouter::setFactory(code, nullptr);
        nPrevStage = code - 5;  // the runner stage cleared
        nNextStage = code;
        bDragonStage = true;
        bShowLevelAnim = true;
        nIconNum = 0;
        EXPECT_TRUE(isLoading(SceneRouter::createScene(code))) << code;
        EXPECT_TRUE(engine::Log::contains("No scene for routing code " + std::to_string(code) +
                                          " yet; opening the world map"));
        EXPECT_EQ(nPrevStage, code);
        EXPECT_EQ(nNextStage, 0);
        EXPECT_FALSE(bDragonStage) << code;
        EXPECT_EQ(nIconNum, code - 5);
        EXPECT_FALSE(bShowLevelAnim);
        SceneRouter::setFactory(code, saved);
    }
}

TEST_F(SceneRouterTest, AClearedRunnerWhoseBossIsNotWrittenReleasesTheBossGroupAndOpensTheMap) {
    const SceneRouter::Factory saved = SceneRouter::setFactory(9, nullptr);
    loadGroup(0);
    nPrevStage = 4;
    nNextStage = 9;
    bDragonStage = true;
    runScene(LoadScene::createScene());
    ASSERT_TRUE(waitForPendingLoads());
    endVideo();  // the boss video of world 4
    engine::Scene* running = nullptr;
    for (int frame = 0; frame < 120 && !isMap(running); ++frame) {
        waitForPendingLoads();
        driver().step();
        running = driver().director().getRunningScene();
    }
    EXPECT_TRUE(isMap(running));
    EXPECT_EQ(engine::TextureCache::instance().getTextureForKey("level_four_dragon.png"), nullptr);
    EXPECT_FALSE(bDragonStage);
    EXPECT_EQ(nIconNum, 4);
    SceneRouter::setFactory(9, saved);
}

TEST_F(SceneRouterTest, CodesOutsideTheTableHaveNoFactory) {
    EXPECT_FALSE(SceneRouter::hasScene(-1));
    EXPECT_FALSE(SceneRouter::hasScene(11));
    EXPECT_FALSE(SceneRouter::hasScene(100));
    EXPECT_EQ(SceneRouter::setFactory(11, &MenuScene::createScene), nullptr);
    EXPECT_FALSE(SceneRouter::hasScene(11));
}

}  // namespace
