// Every scene the game can route to is entered through the loading scene and played for a few
// seconds in strict mode, so any picture, frame, sound or font it names that the content pack
// lacks fails here. Codes whose scene is not written yet are skipped and join as they arrive.
#include <gtest/gtest.h>

#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneRouter.h"
#include "tests/game/support/GameFixture.h"

namespace {

class EveryScene : public game_testing::GameFixture, public ::testing::WithParamInterface<int> {
  protected:
    bool loadingSceneRuns() {
        engine::Scene* s = driver().director().getRunningScene();
        return s && !s->getChildren().empty() &&
               dynamic_cast<LoadScene*>(s->getChildren().front()) != nullptr;
    }
    // From the loading scene to the scene it opens, ending any video on the way.
    bool passLoadingScene() {
        size_t videosEnded = 0;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            if (!loadingSceneRuns()) return true;
            if (host().videoRequests().size() > videosEnded) {
                ++videosEnded;
                endVideo();
                continue;
            }
            waitForPendingLoads();
            driver().step();
        }
        return !loadingSceneRuns();
    }
};

TEST_P(EveryScene, EntersPlaysAndLeavesWithoutAContentError) {
    const int code = GetParam();
    if (!SceneRouter::hasScene(code))
        GTEST_SKIP() << "no scene for routing code " << code << " yet";
    loadGroup(0);
    nPrevStage = 100;
    nNextStage = code;
    nStageNum = code == 0 ? 1 : (code - 1) % 5 + 1;
    bDragonStage = code > 5;
    runScene(LoadScene::createScene());
    ASSERT_TRUE(passLoadingScene()) << "code " << code;
    driver().advance(5);

    // And back to the map, releasing the stage's group. A stage that is left stops its frame
    // loop before the loading scene releases its pictures, as the stages' exits do.
    driver().director().getRunningScene()->cleanup();
    nPrevStage = code == 0 ? 100 : code;
    nNextStage = 0;
    driver().director().replaceScene(LoadScene::createScene());
    driver().step();
    ASSERT_TRUE(passLoadingScene()) << "back from code " << code;
    driver().advance(1);
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryScene, ::testing::Range(0, SceneRouter::kCodeCount),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Code" + std::to_string(param.param);
                         });

}  // namespace
