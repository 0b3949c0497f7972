// A scene: the root of what is on screen, sized to the window; it may carry a physics world.
#pragma once

#include <memory>

#include "engine/physics/PhysicsDefs.h"
#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
  public:
    static Scene* create();
    // A scene with a physics world; the director steps the world once per frame, before
    // actions and scheduled callbacks.
    static Scene* createWithPhysics(const PhysicsWorldDef& def = {});
    bool init() override;
    bool initWithPhysics(const PhysicsWorldDef& def);
    // Null for a scene without physics.
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_.get(); }

    Scene();

  protected:
    ~Scene() override;

  private:
    std::unique_ptr<PhysicsWorld> physicsWorld_;
};

}  // namespace engine
