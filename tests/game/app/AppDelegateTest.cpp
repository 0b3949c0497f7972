// The launch sequence, the scale factors and the background/foreground pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"
#include "game/actors/Counter.h"
#include "game/app/AppDelegate.h"
#include "game/app/Globals.h"
#include "game/app/NativeEntry.h"
#include "game/flow/LoadScene.h"
#include "game/flow/StageExits.h"
#include "game/menu/MenuScene.h"
#include "tests/game/support/GameFixture.h"

namespace {

// Checks the application object by launching it, or sending it to the background and back, against
// a headless view, a recording audio engine and a host whose video requests are logged. The
// outcome is read from the director, those records, the stored settings and the game's global
// variables. A launch leaves the director paused on a loading scene while the first video runs, so
// tests that go further wait for the pending loads, end the video and advance the driver.
// Parameterised suites vary the window, the stored level and the sound switch. The globals outlive
// a launch, which the last test uses by dirtying them before launching again.
engine::Application& app() {
    tovan_native_init();
    return *engine::Application::getInstance();
}

class AppDelegateTest : public game_testing::GameFixture {
  protected:
    void TearDown() override {
        // The factories set by the tests are lambdas that capture locals by reference, so the
        // director must drop them once the test body has returned; a later call would touch dead
        // variables.
        driver().director().setViewFactory(nullptr);
        GameFixture::TearDown();
    }
    // Returns the store's raw text from disk, so a test can notice a rewrite that leaves the
    // values equal. A file that can't be opened gives an empty string.
    std::string storeFile() const {
        std::ifstream in(engine::KeyValueStore::instance().filePath());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(AppDelegateTest, NativeInitMakesTheOneApplicationObject) {
    tovan_native_init();
    engine::Application* first = engine::Application::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<AppDelegate*>(first), nullptr);
    // A second call must hand back the same pointer, which is what lets app() run the native init
    // every time it is used.
    tovan_native_init();
    EXPECT_EQ(engine::Application::getInstance(), first);
    EXPECT_TRUE(engine::Log::contains("main: tovan_native_init"));
}

TEST_F(AppDelegateTest, AsksForEightBitColourChannelsDepth24AndStencil8) {
    // Every attribute starts at 1, so the values read below can only come from this call and not
    // from an earlier launch in the same process.
    engine::View::setRequestedContextAttributes({1, 1, 1, 1, 1, 1});
    app().initGLContextAttrs();
    const engine::ContextAttributes& a = engine::View::requestedContextAttributes();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
}

TEST_F(AppDelegateTest, MakesTheViewMyGameWhenThereIsNone) {
    std::string asked;
    // With no view installed, launch has to go through the factory, which records the title it was
    // asked for.
    driver().director().setView(nullptr);
    driver().director().setViewFactory([&](const std::string& title) -> engine::View* {
        asked = title;
        return engine::HeadlessView::create(title, {1280, 720});
    });
    ASSERT_TRUE(app().launch());
    EXPECT_EQ(asked, "My Game");
    ASSERT_NE(driver().director().getView(), nullptr);
    EXPECT_EQ(driver().director().getView()->getTitle(), "My Game");
    // A 1280x720 window gives 720 / 768 = 0.9375, so the scale was computed from the view the
    // factory has just made.
    EXPECT_FLOAT_EQ(fScaleY, 0.9375f);
}

TEST_F(AppDelegateTest, KeepsAViewTheHostAlreadyInstalled) {
    engine::View* view = driver().director().getView();
    bool asked = false;
    driver().director().setViewFactory([&](const std::string&) -> engine::View* {
        asked = true;
        // Returning null is harmless here because the factory must not be called at all; the flag
        // would show it if it were.
        return nullptr;
    });
    ASSERT_TRUE(app().launch());
    EXPECT_FALSE(asked);
    EXPECT_EQ(driver().director().getView(), view);
}

TEST_F(AppDelegateTest, LaunchSetsFramesVideoCodesAndRunsTheLoadingScene) {
    // Both settings start at values launch must change; otherwise the checks below could pass
    // without launch touching them.
    driver().director().setDisplayStats(true);
    driver().director().setAnimationInterval(0.5);
    ASSERT_TRUE(app().launch());
    EXPECT_FALSE(driver().director().isDisplayStats());
    EXPECT_DOUBLE_EQ(driver().director().getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(host().videoRequests(), std::vector<int>{1});
    // The requested video holds the game: frames and music stay paused until endVideo() below,
    // which brings one resumeMusic.
    EXPECT_TRUE(driver().director().isPaused());
    EXPECT_EQ(audio().countCalls("pauseMusic"), 1);
    EXPECT_EQ(nPrevStage, 100);
    EXPECT_EQ(nNextStage, 0);
    engine::Scene* scene = driver().director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<LoadScene*>(scene->getChildren().front()), nullptr);
    ASSERT_TRUE(waitForPendingLoads());
    endVideo();
    EXPECT_FALSE(driver().director().isPaused());
    EXPECT_EQ(audio().countCalls("resumeMusic"), 1);
}

TEST_F(AppDelegateTest, SeedsTheGeneratorWithTheClockSeconds) {
    driver().clock().set(1712345678, 250000);
    ASSERT_TRUE(app().launch());
    // These two draws must match the first two after a fresh srand48 with the clock's seconds.
    // That also means launch may draw nothing from the generator after seeding it, and that the
    // 250000 passed beside the seconds plays no part in the seed.
    const long first = lrand48();
    const long second = lrand48();
    srand48(1712345678);
    EXPECT_EQ(first, lrand48());
    EXPECT_EQ(second, lrand48());
}

// One window and the four factors expected from it; the name becomes the test's suffix, so it must
// be unique and alphanumeric.
struct ScaleCase {
    const char* name;
    engine::Size window;
    float pixelScale;
    float scaleX, scaleY, scaleN, retina;
};

class AppDelegateScaleTest : public AppDelegateTest,
                             public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(AppDelegateScaleTest, ScaleFactorsFollowTheWindow) {
    const ScaleCase& c = GetParam();
    // The window has to be in place before launch, because the factors are read right after it.
    restartDriver(c.window, c.pixelScale);
    ASSERT_TRUE(app().launch());
    EXPECT_EQ(winSize.width, c.window.width);
    EXPECT_EQ(winSize.height, c.window.height);
    EXPECT_NEAR(fScaleX, c.scaleX, 1e-4);
    EXPECT_NEAR(fScaleY, c.scaleY, 1e-4);
    EXPECT_FLOAT_EQ(fScaleN, c.scaleN);
    EXPECT_FLOAT_EQ(fScaleRetina, c.retina);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AppDelegateScaleTest,
    ::testing::Values(
        ScaleCase{"Design1363x768", {1363, 768}, 1, 1, 1, 1, 1},
        ScaleCase{"Hd1280x720", {1280, 720}, 1, 1280.0f / 1363, 0.9375f, 0.9375f, 1},
        // Wider than 1363:768: the height decides.
        ScaleCase{
            "Wide2400x1080", {2400, 1080}, 1, 2400.0f / 1363, 1080.0f / 768, 1080.0f / 768, 1},
        // Narrower: the width decides.
        ScaleCase{"Narrow1024x768", {1024, 768}, 1, 1024.0f / 1363, 1, 1024.0f / 1363, 1},
        ScaleCase{"Retina1280x720x2", {1280, 720}, 2, 1280.0f / 1363, 0.9375f, 0.9375f, 2}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// value is written to the store only when stored is true; stage is the number expected after
// launch.
struct LevelCase {
    const char* name;
    bool stored;
    int value;
    int stage;
};

class AppDelegateLevelTest : public AppDelegateTest,
                             public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AppDelegateLevelTest, StageNumComesFromTheStoredCurLevel) {
    const LevelCase& c = GetParam();
    if (c.stored) store().setInteger("curLevel", c.value);
    // Taken after the level is stored and before launch, so the comparison below catches any write
    // launch makes to the file, such as putting a corrected level back.
    const std::string before = c.stored ? storeFile() : "";
    ASSERT_TRUE(app().launch());
    EXPECT_EQ(nStageNum, c.stage);
    if (c.stored) {
        EXPECT_EQ(store().getInteger("curLevel", -1), c.value) << "the player's file was changed";
        EXPECT_EQ(storeFile(), before);
    }
    // An absent level also ends as stage 1, but without the log message; only a stored value
    // outside the range is reported.
    const bool bad = c.stored && (c.value < 1 || c.value > 6);
    EXPECT_EQ(engine::Log::contains("is outside 1..6"), bad);
}

// One and SeaBossBeaten are the ends of the accepted range, Zero and Seven the first values beyond
// them. Each value outside falls back to stage 1 instead of being clamped, so 7 gives 1 and not 6.
INSTANTIATE_TEST_SUITE_P(
    Stored, AppDelegateLevelTest,
    ::testing::Values(LevelCase{"Absent", false, 0, 1}, LevelCase{"One", true, 1, 1},
                      LevelCase{"Three", true, 3, 3}, LevelCase{"SeaBossBeaten", true, 6, 6},
                      LevelCase{"Zero", true, 0, 1}, LevelCase{"Seven", true, 7, 1},
                      LevelCase{"Negative", true, -4, 1}, LevelCase{"Huge", true, 2147483647, 1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct SoundCase {
    const char* name;
    bool sound;
};

class AppDelegateBackgroundTest : public AppDelegateTest,
                                  public ::testing::WithParamInterface<SoundCase> {};

// Also with the sound switched off: the channels are suspended and resumed, silent as they are.
TEST_P(AppDelegateBackgroundTest, BackgroundStopsFramesThenSuspendsTheSoundForegroundTheReverse) {
    bSoundStatus = GetParam().sound;
    audio().playMusic("snd/Rvx_menu_looped.mp3");
    // Drops the playMusic call, so that the suspend is the first recorded call and the resume the
    // second.
    audio().clearCalls();
    app().applicationDidEnterBackground();
    EXPECT_FALSE(driver().director().isAnimating());
    ASSERT_EQ(audio().calls().size(), 1u);
    EXPECT_EQ(audio().calls()[0].name, "suspend");
    EXPECT_FALSE(audio().isMusicPlaying());
    app().applicationWillEnterForeground();
    EXPECT_TRUE(driver().director().isAnimating());
    ASSERT_EQ(audio().calls().size(), 2u);
    EXPECT_EQ(audio().calls()[1].name, "resumeSuspended");
    EXPECT_TRUE(audio().isMusicPlaying());
}

INSTANTIATE_TEST_SUITE_P(Sound, AppDelegateBackgroundTest,
                         ::testing::Values(SoundCase{"On", true}, SoundCase{"Off", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

namespace {

class AppDelegateStartTest : public AppDelegateTest {};

TEST_F(AppDelegateStartTest, LaunchOpensTheWorldMapAfterTheIntroVideo) {
    ASSERT_TRUE(app().launch());
    ASSERT_TRUE(waitForPendingLoads());
    // The loads are finished by now, so only the running video can be keeping the loading scene
    // up.
    driver().advance(1.0);
    engine::Scene* scene = driver().director().getRunningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<LoadScene*>(scene->getChildren().front()), nullptr)
        << "left the loading scene during the intro video";
    endVideo();
    driver().advance(0.2);
    scene = driver().director().getRunningScene();
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<MenuScene*>(scene->getChildren().front()), nullptr);
}

TEST_F(AppDelegateStartTest, WithoutAVideoPlayerLaunchGoesStraightOnToTheWorldMap) {
    // Without this host function no video end will ever arrive, so launch must not leave the
    // director paused waiting for one.
    installHostWithout({"playVideo"});
    ASSERT_TRUE(app().launch());
    EXPECT_FALSE(driver().director().isPaused());
    ASSERT_TRUE(waitForPendingLoads());
    driver().advance(0.2);
    engine::Scene* scene = driver().director().getRunningScene();
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<MenuScene*>(scene->getChildren().front()), nullptr)
        << "still waiting for a video that no one plays";
    EXPECT_TRUE(audio().isMusicPlaying());
}

// A host that keeps the library loaded, or two host runs in one process: the second launch
// starts from the start values, whatever the first run left behind.
TEST_F(AppDelegateStartTest, ASecondLaunchStartsFromTheStartValuesOfEveryGlobal) {
    ASSERT_TRUE(app().launch());
    ASSERT_TRUE(waitForPendingLoads());
    endVideo();
    // The first run wins the cloud stage (on its way to the boss), with the sound off.
    bSoundStatus = false;
    // These values all differ from the start values checked after the second launch, so a global
    // that launch forgets to reset shows up.
    bShowLevelAnim = false;
    nIconNum = 3;
    Counter::nScore = 21;
    StageExits::leaveForBoss(3);
    ASSERT_TRUE(bDragonStage);
    ASSERT_TRUE(waitForPendingLoads());

    restartDriver({1363, 768});
    ASSERT_TRUE(app().launch());
    EXPECT_EQ(nPrevStage, 100);
    EXPECT_EQ(nNextStage, 0);
    EXPECT_EQ(nStageNum, 1);
    EXPECT_EQ(nIconNum, 0);
    EXPECT_TRUE(bSoundStatus);
    EXPECT_FALSE(bDragonStage);
    EXPECT_TRUE(bShowLevelAnim);
    EXPECT_EQ(Counter::nScore, 0);
    // The host's record spans both runs: 1 from the first launch, 6 from leaving for the boss, and
    // 1 again from the second launch.
    EXPECT_EQ(host().videoRequests(), (std::vector<int>{1, 6, 1}));
    ASSERT_TRUE(waitForPendingLoads());
    endVideo();

    // The ice stage chosen on the map has the runner stages' counter, not a boss's.
    nNextStage = nStageNum = 2;
    loadGroup(0);
    loadGroup(2);
    engine::RefPtr<Counter> counter = Counter::create();
    EXPECT_EQ(counter->pIcon->getSpriteFrame(),
              engine::SpriteFrameCache::instance().findSpriteFrame("counter1.png"));
}

}  // namespace
