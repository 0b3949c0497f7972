// Shared pieces of the enemy, spawner and helper tests: a runner stage with its own loop stopped,
// no blocks or hazards and no spawns unless a test asks, enemies placed where a test wants them,
// and ticks that step the engine and the spawner as the stage's frame loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/RecordingAudioEngine.h"
#include "game/actors/Counter.h"
#include "game/actors/EnemyManage.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/Grum.h"
#include "game/actors/Tovan.h"
#include "tests/game/runner/RunnerStageKit.h"

namespace enemy_test {

constexpr float kFrame = runner_test::kFrame;

// The world in which a type is spawned (medallions: the first world that has them).
constexpr int worldOf(int nType) {
    if (nType <= 9) return nType <= 7 ? 1 : nType - 6;
    if (nType <= 16) return 2;
    if (nType <= 23) return 3;
    if (nType <= 30) return 4;
    return 5;
}

class EnemyFixture : public runner_test::RunnerFixture {
  public:
    // The world's bare stage (openBareStage) with its hero, and no spawns.
    RunnerScene* openWorld(int nWorld) {
        stage = openBareStage(nWorld);
        if (!stage) return nullptr;
        spawner = stage->pEnemyManage;
        hero = stage->pTovan;
        if (spawner) holdSpawns();
        return spawner ? stage : nullptr;
    }

    void holdSpawns() {
        spawner->bGapChosen = true;
        spawner->nGap = 1 << 30;
    }

    // An enemy of that type made by the spawner, then moved to `at` (its bob swings around y).
    EnemyObject* place(EnemyType eType, engine::Vec2 at) {
        EnemyObject* pEnemy = spawner->addEnemy(eType);
        if (!pEnemy) return nullptr;
        pEnemy->setPosition(at);
        pEnemy->fBaseY = at.y;
        return pEnemy;
    }

    // The hero's hit box: a point inside it, at its middle.
    engine::Vec2 heroMiddle() const {
        return {Tovan::initX(), hero->getPositionY() + 50 * fScaleY + Tovan::getH() / 2};
    }

    // One frame: the engine's actions, then the spawner's step, with the scroll held still so
    // that only the enemies' own speeds move them.
    void tick(int n = 1, float fScroll = 0) {
        for (int i = 0; i < n; ++i) {
            driver().step(kFrame);
            stage->fScrollSpeed = fScroll;
            spawner->update(kFrame);
        }
    }

    int countEffects(const std::string& path) const {
        return const_cast<EnemyFixture*>(this)->audio().countCalls("playEffect", path);
    }

    bool inList(const EnemyObject* pEnemy) const {
        for (const auto& p : spawner->vecEnemies)
            if (p.get() == pEnemy) return true;
        return false;
    }

    RunnerScene* stage = nullptr;
    EnemyManage* spawner = nullptr;
    Tovan* hero = nullptr;
};

}  // namespace enemy_test
