// The spawner: one removal a tick (the last in list order), spawn distances at the normal speed
// and above 15 kills, a push-back delaying spawns, each world's mix over many seeded draws, where
// new enemies go, and the references it holds until the stage goes.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "game/actors/GameLayer.h"
#include "tests/game/actors/EnemyFixture.h"

namespace {

using enemy_test::EnemyFixture;
using enemy_test::kFrame;

class SpawnerTest : public EnemyFixture, public ::testing::WithParamInterface<int> {
  protected:
    // Ticks at the normal speed of 4 points until the next spawn.
    int ticksToSpawn(float fScroll = 4) {
        const size_t nBefore = spawner->vecEnemies.size();
        int n = 0;
        while (spawner->vecEnemies.size() == nBefore && n < 2000) {
            tick(1, fScroll);
            ++n;
        }
        return n;
    }
};

TEST_F(SpawnerTest, TwoFinishingInOneTickLeaveInTwoTicksTheLaterFirst) {
    ASSERT_TRUE(openWorld(1));
    // Held here too, so that they can be looked at once the stage has let them go.
    const engine::RefPtr<EnemyObject> pFirst = place(ENEMY_BEHOLDER, {3000, 700});
    const engine::RefPtr<EnemyObject> pMiddle = place(ENEMY_EYES, {3000, 700});
    const engine::RefPtr<EnemyObject> pLast = place(ENEMY_GNOLL, {3000, 700});
    pFirst->setInactive(nullptr);
    pLast->setInactive(nullptr);
    tick();
    EXPECT_TRUE(inList(pFirst.get()));
    EXPECT_FALSE(inList(pLast.get()));
    EXPECT_EQ(pLast->getParent(), nullptr);
    tick();
    EXPECT_FALSE(inList(pFirst.get()));
    EXPECT_TRUE(inList(pMiddle.get()));
    EXPECT_EQ(spawner->vecEnemies.size(), 1u);
}

TEST_F(SpawnerTest, AtTheNormalSpeedSpawnsComeEvery75To210TicksAsTheGapSays) {
    ASSERT_TRUE(openWorld(1));
    srand48(21);
    spawner->bGapChosen = false;
    spawner->fDistance = 0;
    std::map<int, int> ticksByGap;
    for (int i = 0; i < 60; ++i) {
        // The gap drawn for this interval is seen after its first tick.
        tick(1, 4);
        const int nGap = spawner->nGap;
        const int n = 1 + ticksToSpawn();
        EXPECT_GE(nGap, 5);
        EXPECT_LE(nGap, 14);
        ticksByGap[nGap] = n;
        // The gap is reached once distance 4/60 a tick covers it.
        EXPECT_NEAR(n, nGap * 15, 1) << "gap " << nGap;
        for (auto& pEnemy : spawner->vecEnemies)
            pEnemy->removeFromParent();
        spawner->vecEnemies.clear();
    }
    ASSERT_TRUE(ticksByGap.count(5) && ticksByGap.count(14));
    EXPECT_EQ(ticksByGap[5], 75);
    EXPECT_EQ(ticksByGap[14], 210);
}

TEST_P(SpawnerTest, AboveFifteenKillsTheDistanceGrowsFasterByTheWorldsFactor) {
    ASSERT_TRUE(openWorld(GetParam()));
    const float fFactor = GetParam() == 1 ? 2.3f : 2.1f;
    for (int nKills : {15, 16}) {
        Counter::nScore = nKills;
        spawner->bGapChosen = true;
        spawner->nGap = 14;
        spawner->fDistance = 0;
        const int n = ticksToSpawn();
        const float fPerTick = 4 * kFrame * (nKills > 15 ? fFactor : 1);
        EXPECT_NEAR(n, 14 / fPerTick, 1) << nKills << " kills";
    }
}

TEST_F(SpawnerTest, APushBackShrinksTheDistanceAndDelaysTheNextSpawn) {
    ASSERT_TRUE(openWorld(2));
    spawner->bGapChosen = true;
    spawner->nGap = 5;
    spawner->fDistance = 2;
    tick(30, -9);
    EXPECT_NEAR(spawner->fDistance, 2 - 30 * 9 * kFrame, 1e-3);
    EXPECT_TRUE(spawner->vecEnemies.empty());
}

TEST_P(SpawnerTest, EachWorldsMixComesWithItsChances) {
    // The chances by type: a twelfth of the first draw's range times a third or a quarter; from
    // the cloud world on the medallions share four twelfths.
    const std::map<int, std::map<int, double>> kChances = {
        {1,
         {{2, 5 / 36.},
          {3, 5 / 36.},
          {4, 5 / 36.},
          {0, 1 / 12.},
          {1, 1 / 12.},
          {6, 1 / 12.},
          {7, 1 / 9.},
          {5, 2 / 9.}}},
        {2,
         {{12, 5 / 36.},
          {13, 5 / 36.},
          {14, 5 / 36.},
          {11, 1 / 9.},
          {15, 1 / 9.},
          {16, 1 / 9.},
          {7, 1 / 12.},
          {8, 1 / 12.},
          {10, 1 / 12.}}},
        {3,
         {{17, 5 / 36.},
          {18, 5 / 36.},
          {19, 5 / 36.},
          {20, 1 / 16.},
          {21, 1 / 16.},
          {22, 1 / 16.},
          {23, 1 / 16.},
          {7, 1 / 9.},
          {8, 1 / 9.},
          {9, 1 / 9.}}},
        {4,
         {{24, 5 / 36.},
          {25, 5 / 36.},
          {26, 5 / 36.},
          {27, 1 / 16.},
          {28, 1 / 16.},
          {29, 1 / 16.},
          {30, 1 / 16.},
          {7, 1 / 9.},
          {8, 1 / 9.},
          {9, 1 / 9.}}},
        {5,
         {{31, 5 / 36.},
          {32, 5 / 36.},
          {33, 5 / 36.},
          {34, 1 / 16.},
          {35, 1 / 16.},
          {36, 1 / 16.},
          {37, 1 / 16.},
          {7, 1 / 9.},
          {8, 1 / 9.},
          {9, 1 / 9.}}},
    };
    const std::map<int, double>& chances = kChances.at(GetParam());
    srand48(1234);
    constexpr int kDraws = 36000;
    std::map<int, int> counts;
    for (int i = 0; i < kDraws; ++i)
        ++counts[EnemyManage::chooseType(GetParam())];
    double fTotal = 0;
    for (const auto& [nType, fChance] : chances)
        fTotal += fChance;
    EXPECT_NEAR(fTotal, 1, 1e-9);
    for (const auto& [nType, nCount] : counts) {
        ASSERT_TRUE(chances.count(nType)) << "type " << nType << " is not of this world";
        EXPECT_NEAR(static_cast<double>(nCount) / kDraws, chances.at(nType), 0.01)
            << "type " << nType;
    }
    EXPECT_EQ(counts.size(), chances.size());
    // A fixed seed gives the same sequence.
    srand48(77);
    std::vector<int> first, second;
    for (int i = 0; i < 50; ++i)
        first.push_back(EnemyManage::chooseType(GetParam()));
    srand48(77);
    for (int i = 0; i < 50; ++i)
        second.push_back(EnemyManage::chooseType(GetParam()));
    EXPECT_EQ(first, second);
}

TEST_P(SpawnerTest, ASpawnGoesIntoTheFrontLayerAtZ99AndTheListHoldsIt) {
    ASSERT_TRUE(openWorld(GetParam()));
    spawner->createEnemies();
    ASSERT_EQ(spawner->vecEnemies.size(), 1u);
    EnemyObject* pEnemy = spawner->vecEnemies.front().get();
    EXPECT_EQ(pEnemy->getParent(), stage->pFrontLayer);
    EXPECT_EQ(pEnemy->getLocalZOrder(), 99);
    EXPECT_EQ(pEnemy->pGameLayer, stage);
    EXPECT_EQ(enemy_test::worldOf(pEnemy->eType) <= GetParam(), true);
    driver().step(kFrame);
    // The layer's reference and the list's.
    EXPECT_EQ(pEnemy->referenceCount(), 2u);
}

TEST_F(SpawnerTest, TheStageReleasesEveryEnemyWhenItGoes) {
    ASSERT_TRUE(openWorld(4));
    std::vector<engine::RefPtr<EnemyObject>> kept;
    for (EnemyType eType : {ENEMY_BEE, ENEMY_FROG, ENEMY_MEDALLION})
        kept.push_back(place(eType, {3000, 500}));
    runScene(engine::Scene::create());
    driver().steps(3, kFrame);
    for (const auto& pEnemy : kept)
        EXPECT_EQ(pEnemy->referenceCount(), 1u);
}

// The least a stage can be for the spawner: a front layer, a world and a scroll speed.
class BareGameLayer : public engine::Layer, public GameLayer {
  public:
    bool init() override {
        if (!Layer::init()) return false;
        vecLayers = {engine::Layer::create(), engine::Layer::create()};
        for (engine::Layer* pLayer : vecLayers)
            addChild(pLayer);
        return true;
    }
    float getScrollSpeed() const override { return fScrollSpeed; }
    void setScrollSpeed(float fSpeed) override { fScrollSpeed = fSpeed; }
    const std::vector<engine::Layer*>& getLayers() const override { return vecLayers; }
    engine::Layer* getFrontLayer() const override { return vecLayers.back(); }
    const SpriteList& getBlocks() const override { return vecNone; }
    const SpriteList& getHazards() const override { return vecNone; }
    Tovan* getTovan() const override { return nullptr; }
    Counter* getCounter() const override { return nullptr; }
    Grum* getGrum() const override { return nullptr; }
    EnemyManage* getEnemyManage() const override { return nullptr; }
    float getCurrentHeight() const override { return Tovan::initY(); }
    int getWorldNum() const override { return nWorld; }

    std::vector<engine::Layer*> vecLayers;
    SpriteList vecNone;
    float fScrollSpeed = 0;
    int nWorld = 4;
};

TEST_F(SpawnerTest, ItsStageIsAnyGameLayerWhateverTheCurrentWorldSays) {
    ASSERT_TRUE(openWorld(4));  // the dark sun's pictures
    // Past the last boss the current world is no runner world; the stage given still counts.
    nStageNum = 6;
    BareGameLayer* pLayer = engine::makeAutoreleased<BareGameLayer>();
    stage->addChild(pLayer);
    const engine::RefPtr<EnemyManage> pOther = EnemyManage::create();
    pOther->setGameLayer(pLayer);
    EXPECT_EQ(pOther->pGameLayer, pLayer);

    srand48(9);
    for (int i = 0; i < 12; ++i)
        pOther->createEnemies();
    ASSERT_EQ(pOther->vecEnemies.size(), 12u);
    std::vector<float> vecX;
    for (const auto& pEnemy : pOther->vecEnemies) {
        EXPECT_EQ(pEnemy->getParent(), pLayer->getFrontLayer());
        EXPECT_EQ(pEnemy->pGameLayer, pLayer);
        EXPECT_TRUE(isMedallion(pEnemy->eType) || enemy_test::worldOf(pEnemy->eType) == 4)
            << pEnemy->eType;
        vecX.push_back(pEnemy->getPositionX());
    }
    // One step moves each by the layer's scroll and its own speed.
    pLayer->fScrollSpeed = 3;
    pOther->update(kFrame);
    for (size_t i = 0; i < vecX.size(); ++i) {
        const EnemyObject* pEnemy = pOther->vecEnemies[i].get();
        EXPECT_NEAR(pEnemy->getPositionX(), vecX[i] - 3 - kFrame * pEnemy->fSpeed, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, SpawnerTest, ::testing::Range(1, 6), runner_test::worldName);

}  // namespace
