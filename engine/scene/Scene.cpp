// Scene.
#include "engine/scene/Scene.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"

namespace engine {

// Builds scenes sized to the director's window, with a physics world created only after the plain
// init has succeeded.
Scene::Scene() = default;
// Defined here, where PhysicsWorld is a complete type, because the header only forward-declares it
// and unique_ptr needs the full type to delete it.
Scene::~Scene() = default;

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

Scene* Scene::createWithPhysics(const PhysicsWorldDef& def) {
    auto* scene = new Scene();
    if (!scene->initWithPhysics(def)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    setContentSize(Director::instance().getWinSize());
    return true;
}

bool Scene::initWithPhysics(const PhysicsWorldDef& def) {
    if (!init()) return false;
    physicsWorld_ = std::make_unique<PhysicsWorld>(def);
    return true;
}

}  // namespace engine
