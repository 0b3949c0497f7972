// Videos through the Java host: the request reaches the Java activity, and the end reported by
// the Java video player's own thread through the exported native method resumes the game on
// its game-loop thread (run under ThreadSanitizer: the CI's TSan run selects the suites named
// with "Thread").
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Application.h"
#include "game/app/NativeEntry.h"
#include "game/host/WrapperClass.h"
#include "game/menu/MenuScene.h"
#include "tests/jni/JavaVmFixture.h"

namespace {

class JniVideoThreadTest : public jni_testing::JavaVmFixture {
  protected:
    bool paused() { return driver().director().isPaused(); }
};

TEST_F(JniVideoThreadTest, TheEndReportedFromTheJavaPlayersThreadResumesTheGame) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    int ticks = 0;
    scene->schedule([&ticks](float) { ++ticks; }, "tick");
    runScene(scene.get());
    audio().playMusic("snd/Rvx_menu_looped.mp3");
    const int before = ticks;

    WrapperClass::getShared()->playVideoForAndroid(2);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(audio().isMusicPaused());
    ASSERT_TRUE(stepUntil([this] { return !paused(); })) << "the end of video 2 never came";
    EXPECT_TRUE(audio().isMusicPlaying());
    driver().step();
    EXPECT_GT(ticks, before);
    EXPECT_EQ(takeJavaLog(),
              (std::vector<std::string>{"GameActivity.playVideo(2)",
                                        "VideoPlayer: video 2 over on tovan-video-player"}));
}

TEST_F(JniVideoThreadTest, TheGameReachesTheWorldMapThroughVideoOne) {
    tovan_native_init();
    ASSERT_TRUE(engine::Application::getInstance()->launch());
    EXPECT_TRUE(paused());
    ASSERT_TRUE(stepUntil([this] {
        engine::Scene* running = driver().director().getRunningScene();
        return running && !running->getChildren().empty() &&
               dynamic_cast<MenuScene*>(running->getChildren().front()) != nullptr;
    })) << "no world map";
    EXPECT_FALSE(paused());
    EXPECT_EQ(takeJavaLog(),
              (std::vector<std::string>{"GameActivity.playVideo(1)",
                                        "VideoPlayer: video 1 over on tovan-video-player"}));
}

}  // namespace
