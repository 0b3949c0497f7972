// The director: scene changes, fades, the game-loop pause and the task queue.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Layer.h"
#include "tests/engine/TestNodes.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::CountedNode;
using testing_support::TestDriver;

// Drives the director by hand through a TestDriver and checks which requests act at once and which
// wait for a frame. Apart from the check of sizes, each test runs a scene, asks for a change (a
// replace, a fade, a pause, a queued task), then steps frames, redraws or sends a touch, and reads
// the result from the running scene, counters or pixels. The tests share no state, since each
// builds its own driver. A default step is 1/60 s, and the expected counts and positions are
// worked out from that.
TEST(DirectorScenes, ReplaceTakesEffectAfterTheFrameUpdates) {
    TestDriver driver;
    RefPtr<Scene> first = Scene::create();  // kept past the replace, to look at it
    Scene* second = Scene::create();
    driver.director().runWithScene(first.get());
    int ticksAfterReplace = 0;
    bool replaced = false;
    first->schedule(
        [&](float) {
            if (replaced) ++ticksAfterReplace;
        },
        "t");
    // The delay of 0.01 s is shorter than one frame of 1/60 s, so the single step below is enough
    // to fire the swap.
    first->scheduleOnce(
        [&](float) {
            driver.director().replaceScene(second);
            replaced = true;
        },
        0.01f, "swap");
    driver.step();
    EXPECT_EQ(driver.director().getRunningScene(), second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    driver.steps(5);
    EXPECT_LE(ticksAfterReplace, 1);  // only within the frame of the replace, never after
}

TEST(DirectorScenes, FadeSwitchesScenesHalfWay) {
    TestDriver driver;
    Scene* first = Scene::create();
    Scene* second = Scene::create();
    driver.director().runWithScene(first);
    // A fade of 0.7 s is 42 frames, so half way falls on frame 21: after 20 frames the first scene
    // still runs, after 21 the second does, and 21 more end the fade.
    driver.director().replaceScene(second, 0.7, {255, 255, 255});
    EXPECT_TRUE(driver.director().isInTransition());
    driver.steps(20);  // 0.333 s
    EXPECT_EQ(driver.director().getRunningScene(), first);
    driver.steps(1);  // 0.35 s
    EXPECT_EQ(driver.director().getRunningScene(), second);
    EXPECT_TRUE(driver.director().isInTransition());
    driver.steps(21);
    EXPECT_FALSE(driver.director().isInTransition());
}

TEST(DirectorScenes, TouchesAreIgnoredDuringAFade) {
    TestDriver driver;
    struct Counter : Layer {
        int began = 0;
        void onTouchesBegan(const std::vector<Touch*>&) override { ++began; }
    };
    Scene* first = Scene::create();
    Counter* layer = makeAutoreleased<Counter>();
    layer->setTouchEnabled(true);
    first->addChild(layer);
    driver.director().runWithScene(first);
    // No frame runs between this call and the touch, so the fade is at its very start and the
    // touch-enabled layer still belongs to the running scene.
    driver.director().replaceScene(Scene::create(), 1, {0, 0, 0});
    driver.touchBegin(1, {1, 1});
    EXPECT_EQ(layer->began, 0);
}

TEST(DirectorPause, StopsActionsAndSchedulesButNotTasks) {
    TestDriver driver;
    Scene* scene = Scene::create();
    driver.director().runWithScene(scene);
    int ticks = 0, tasks = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    scene->runAction(MoveBy::create(1, {60, 0}));
    driver.director().pause();
    driver.director().runOnGameThread([&] { ++tasks; });
    driver.steps(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(scene->getPositionX(), 0);
    // The resume goes through the queue, which is still served while paused. Ten ticks in the next
    // ten frames mean that the task runs before the schedules of its own frame.
    driver.director().runOnGameThread([&] { driver.director().resume(); });
    driver.steps(10);
    EXPECT_EQ(ticks, 10);
    // The move covers 60 units in 1 s, one unit a frame, so ten frames after the pause give 10.
    EXPECT_NEAR(scene->getPositionX(), 10, 1e-3);
}

TEST(DirectorRedraw, DrawsTheSceneAsItStandsAndRunsNothing) {
    TestDriver driver({40, 30});
    std::unique_ptr<OffscreenRenderer> screen = OffscreenRenderer::create({40, 30});
    driver.view()->setRenderer(screen.get());
    Scene* scene = Scene::create();
    LayerColor* colour = LayerColor::create({200, 10, 10, 255});
    scene->addChild(colour);
    driver.director().runWithScene(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    colour->runAction(MoveBy::create(1, {60, 0}));
    // Left pending on purpose: a redraw that ran any part of a frame would carry out this replace,
    // tick the counter or move the layer.
    driver.director().replaceScene(Scene::create());
    const uint64_t frames = driver.director().getTotalFrames();

    driver.director().redraw();
    EXPECT_EQ(screen->pixelAt(5, 5), (Color4B{200, 10, 10, 255}));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(colour->getPositionX(), 0);
    EXPECT_EQ(driver.director().getRunningScene(), scene);  // the replace waits for a frame
    EXPECT_EQ(driver.director().getTotalFrames(), frames);
    // The view was given a raw pointer, and the renderer, declared after the driver, is destroyed
    // before it. Detaching here keeps the view from holding a dead renderer.
    driver.view()->setRenderer(nullptr);
}

TEST(DirectorThreads, TasksFromOtherThreadsRunOnTheGameThreadInOrder) {
    TestDriver driver;
    driver.director().runWithScene(Scene::create());
    const std::thread::id gameThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kPerThread = 500;
    // Needs no lock as long as the tasks run on the game thread, which is this one; the workers
    // only queue them.
    std::vector<int> seen[kThreads];
    std::atomic<int> offThread{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kPerThread; ++i) {
                // w and i are copied because the task may run after the loop has moved on or the
                // worker has ended.
                Director::instance().runOnGameThread([&, w, i] {
                    if (std::this_thread::get_id() != gameThread) ++offThread;
                    seen[w].push_back(i);
                });
            }
        });
    }
    // Frames run while the workers are still queueing.
    for (int f = 0; f < 50; ++f)
        driver.step();
    for (auto& t : workers)
        t.join();
    // Whatever was queued after the last of the 50 frames is still waiting, and one frame has to
    // drain all of it.
    driver.step();
    EXPECT_EQ(offThread.load(), 0);
    for (int w = 0; w < kThreads; ++w) {
        // Stops the test on a wrong count, so the loop below cannot index past the end.
        ASSERT_EQ(seen[w].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(seen[w][i], i);
    }
}

TEST(DirectorWindow, SizesComeFromTheView) {
    TestDriver driver({1280, 720}, 2);
    EXPECT_EQ(driver.director().getWinSize(), (Size{1280, 720}));
    // The driver's second argument multiplies the size into pixels, 1280 x 2 = 2560, while scenes
    // and layers take the unscaled size.
    EXPECT_EQ(driver.director().getWinSizeInPixels(), (Size{2560, 1440}));
    Scene* s = Scene::create();
    EXPECT_EQ(s->getContentSize(), (Size{1280, 720}));
    Layer* l = LayerColor::create({255, 255, 255, 255});
    EXPECT_EQ(l->getContentSize(), (Size{1280, 720}));
    EXPECT_EQ(l->getOpacity(), 255);
}
