// The kill counter: the target by the stage being opened, the icon by boss look and world, its
// place, the label at the start of every stage, changes, the flash and the floor at 0.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "game/actors/Counter.h"
#include "game/app/Globals.h"
#include "game/flow/RoutingCode.h"
#include "tests/game/actors/HeroFixture.h"

namespace {

using hero_test::kFrame;

// Builds a counter without a stage around it, so the tests can choose stage code, world and boss
// flag freely and read the counter's label, icon and backing directly.
class CounterTest : public hero_test::HeroFixture {
  protected:
    // A counter on its own, for the stage code and world given.
    Counter* makeCounter(int nStage, int nWorld, bool bBoss) {
        // Counter::create() takes no arguments: these globals are how the case reaches it, so they
        // must be set before the call.
        nNextStage = nStage;
        nStageNum = nWorld;
        bDragonStage = bBoss;
        // A fixed window and scales of 1 make the expected positions plain numbers, such as 0.93 *
        // 1363 for the icon's x.
        winSize = {1363, 768};
        fScaleX = fScaleY = fScaleN = 1;
        // The sprite groups are loaded before the counter is made, so its icon frames can be
        // found. A boss counter also needs the group of its world's boss.
        loadGroup(0);
        if (bBoss) loadGroup(routing::bossCode(nWorld));
        engine::Scene* scene = engine::Scene::create();
        Counter* counter = Counter::create();
        scene->addChild(counter, 100);
        // The counter lives in the running scene. Another makeCounter() or runScene() replaces
        // that scene, so use the returned pointer only until then.
        runScene(scene);
        return counter;
    }

    // Looks the name up in the shared frame cache and compares the result with the frame the icon
    // holds now, so it tells the two flash frames apart without drawing.
    static bool iconShows(const Counter* counter, const std::string& frame) {
        return counter->pIcon->getSpriteFrame() ==
               engine::SpriteFrameCache::instance().findSpriteFrame(frame);
    }
};

TEST_F(CounterTest, EachStageStartsAtNoKillsOfItsTargetWithItsIcon) {
    struct Case {
        int nStage, nWorld;
        bool bBoss;
        const char* pLabel;
        const char* pIcon;
        float fScale;
    };
    // Stage codes 1 to 5 are the runner stages, whose target grows by 5 from 10 to 30. Codes 6 to
    // 10 are the boss stages of worlds 1 to 5: code 8 goes with world 3, and the target is 10 in
    // each.
    const Case kCases[] = {
        {1, 1, false, "0 / 10", "counter1.png", 1},
        {2, 2, false, "0 / 15", "counter1.png", 1},
        {3, 3, false, "0 / 20", "counter1.png", 1},
        {4, 4, false, "0 / 25", "counter1.png", 1},
        {5, 5, false, "0 / 30", "counter1.png", 1},
        {6, 1, true, "0 / 10", "forest-count1.png", 0.9f},
        {7, 2, true, "0 / 10", "ice-count1.png", 0.9f},
        {8, 3, true, "0 / 10", "cloud-count1.png", 0.9f},
        {9, 4, true, "0 / 10", "darksun-count1.png", 0.9f},
        {10, 5, true, "0 / 10", "counter-water-dragon1.png", 0.9f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nStage);
        // The score is static and survives from counter to counter. Starting from 7 shows that
        // making a counter is what sets it to 0.
        Counter::nScore = 7;  // the last stage's kills
        Counter* counter = makeCounter(c.nStage, c.nWorld, c.bBoss);
        EXPECT_EQ(Counter::nScore, 0);
        EXPECT_EQ(counter->pLabel->getString(), c.pLabel);
        EXPECT_TRUE(iconShows(counter, c.pIcon));
        EXPECT_FLOAT_EQ(counter->pIcon->getScale(), c.fScale * fScaleY);
        EXPECT_TRUE(counter->pLabel->hasFont());
    }
}

TEST_F(CounterTest, TheLabelStandsLeftOfTheIconInTheTopRightCorner) {
    Counter* counter = makeCounter(1, 1, false);
    const engine::Sprite* icon = counter->pIcon;
    const engine::Label* label = counter->pLabel;
    EXPECT_EQ(icon->getParent(), counter);
    EXPECT_EQ(icon->getPosition(), engine::Vec2(0.93f * 1363, 0.92f * 768));
    EXPECT_EQ(label->getParent(), counter);
    EXPECT_FLOAT_EQ(label->getScale(), fScaleY);
    // The label's centre is a whole icon width plus half its own width left of the icon's centre,
    // which leaves a gap of half an icon. With an icon 60 wide, the label ends 60 left of the
    // icon's centre and the icon begins 30 left of it.
    EXPECT_FLOAT_EQ(label->getPositionX(), icon->getPositionX() -
                                               icon->getBoundingBox().size.width -
                                               label->getBoundingBox().size.width / 2);
    EXPECT_FLOAT_EQ(label->getPositionY(), 0.92f * 768);
    // Left of the icon and on the screen.
    EXPECT_LT(label->getBoundingBox().maxX(), icon->getBoundingBox().minX());
    EXPECT_GT(label->getBoundingBox().minX(), 0.5f * 1363);
}

TEST_F(CounterTest, ABackingUnderTheLabelAndTheIconHoldsBothWithRoomForTheLongestCount) {
    // One runner stage and one boss stage, since their icons differ in picture and scale.
    for (int nStage : {1, 6}) {
        SCOPED_TRACE(nStage);
        Counter* counter = makeCounter(nStage, 1, nStage > 5);
        const engine::Sprite* backing = counter->pBacking;
        ASSERT_NE(backing, nullptr);
        EXPECT_EQ(backing->getParent(), counter);
        EXPECT_FALSE(backing->isShowingMissingBox());
        // A lower z order draws the backing first, beneath both the icon and the label.
        EXPECT_LT(backing->getLocalZOrder(), counter->pIcon->getLocalZOrder());
        EXPECT_LT(backing->getLocalZOrder(), counter->pLabel->getLocalZOrder());
        const engine::Rect box = backing->getBoundingBox();
        // Wide enough for the most kills the target allows, which is the widest label.
        const engine::Rect label = counter->pLabel->getBoundingBox();
        counter->pLabel->setString("88 / 88");
        const float widest = counter->pLabel->getBoundingBox().size.width;
        // Measures as if the longest text ended where the short one does, growing to the left away
        // from the icon. That is why the label's box is taken before its text is changed.
        EXPECT_LT(box.minX(), label.maxX() - widest);
        for (const engine::Rect& inside : {label, counter->pIcon->getBoundingBox()}) {
            EXPECT_LE(box.minX(), inside.minX());
            EXPECT_GE(box.maxX(), inside.maxX());
            EXPECT_LE(box.minY(), inside.minY());
            EXPECT_GE(box.maxY(), inside.maxY());
        }
    }
}

TEST_F(CounterTest, AtNoKillsADecreaseChangesNothingAndDoesNotFlash) {
    Counter* counter = makeCounter(5, 5, false);
    // Taken after creation, so the comparison below sees only renders that decreaseScore() causes.
    const int nRenders = counter->pLabel->getRenderCount();
    counter->decreaseScore();
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(counter->pLabel->getString(), "0 / 30");
    EXPECT_EQ(counter->pLabel->getRenderCount(), nRenders);
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 0);
}

TEST_F(CounterTest, AChangeShowsTheCountAndFlashesTheIconFor04Seconds) {
    Counter* counter = makeCounter(1, 1, false);
    counter->increaseScore();
    counter->increaseScore();
    EXPECT_EQ(Counter::nScore, 2);
    EXPECT_EQ(counter->pLabel->getString(), "2 / 10");
    counter->decreaseScore();
    EXPECT_EQ(Counter::nScore, 1);
    EXPECT_EQ(counter->pLabel->getString(), "1 / 10");
    // Three changes in a row leave one action: a new flash replaces the running one instead of
    // piling up.
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 1);
    // Steps are 1/60 s. The first flash frame looks like the icon at rest, so the picture changes
    // only after 0.2 s: 6 steps are 0.1 s, 14 are about 0.23 s and 26 are about 0.43 s, past the
    // end.
    driver().steps(6);  // 0.1 s
    EXPECT_TRUE(iconShows(counter, "counter1.png"));
    driver().steps(8);  // past 0.2 s: the second flash frame
    EXPECT_TRUE(iconShows(counter, "counter2.png"));
    driver().steps(12);  // past 0.4 s: back at rest
    EXPECT_TRUE(iconShows(counter, "counter1.png"));
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 0);
}

TEST_F(CounterTest, RapidChangesRestartTheFlashEachTime) {
    Counter* counter = makeCounter(3, 3, false);
    counter->increaseScore();
    driver().steps(15);  // 0.25 s: on the second flash frame
    ASSERT_TRUE(iconShows(counter, "counter2.png"));
    counter->increaseScore();
    // At rest at once, one flash running, which starts over.
    EXPECT_TRUE(iconShows(counter, "counter1.png"));
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 1);
    // The first flash alone would have ended at 0.4 s and left counter1.png on show. Seeing
    // counter2.png at 0.55 s proves that the second change started the time again.
    driver().steps(18);  // 0.55 s after the first change, 0.3 s after the second
    EXPECT_TRUE(iconShows(counter, "counter2.png"));
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 1);
    // Each pass goes up to 3 and back down to 2, with one step between changes, so no flash gets
    // to finish before the next replaces it.
    for (int i = 0; i < 5; ++i) {
        counter->increaseScore();
        driver().step();
        counter->decreaseScore();
        driver().step();
    }
    EXPECT_EQ(Counter::nScore, 2);
    EXPECT_EQ(counter->pLabel->getString(), "2 / 20");
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 1);
    // Goes a little past the 0.4 s of the last flash, so its end is surely reached.
    driver().advance(0.4 + kFrame);
    EXPECT_TRUE(iconShows(counter, "counter1.png"));
    EXPECT_EQ(counter->pIcon->getNumberOfRunningActions(), 0);
}

TEST_F(CounterTest, ABossCounterFlashesWithItsWorldsFrames) {
    Counter* counter = makeCounter(10, 5, true);
    counter->increaseScore();
    // 15 steps are 0.25 s, in the second half of the flash. The 0.3 s that follow bring it to 0.55
    // s, when the icon must be back on its own first frame and not on the runner stages' one.
    driver().steps(15);
    EXPECT_TRUE(iconShows(counter, "counter-water-dragon2.png"));
    driver().advance(0.3);
    EXPECT_TRUE(iconShows(counter, "counter-water-dragon1.png"));
}

TEST_F(CounterTest, TheScoreOutlivesItsCounterUntilTheNextOneOrAReset) {
    Counter* counter = makeCounter(1, 1, false);
    counter->increaseScore();
    counter->increaseScore();
    // Replaces the scene that held the counter, so `counter` is not used from here on. The score
    // stays at 2 because it belongs to the class, and resetScore() works without a counter.
    runScene(engine::Scene::create());
    EXPECT_EQ(Counter::nScore, 2);
    Counter::resetScore();
    EXPECT_EQ(Counter::nScore, 0);
}

// Every runner stage builds its counter over everything but the helper and the pause overlay.
class StageCounterTest : public hero_test::HeroFixture,
                         public ::testing::WithParamInterface<int> {};

TEST_P(StageCounterTest, TheStageOpensWithItsCounterAtNoKillsOfItsTarget) {
    // Indexed by the stage number, which starts at 1, so the leading 0 only fills the unused
    // place. Stage 3 gives 20. Keep these in step with the runner rows of the table above.
    const int kTargets[] = {0, 10, 15, 20, 25, 30};
    // A leftover score, to show that opening a stage clears it.
    Counter::nScore = 4;
    stage = openStage(GetParam());
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->pCounter, nullptr);
    EXPECT_EQ(stage->pCounter->getParent(), stage);
    EXPECT_EQ(stage->pCounter->getLocalZOrder(), 100);
    EXPECT_EQ(Counter::nScore, 0);
    EXPECT_EQ(stage->pCounter->pLabel->getString(), "0 / " + std::to_string(kTargets[GetParam()]));
}

// Range() leaves out its upper end, so this runs stages 1 to 5 and no boss stage.
INSTANTIATE_TEST_SUITE_P(Worlds, StageCounterTest, ::testing::Range(1, 6), runner_test::worldName);

}  // namespace
