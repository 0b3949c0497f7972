// The routing table: which codes have their scene, and where the others lead.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/flow/SceneRouter.h"
#include "game/menu/MenuScene.h"
#include "tests/game/support/GameFixture.h"

namespace {

class SceneRouterTest : public game_testing::GameFixture {
  protected:
    // The menu is looked for as the scene's first child, not as the scene itself. A null or
    // childless scene gives false before front() is reached.
    bool isMap(engine::Scene* s) {
        return s && !s->getChildren().empty() &&
               dynamic_cast<MenuScene*>(s->getChildren().front()) != nullptr;
    }
};

TEST_F(SceneRouterTest, CodeZeroIsTheWorldMap) {
    EXPECT_EQ(SceneRouter::getFactory(0), &MenuScene::createScene);
    loadGroup(0);
    EXPECT_TRUE(isMap(SceneRouter::createScene(0)));
}

TEST_F(SceneRouterTest, StagesNotWrittenYetAreLoggedAndLeadToTheWorldMap) {
    loadGroup(0);
    // Codes that have a scene are skipped, so the test needs no edit when a stage is added to the
    // table.
    for (int code = 1; code <= 10; ++code) {
        if (SceneRouter::hasScene(code)) continue;  // this stage has its scene
        EXPECT_TRUE(isMap(SceneRouter::createScene(code))) << code;
        EXPECT_TRUE(engine::Log::contains("No scene for routing code " + std::to_string(code) +
                                          " yet; opening the world map"));
    }
}

// -1 and 11 lie just outside the codes 0 to 10. Setting a factory for 11 must return null and
// store nothing, which the last check confirms.
TEST_F(SceneRouterTest, CodesOutsideTheTableHaveNoFactory) {
    EXPECT_FALSE(SceneRouter::hasScene(-1));
    EXPECT_FALSE(SceneRouter::hasScene(11));
    EXPECT_FALSE(SceneRouter::hasScene(100));
    EXPECT_EQ(SceneRouter::setFactory(11, &MenuScene::createScene), nullptr);
    EXPECT_FALSE(SceneRouter::hasScene(11));
}

}  // namespace
