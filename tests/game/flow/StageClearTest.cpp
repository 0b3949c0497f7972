// The won runner stage in every world: the kill past the target clears it and one short of it
// does not; then nothing scrolls or spawns while the hero is still stepped, touches and the
// pause button are off, and the hero's 3 s walk off leads through the loading scene to the
// world's boss stage.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/actors/Counter.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "game/flow/LoadScene.h"
#include "game/flow/RoutingCode.h"
#include "tests/game/flow/PauseFixture.h"

namespace {

struct ClearCase {
    int nWorld;
    int nKillsToWin;  // the target of the world, plus one
};

const ClearCase kClearCases[] = {{1, 10}, {2, 15}, {3, 20}, {4, 25}, {5, 30}};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << runner_test::kWorldNames[c.nWorld];
}

std::string caseName(const ::testing::TestParamInfo<ClearCase>& row) {
    return runner_test::kWorldNames[row.param.nWorld];
}

// Where everything that scrolls is now.
std::vector<float> scrolledXs(RunnerScene* stage) {
    std::vector<float> xs;
    for (const RunnerScene::PicturePair& pair : stage->vecPairs)
        xs.push_back(pair.pFirst->getPositionX());
    for (const RunnerScene::SceneryList& list : stage->vecSceneryLists)
        for (const auto& sprite : list.vecSprites)
            xs.push_back(sprite->getPositionX());
    for (const RunnerScene::SpriteList* list : {&stage->vecBlocks, &stage->vecHazards})
        for (const auto& sprite : *list)
            xs.push_back(sprite->getPositionX());
    return xs;
}

class StageClearTest : public pause_test::PauseFixture,
                       public ::testing::WithParamInterface<ClearCase> {};

TEST_P(StageClearTest, TheKillPastTheTargetClearsTheStageAndOneShortDoesNot) {
    const ClearCase& c = GetParam();
    RunnerScene* stage = playStage(c.nWorld);
    ASSERT_NE(stage, nullptr);
    Counter::nScore = c.nKillsToWin - 1;
    driver().steps(30);
    EXPECT_FALSE(stage->bStageCleared);
    EXPECT_TRUE(stage->isTouchEnabled());
    EXPECT_TRUE(stage->pPauseItem->isEnabled());
    stage->pCounter->increaseScore();
    driver().step();
    EXPECT_TRUE(stage->bStageCleared);
    EXPECT_FALSE(stage->isTouchEnabled());
    EXPECT_FALSE(stage->pPauseItem->isEnabled());
}

TEST_P(StageClearTest, TheClearStopsTheHelpersGlowDisablesHisButtonAndSmashesTheEnemies) {
    const ClearCase& c = GetParam();
    RunnerScene* stage = playStage(c.nWorld);
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->pGrum, nullptr);
    ASSERT_NE(stage->pEnemyManage, nullptr);
    // Two enemies of the world's own mix; no medallion, whose collection by the smash would
    // charge the helper and light his glow again.
    for (int nAdded = 0; nAdded < 2;) {
        const EnemyType eType = EnemyManage::chooseType(c.nWorld);
        if (eType >= ENEMY_MEDALLION && eType <= ENEMY_MEDALLION3) continue;
        ASSERT_NE(stage->pEnemyManage->addEnemy(eType), nullptr);
        ++nAdded;
    }
    ASSERT_GT(stage->pGrum->pButtonLight->getNumberOfRunningActions(), 0);
    Counter::nScore = c.nKillsToWin;
    driver().step();
    ASSERT_TRUE(stage->bStageCleared);
    EXPECT_EQ(stage->pGrum->pButtonLight->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(stage->pGrum->pButton->isEnabled());
    for (const auto& enemy : stage->pEnemyManage->vecEnemies)
        EXPECT_NE(enemy->nLife, EnemyObject::kAlive);
}

TEST_P(StageClearTest, AfterTheClearNothingScrollsOrSpawnsButTheHeroIsStillStepped) {
    const ClearCase& c = GetParam();
    RunnerScene* stage = playStage(c.nWorld);
    ASSERT_NE(stage, nullptr);
    stage->createNewObs();
    Counter::nScore = c.nKillsToWin;
    driver().step();
    ASSERT_TRUE(stage->bStageCleared);

    // Gaps already run: a stage still scrolling would place a block and a hazard at once.
    stage->bBlockGapSet = stage->bHazardGapSet = true;
    stage->nBlockGap = stage->nHazardGap = 0;
    const std::vector<float> xs = scrolledXs(stage);
    const size_t nFrontChildren = stage->pFrontLayer->getChildrenCount();
    // In the air, the hero falls only while his step runs.
    stage->pTovan->setPositionY(Tovan::initY() + 100 * fScaleY);
    stage->pTovan->fVelocityY = -1;
    driver().steps(5);
    EXPECT_LT(stage->pTovan->getPositionY(), Tovan::initY() + 99 * fScaleY);
    driver().steps(60);
    EXPECT_EQ(scrolledXs(stage), xs);
    EXPECT_LE(stage->pFrontLayer->getChildrenCount(), nFrontChildren);
    EXPECT_EQ(stage->pTovan->getPositionY(), Tovan::initY()) << "landed by his own step";

    // Touches are off: a tap does not punch.
    driver().tap({900, 200});
    EXPECT_EQ(stage->pTovan->nState, Tovan::kRunning);
}

TEST_P(StageClearTest, TheHeroWalksOffIn3SecondsAndTheBossStageIsLoaded) {
    const ClearCase& c = GetParam();
    RunnerScene* stage = playStage(c.nWorld);
    ASSERT_NE(stage, nullptr);
    const float fStartX = stage->pTovan->getPositionX();
    Counter::nScore = c.nKillsToWin;
    bDragonStage = false;
    driver().step();
    ASSERT_TRUE(stage->bStageCleared);
    driver().steps(178);
    EXPECT_EQ(runner_test::stageOf(runningScene()), stage);
    EXPECT_EQ(nNextStage, c.nWorld);
    EXPECT_GT(stage->pTovan->getPositionX(), fStartX + 0.95f * winSize.width);
    audio().clearCalls();
    driver().steps(3);
    EXPECT_FLOAT_EQ(stage->pTovan->getPositionX(), fStartX + winSize.width);
    EXPECT_FALSE(stage->isScheduled("gameTimer"));
    EXPECT_EQ(audio().countCalls("stopMusic"), 1);
    EXPECT_EQ(audio().countCalls("stopAllEffects"), 1);
    EXPECT_EQ(nPrevStage, c.nWorld);
    EXPECT_EQ(nNextStage, routing::bossCode(c.nWorld));
    EXPECT_TRUE(bDragonStage);
    ASSERT_FALSE(runningScene()->getChildren().empty());
    EXPECT_NE(dynamic_cast<LoadScene*>(runningScene()->getChildren().front()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryWorld, StageClearTest, ::testing::ValuesIn(kClearCases), caseName);

}  // namespace
