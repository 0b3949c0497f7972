// A physics body that a node carries: its shapes, mass, velocity, tag and masks. The node
// follows the body every frame (position and rotation, in the node's parent space), and moving
// the node by hand or by an action moves the body. Positions are in the world's space, which is
// the space of the scene that holds the world.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/physics/NativeHandles.h"
#include "engine/physics/PhysicsDefs.h"
#include "engine/physics/PhysicsShape.h"

namespace engine {

class Node;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public Ref {
  public:
    // Bad values in the definition (sizes, radii or thicknesses that are not positive and
    // finite, negative densities, a dynamic body without mass) are logged and left out or
    // replaced by the nearest sound value; creation itself does not fail.
    static PhysicsBody* create(const PhysicsBodyDef& def);
    static PhysicsBody* createBox(Size size, const PhysicsMaterial& material = {});
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = {});
    static PhysicsBody* createEdgeBox(Size size, const PhysicsMaterial& material = {},
                                      float thickness = 1);
    bool init(const PhysicsBodyDef& def);

    PhysicsBodyType getType() const { return type_; }
    // The node carrying the body; null once that node is gone.
    Node* getNode() const { return node_; }
    // The world the body is in or about to enter; null when it is in none.
    PhysicsWorld* getWorld() const { return world_; }

    size_t getShapeCount() const { return shapes_.size(); }
    PhysicsShape* getShape(size_t i) const { return shapes_[i].get(); }

    // Dynamic bodies: the shapes' density mass plus the added mass. Static and kinematic bodies
    // have infinite mass and moment.
    float getMass() const;
    float getMoment() const;

    // Points per second; ignored for static bodies.
    void setVelocity(Vec2 velocity);
    Vec2 getVelocity() const;
    // Degrees per second, clockwise like node rotations.
    void setAngularVelocity(float degreesPerSecond);
    float getAngularVelocity() const;
    // Where the body is in the world's space, and its rotation in clockwise degrees.
    Vec2 getPosition() const;
    float getRotation() const;

    void setGravityEnabled(bool enabled);
    bool isGravityEnabled() const { return gravityEnabled_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setCategoryMask(uint32_t mask);
    uint32_t getCategoryMask() const { return categoryMask_; }
    void setCollisionMask(uint32_t mask);
    uint32_t getCollisionMask() const { return collisionMask_; }
    void setContactTestMask(uint32_t mask) { contactTestMask_ = mask; }
    uint32_t getContactTestMask() const { return contactTestMask_; }

    // Engine side: the node and world that own the body use these.
    native::Body* nativeBody() const { return native_; }
    void setNode(Node* node) { node_ = node; }
    PhysicsBody();

  protected:
    ~PhysicsBody() override;

  private:
    friend class PhysicsWorld;
    void applyFilter();
    void placeAt(Vec2 position, float rotation);

    native::Body* native_ = nullptr;
    PhysicsBodyType type_ = PhysicsBodyType::Dynamic;
    PooledVector<std::unique_ptr<PhysicsShape>> shapes_;
    Node* node_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    bool inSpace_ = false;  // added to the world's solver
    bool wanted_ = false;   // should be in world_ once the current step is over
    bool pending_ = false;  // queued for the end of the step
    bool gravityEnabled_ = true;
    int tag_ = 0;
    uint32_t categoryMask_ = kPhysicsAllBits;
    uint32_t collisionMask_ = kPhysicsAllBits;
    uint32_t contactTestMask_ = 0;
    uint64_t order_ = 0;  // place in the world's order
    // The node's placement as last written by or read into the world: a difference means the
    // node was moved by hand or by an action.
    Vec2 syncedPosition_;
    float syncedRotation_ = 0;
    bool synced_ = false;
    // A kinematic body moved by its node: where it goes this frame and the velocity it had.
    Vec2 driveTarget_;
    float driveRotation_ = 0;
    Vec2 savedVelocity_;
    double savedAngularVelocity_ = 0;
    std::vector<PhysicsJoint*> joints_;  // joints in the world that use this body
};

}  // namespace engine
