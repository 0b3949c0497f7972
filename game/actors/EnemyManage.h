// The enemy spawner of a runner stage: it places enemies of the world's mix by the distance the
// world has scrolled, steps the live ones every tick and removes those that are done.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "game/actors/EnemyObject.h"
#include "game/actors/EnemyType.h"

class GameLayer;

class EnemyManage : public engine::Node {
  public:
    // Which types one world sends: a draw % 12 picks a range, a second draw % the range's
    // modulus picks the type within it.
    struct MixRange {
        int nLastDraw;  // the range holds the first draws up to this one
        int nModulus;
        EnemyType types[4];
    };
    struct WorldMix {
        MixRange ranges[3];
        float fLateFactor;  // extra spawn distance per scroll once the kills pass 15
    };
    static const WorldMix& mix(int nWorld);
    // The two draws of one spawn in world 1..5.
    static EnemyType chooseType(int nWorld);

    static EnemyManage* create();
    bool init() override;

    // The stage the enemies are placed in and stepped against.
    void setGameLayer(GameLayer* gameLayer);
    // The stage's tick: step every enemy, remove at most one, and spawn by distance.
    void update(float dt) override;
    // One enemy of the world's mix, placed and registered.
    void createEnemies();
    // One enemy of that type, added to the front layer at z 99 and to the list.
    EnemyObject* addEnemy(EnemyType eType);

    std::vector<engine::RefPtr<EnemyObject>> vecEnemies;  // creation order
    // Kept in double: 75 ticks of 4/60 must reach a gap of 5, as the arithmetic says, without
    // the rounding of 75 float sums losing a tick.
    double fDistance = 0;
    bool bGapChosen = false;
    int nGap = 0;  // in points scaled by fScaleY
    GameLayer* pGameLayer = nullptr;
};
