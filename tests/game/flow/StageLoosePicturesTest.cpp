// The stages' loose pictures: every stage finds all the pictures it draws as loose files decoded
// by the loading scene (none is decoded on the game thread when it opens or while it plays), and
// leaving the stage releases them with its group while the map's group 0 stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/AssetGroups.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"
#include "tests/game/flow/StageFixture.h"

namespace {

std::vector<std::string> cached() {
    return engine::TextureCache::instance().keys();
}

class StageLoosePicturesTest : public stage_test::StageFixture,
                               public ::testing::WithParamInterface<int> {
  protected:
    bool loading() {
        engine::Scene* scene = runningScene();
        return scene && !scene->getChildren().empty() &&
               dynamic_cast<LoadScene*>(scene->getChildren().front()) != nullptr;
    }
    // The loading scene from `prev` to `next`, until the next scene runs; videos end at once.
    void loadThrough(int prev, int next) {
        nPrevStage = prev;
        nNextStage = next;
        runScene(LoadScene::createScene());
        ASSERT_TRUE(waitForPendingLoads());
        for (int frame = 0; frame < 60 && (loading() || driver().director().isPaused()); ++frame) {
            if (driver().director().isPaused())
                endVideo();
            else
                driver().step();
        }
        ASSERT_FALSE(loading()) << "still loading code " << next;
        if (driver().director().isPaused()) endVideo();  // the forest runner's own video
    }
};

TEST_P(StageLoosePicturesTest, TheStageFindsThemDecodedAndTheyLeaveWithItsGroup) {
    const int code = GetParam();
    setLaunchScales();
    loadGroup(0);
    const std::vector<std::string> mapPictures = cached();
    std::map<std::string, const engine::Texture*> mapTextures;
    for (const std::string& key : mapPictures)
        mapTextures[key] = engine::TextureCache::instance().getTextureForKey(key);

    nStageNum = routing::worldOf(code);
    bDragonStage = routing::isBossCode(code);
    loadThrough(routing::kMapCode, code);
    std::vector<std::string> expected = mapPictures;
    for (const std::string& stem : AssetGroups::stems(code))
        expected.push_back(AssetGroups::picture(stem));
    for (const std::string& picture : AssetGroups::loosePictures(code))
        expected.push_back(picture);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    // A picture the stage decoded itself would be here and not in its group.
    EXPECT_EQ(cached(), expected) << "code " << code << " when it opens";
    driver().advance(2);
    EXPECT_EQ(cached(), expected) << "code " << code << " after 2 s of play";

    // The stage gone first: one of its own frames after the release would name released
    // frames, which the game never runs (it leaves from within its last frame).
    runScene(engine::Scene::create());
    loadThrough(code, routing::kMapCode);
    EXPECT_EQ(cached(), mapPictures);
    for (const auto& [key, texture] : mapTextures)
        EXPECT_EQ(engine::TextureCache::instance().getTextureForKey(key), texture)
            << key << " was released or decoded again";
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageLoosePicturesTest, ::testing::Range(1, 11),
                         [](const auto& testCase) {
                             return "Code" + std::to_string(testCase.param);
                         });

}  // namespace
