// The stage as the hero, his helper, the spawner and the enemies see it: only the members they
// use, so that none of them depends on a stage class or asks which world is running.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"

class Tovan;
class EnemyManage;
class Counter;
class Grum;

class GameLayer {
  public:
    // Sprites in the order they were placed, oldest first; the list holds a reference.
    using SpriteList = std::vector<engine::RefPtr<engine::Sprite>>;

    virtual ~GameLayer() = default;

    // Points per tick by which the world scrolls left (negative: pushed back); the hero and
    // the enemies that hurt him set it.
    virtual float getScrollSpeed() const = 0;
    virtual void setScrollSpeed(float fSpeed) = 0;
    // The scenery layers back to front, the sky first; the front layer, the last of them,
    // holds the hero, the blocks, the hazards and the enemies.
    virtual const std::vector<engine::Layer*>& getLayers() const = 0;
    virtual engine::Layer* getFrontLayer() const = 0;
    virtual const SpriteList& getBlocks() const = 0;
    virtual const SpriteList& getHazards() const = 0;
    // Each may be missing (nullptr): a stage still being built, or one without it.
    virtual Tovan* getTovan() const = 0;
    virtual Counter* getCounter() const = 0;
    virtual Grum* getGrum() const = 0;
    virtual EnemyManage* getEnemyManage() const = 0;
    // The ground under the hero this tick, as y in the front layer.
    virtual float getCurrentHeight() const = 0;
    // 1 forest, 2 ice, 3 cloud, 4 dark sun, 5 sea.
    virtual int getWorldNum() const = 0;
};
