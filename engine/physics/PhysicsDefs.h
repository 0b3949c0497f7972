// What physics bodies, shapes and worlds are made from: small definition structs with the
// engine's defaults filled in, in points, seconds and the engine's y-up space.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Geometry.h"

namespace engine {

// Every category, or collision with / contact reports for every category.
inline constexpr uint32_t kPhysicsAllBits = 0xFFFFFFFFu;
inline constexpr float kPhysicsInfinity = std::numeric_limits<float>::infinity();

struct PhysicsMaterial {
    float density = 0.1f;      // mass per square point
    float restitution = 0.5f;  // 0 no bounce .. 1 full bounce (multiplied with the other shape's)
    float friction = 0.5f;     // multiplied with the other shape's
};

enum class PhysicsShapeKind { Box, Circle, EdgeBox };

struct PhysicsShapeDef {
    PhysicsShapeKind kind = PhysicsShapeKind::Box;
    Size size;                // box: width and height; edge box: outer size of the frame
    float radius = 0;         // circle
    float edgeThickness = 1;  // edge box: the edges' width, centred on the frame's outline
    Vec2 offset;              // centre of the shape from the body's position
    PhysicsMaterial material;

    static PhysicsShapeDef box(Size size, PhysicsMaterial material = {}, Vec2 offset = {}) {
        return {PhysicsShapeKind::Box, size, 0, 1, offset, material};
    }
    static PhysicsShapeDef circle(float radius, PhysicsMaterial material = {}, Vec2 offset = {}) {
        return {PhysicsShapeKind::Circle, {}, radius, 1, offset, material};
    }
    static PhysicsShapeDef edgeBox(Size size, PhysicsMaterial material = {}, float thickness = 1,
                                   Vec2 offset = {}) {
        return {PhysicsShapeKind::EdgeBox, size, 0, thickness, offset, material};
    }
};

enum class PhysicsBodyType {
    Dynamic,    // moved by forces, contacts and joints; its node follows it
    Static,     // never moved by the world; follows its node when the node is moved
    Kinematic,  // infinite mass and moment, follows its node (a drag anchor); pushes and pulls
                // what it touches or is joined to
};

struct PhysicsBodyDef {
    PhysicsBodyType type = PhysicsBodyType::Dynamic;
    PooledVector<PhysicsShapeDef> shapes;
    // Dynamic bodies: mass = what the shapes' densities give + addedMass. The moment of inertia
    // grows in the same proportion, as if the added mass were spread like the shapes' own.
    float addedMass = 0;
    bool gravityEnabled = true;
    bool rotationEnabled = true;
    Vec2 velocity;  // points per second
    int tag = 0;
    // Two bodies collide when each one's category meets the other's collision mask; a contact
    // is reported when each one's category meets the other's contact-test mask.
    uint32_t categoryMask = kPhysicsAllBits;
    uint32_t collisionMask = kPhysicsAllBits;
    uint32_t contactTestMask = 0;
};

struct PhysicsWorldDef {
    Vec2 gravity{0, -98};           // points per second squared
    double stepSeconds = 1.0 / 60;  // every step has this length, whatever the frame rate
    // Each step is solved in this many equal parts with this many solver iterations: chosen by
    // measuring heavy boxes dropped fast on thin edges (none may pass through).
    int subSteps = 4;
    int iterations = 10;
    // A long frame runs at most this many steps; the rest of its time is dropped, so a stall
    // does not snowball into ever longer frames.
    int maxStepsPerFrame = 4;
};

}  // namespace engine
