// The spawner: the per-world mixes, the spawn distance with its late speed-up, and the list of
// live enemies with their one-a-tick removal.
#include "game/actors/EnemyManage.h"
#include "game/app/Random.h"

#include <cstdlib>
#include <iterator>

#include "game/actors/Counter.h"
#include "game/actors/GameLayer.h"
#include "game/app/Globals.h"

namespace {

constexpr int kMixDraw = 12;
constexpr size_t kEnemiesKept = 32;
constexpr int kGapMin = 5;
constexpr int kGapRange = 10;
constexpr int kLateKills = 15;  // above this many kills spawns come faster
constexpr int kEnemyZ = 99;

// Worlds 1..5. In the forest a medallion comes one spawn in nine and mud two in nine; in the ice
// world the two medallions and the fly monster each one in twelve; further on each of the three
// medallions one in nine (a third of the four draws in twelve of the last range).
constexpr EnemyManage::WorldMix kMixes[] = {
    {{{4, 3, {ENEMY_GNOLL, ENEMY_GOBLIN, ENEMY_GOBLIN_JUMP}},
      {7, 3, {ENEMY_BEHOLDER, ENEMY_EYES, ENEMY_ONE_EYE}},
      {11, 3, {ENEMY_MUD, ENEMY_MEDALLION, ENEMY_MUD}}},
     1.3f},
    {{{4, 3, {ENEMY_BALL, ENEMY_SPIDER, ENEMY_WARM}},
      {8, 3, {ENEMY_GIANT, ENEMY_YELLOW, ENEMY_YETI}},
      {11, 3, {ENEMY_FLY_MONSTER, ENEMY_MEDALLION, ENEMY_MEDALLION2}}},
     1.1f},
    {{{4, 3, {ENEMY_AIRBALLON, ENEMY_COCCATRICE, ENEMY_HANDS}},
      {7, 4, {ENEMY_DRAG, ENEMY_ROC, ENEMY_ROCKET, ENEMY_MUD_VIOLET}},
      {11, 3, {ENEMY_MEDALLION3, ENEMY_MEDALLION, ENEMY_MEDALLION2}}},
     1.1f},
    {{{4, 3, {ENEMY_BEE, ENEMY_FORMIAN, ENEMY_FROG}},
      {7, 4, {ENEMY_KILLER_CLOUD, ENEMY_LITTLE_FLY, ENEMY_RINO, ENEMY_TORNADO}},
      {11, 3, {ENEMY_MEDALLION3, ENEMY_MEDALLION, ENEMY_MEDALLION2}}},
     1.1f},
    {{{4, 3, {ENEMY_HEADS, ENEMY_HERMIT_CRAB, ENEMY_MANTA}},
      {7, 4, {ENEMY_OCTOPUS, ENEMY_SNAKE, ENEMY_TRITON, ENEMY_WAVE}},
      {11, 3, {ENEMY_MEDALLION3, ENEMY_MEDALLION, ENEMY_MEDALLION2}}},
     1.1f},
};

}  // namespace

const EnemyManage::WorldMix& EnemyManage::mix(int nWorld) {
    if (nWorld < 1 || nWorld > static_cast<int>(std::size(kMixes))) nWorld = 1;
    return kMixes[nWorld - 1];
}

EnemyType EnemyManage::chooseType(int nWorld) {
    const WorldMix& m = mix(nWorld);
    const int a = randomBelow(kMixDraw);
    for (const MixRange& range : m.ranges)
        if (a <= range.nLastDraw) return range.types[randomBelow(range.nModulus)];
    return m.ranges[0].types[0];
}

EnemyManage* EnemyManage::create() {
    return engine::makeAutoreleased<EnemyManage>();
}

bool EnemyManage::init() {
    if (!Node::init()) return false;
    fDistance = 0;
    bGapChosen = false;
    vecEnemies.clear();
    // More than are ever alive at once: spawning in play never grows the list.
    vecEnemies.reserve(kEnemiesKept);
    return true;
}

void EnemyManage::setGameLayer(GameLayer* gameLayer) {
    pGameLayer = gameLayer;
}

void EnemyManage::update(float dt) {
    if (!pGameLayer) return;
    // The last enemy in list order that is done goes this tick; any other waits for the next.
    EnemyObject* pDone = nullptr;
    for (const engine::RefPtr<EnemyObject>& pEnemy : vecEnemies)
        if (pEnemy->updateFunction(dt)) pDone = pEnemy.get();
    if (pDone) {
        pDone->removeFromParent();
        std::erase(vecEnemies, pDone);
    }

    const double fScroll = pGameLayer->getScrollSpeed();
    fDistance += dt * fScroll;
    if (Counter::nScore > kLateKills)
        fDistance += dt * static_cast<double>(mix(pGameLayer->getWorldNum()).fLateFactor) * fScroll;
    if (!bGapChosen) {
        nGap = randomBelow(kGapRange) + kGapMin;
        bGapChosen = true;
    }
    if (fDistance >= static_cast<double>(nGap) * fScaleY) {
        fDistance = 0;
        bGapChosen = false;
        createEnemies();
    }
}

void EnemyManage::createEnemies() {
    if (!pGameLayer) return;
    addEnemy(chooseType(pGameLayer->getWorldNum()));
}

EnemyObject* EnemyManage::addEnemy(EnemyType eType) {
    engine::Layer* pFrontLayer = pGameLayer ? pGameLayer->getFrontLayer() : nullptr;
    if (!pFrontLayer) return nullptr;
    EnemyObject* pEnemy = EnemyObject::create(eType, pGameLayer);
    if (!pEnemy) return nullptr;
    pFrontLayer->addChild(pEnemy, kEnemyZ);
    vecEnemies.emplace_back(pEnemy);
    return pEnemy;
}
