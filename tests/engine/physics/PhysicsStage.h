// A headless scene with a physics world, and small helpers to put bodies on nodes in it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

namespace testing_support {

struct PhysicsStage {
    TestDriver driver;
    engine::Scene* scene;
    engine::PhysicsWorld* world;

    explicit PhysicsStage(engine::Vec2 gravity = {0, -400}) {
        engine::PhysicsWorldDef def;
        def.gravity = gravity;
        scene = engine::Scene::createWithPhysics(def);
        driver.director().runWithScene(scene);
        world = scene->getPhysicsWorld();
    }

    // A node at p carrying a body made from def, added to parent (the scene by default).
    engine::Node* add(const engine::PhysicsBodyDef& def, engine::Vec2 p,
                      engine::Node* parent = nullptr) {
        engine::Node* node = engine::Node::create();
        node->setPosition(p);
        node->setPhysicsBody(engine::PhysicsBody::create(def));
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    // A static edge box of the given size around centre, thickness 2 and the given material.
    engine::Node* addEdgeBox(engine::Vec2 centre, engine::Size size,
                             engine::PhysicsMaterial material = {}, float thickness = 2,
                             uint32_t contactTest = 0) {
        engine::PhysicsBodyDef def;
        def.type = engine::PhysicsBodyType::Static;
        def.shapes.push_back(engine::PhysicsShapeDef::edgeBox(size, material, thickness));
        def.contactTestMask = contactTest;
        return add(def, centre);
    }
};

inline engine::PhysicsBodyDef dynamicDef(const engine::PhysicsShapeDef& shape) {
    engine::PhysicsBodyDef def;
    def.shapes.push_back(shape);
    return def;
}

// Collects the engine log's lines while it lives, without echoing them.
struct LogLines {
    LogLines() {
        engine::Log::setSilent(true);
        engine::Log::startCapture();
    }
    ~LogLines() {
        engine::Log::stopCapture();
        engine::Log::setSilent(false);
    }
    std::vector<std::string> physics() const {
        std::vector<std::string> out;
        for (auto& l : engine::Log::captured())
            if (l.rfind("Physics", 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace testing_support
