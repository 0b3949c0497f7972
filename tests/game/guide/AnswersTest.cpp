// The game's answers: "Clear!" over a won runner stage's walk off, "Boss beaten!" over a beaten
// boss, the counter's colour at its target, a locked world's note on the map and the cloud
// boss's aim line, which follows the bow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Ref.h"
#include "game/actors/Counter.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/guide/Answers.h"
#include "game/guide/Decoration.h"
#include "tests/game/bosses/BossFixture.h"
#include "tests/game/flow/PauseFixture.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

// Looks the banner up by name at each call, so a test reads what the stage shows at that moment.
// The tests below rely on an empty string for a stage that has no banner up yet.
std::string bannerOn(const engine::Node* stage) {
    return Answers::textOf(stage->getChildByName(Answers::kBannerName));
}

// The parameter is the number of the world whose runner stage is played.
class RunnerAnswersTest : public pause_test::PauseFixture,
                          public ::testing::WithParamInterface<int> {};

TEST_P(RunnerAnswersTest, ClearShowsOverTheWalkOffAndTheCounterTurnsGoldAtItsTarget) {
    RunnerScene* stage = playStage(GetParam());
    ASSERT_NE(stage, nullptr);
    // Taken before any scoring, as the reference for the later check, which asks only that the
    // colour changed and not which colour it became.
    const engine::Color3B white = stage->pCounter->pLabel->getColor();
    // One short of the target, so the single increaseScore() below is what wins. The ten frames in
    // between show that a near win raises no banner.
    Counter::nScore = stage->pCounter->nTarget - 1;
    driver().steps(10);
    EXPECT_EQ(bannerOn(stage), "") << "not yet won";

    stage->pCounter->increaseScore();
    driver().step();
    ASSERT_TRUE(stage->bStageCleared);
    EXPECT_EQ(bannerOn(stage), Answers::kStageClear);
    EXPECT_NE(stage->pCounter->pLabel->getColor(), white) << "the target reached";
    // The text is the rules' own: kills past the target still count.
    stage->pCounter->increaseScore();
    // Two increases from target - 1 give target + 1, so a target of 20 would read "21 / 20". The
    // count is not capped at the target.
    EXPECT_EQ(stage->pCounter->pLabel->getString(), std::to_string(stage->pCounter->nTarget + 1) +
                                                        " / " +
                                                        std::to_string(stage->pCounter->nTarget));
    driver().advance(1);
    EXPECT_EQ(bannerOn(stage), Answers::kStageClear) << "it stays for the whole walk";
}

// Range leaves out its end, so this runs worlds 1 to 5.
INSTANTIATE_TEST_SUITE_P(Worlds, RunnerAnswersTest, ::testing::Range(1, 6), runner_test::worldName);

class BossAnswersTest : public boss_test::BossFixture {};

TEST_F(BossAnswersTest, TheTenthHitShowsBossBeatenBeforeTheWayBackToTheMap) {
    boss_test::TestBoss* boss = openTestBoss(BossWorld::get(4));
    ASSERT_NE(boss, nullptr);
    // Stops one hit short of the win. No frame is stepped between the hits and the checks, so the
    // banner has to be put up within scoreHitAt itself.
    for (int i = 0; i < BossWorld::kHitsToWin - 1; ++i)
        boss->scoreHitAt({100, 100});
    EXPECT_EQ(bannerOn(boss), "");
    boss->scoreHitAt({100, 100});
    EXPECT_EQ(bannerOn(boss), Answers::kBossBeaten);
    EXPECT_FALSE(loadingSceneRuns()) << "shown while the boss leaves, before the map";
}

TEST_F(BossAnswersTest, TheCloudBowsAimIsADottedLineThatTurnsWithTheBowAndGoesWhileItReloads) {
    using Cloud = LevelThreeMonsterScene;
    // A fixed seed, set before the boss opens, makes whatever is drawn from the drand48 family
    // repeat from run to run.
    srand48(1234);
    Cloud* boss = openBoss<Cloud>(3);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->pAimLine, nullptr);
    boss->bMonsterIntervalSet = true;
    boss->nMonsterInterval = 100000;

    // The line's heading, from its first dot to its last.
    auto heading = [&] {
        // EXPECT and not ASSERT, because a fatal assertion returns nothing and this lambda has to
        // return an angle.
        const auto& dots = boss->pAimLine->getChildren();
        EXPECT_GE(dots.size(), 5u);
        const engine::Vec2 a = dots.front()->getPosition(), b = dots.back()->getPosition();
        return std::atan2(b.y - a.y, b.x - a.x);
    };
    auto flight = [&] {
        // The expected angle comes from the velocity a web gets at the bow's present rotation.
        // Only its direction is compared, so the web's speed does not matter.
        const engine::Vec2 v = Cloud::webVelocity(boss->pBow->getRotation());
        return std::atan2(v.y, v.x);
    };
    // The angles are in radians, so 0.01 allows a little over half a degree.
    EXPECT_NEAR(heading(), flight(), 0.01);

    const float before = heading();
    const engine::Vec2 from(0.5f * winSize.width, winSize.height - 20);
    driver().touchBegin(7, from);
    driver().step();
    driver().touchMove(7, {from.x, from.y - 100});
    driver().step();
    driver().touchEnd(7, {from.x, from.y - 100});
    driver().step();
    EXPECT_LT(heading(), before) << "dragged down, the bow aims lower";
    EXPECT_NEAR(heading(), flight(), 0.01);

    // Firing empties the line of its dots but leaves the node in place, which is why the children
    // are counted and the pointer stays usable.
    tapOn(boss->pFireItem);
    EXPECT_EQ(boss->pAimLine->getChildrenCount(), 0u) << "no web on the bow";
    driver().advance(0.4);
    EXPECT_GT(boss->pAimLine->getChildrenCount(), 0u) << "the next web is loaded";
}

class MapAnswersTest : public menu_test::MenuFixture {
  protected:
    std::string note() const { return Answers::textOf(map()->getChildByName(Answers::kNoteName)); }
};

TEST_F(MapAnswersTest, ALockedWorldSaysWhichBossOpensItAndAnOpenOneSaysNothing) {
    struct Case {
        int nLevel;  // the stored "curLevel"
        int nTapped;
        const char* pNote;
    };
    // The note names the boss of the world just before the tapped one, not the boss the player has
    // reached: at level 1 a tap on world 5 names the dark sun, world 4. Worlds up to the stored
    // level are open and give no note.
    const Case cases[] = {
        {1, 2, "Beat the forest boss to open the ice world!"},
        {1, 5, "Beat the dark sun boss to open the sea!"},
        {3, 4, "Beat the cloud world boss to open the dark sun!"},
        {3, 2, ""},
        {6, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.nLevel) + ", world " + std::to_string(c.nTapped));
        // An open world leaves the map for its stage: the map is kept to be looked at.
        const engine::RefPtr<MenuScene> keep(openMap(c.nLevel, false, 1));
        tapMap(iconPlace(c.nTapped));
        EXPECT_EQ(note(), c.pNote);
    }
}

TEST_F(MapAnswersTest, TheNoteFadesAwayAndASecondTapShowsItAgain) {
    openMap(1, false, 1);
    tapMap(iconPlace(3));
    // The checks below use the note's node without testing it for null, so the test stops here if
    // the first tap showed nothing.
    ASSERT_NE(note(), "");
    driver().advance(4);
    // The faded note is still a child of the map, only invisible, so it can be found by name here
    // and seen again after the second tap.
    EXPECT_FALSE(map()->getChildByName(Answers::kNoteName)->isVisible());
    tapMap(iconPlace(3));
    EXPECT_TRUE(map()->getChildByName(Answers::kNoteName)->isVisible());
}

}  // namespace
