// A pin joint: two bodies held together at one world point, pulling with at most a maximum
// force. It keeps both bodies alive; removing either body from its world removes the joint.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/physics/NativeHandles.h"
#include "engine/physics/PhysicsDefs.h"

namespace engine {

class PhysicsBody;
class PhysicsWorld;

class PhysicsJoint : public Ref {
  public:
    // The point is in the world's space; each body keeps its own point where the point was
    // when the joint enters the world.
    static PhysicsJoint* createPin(PhysicsBody* a, PhysicsBody* b, Vec2 worldPoint,
                                   float maxForce = kPhysicsInfinity);
    bool init(PhysicsBody* a, PhysicsBody* b, Vec2 worldPoint, float maxForce);

    PhysicsBody* getBodyA() const { return a_.get(); }
    PhysicsBody* getBodyB() const { return b_.get(); }
    Vec2 getWorldPoint() const { return point_; }
    // Negative or not-a-number forces are logged and ignored; infinity means no limit.
    void setMaxForce(float force);
    float getMaxForce() const { return maxForce_; }
    PhysicsWorld* getWorld() const { return world_; }
    bool isInWorld() const { return native_ != nullptr; }
    // The two joined points now, in the world's space (they drift apart under a force limit).
    Vec2 getAnchorA() const;
    Vec2 getAnchorB() const;

    native::Constraint* nativeConstraint() const { return native_; }
    PhysicsJoint() = default;

  protected:
    ~PhysicsJoint() override;

  private:
    friend class PhysicsWorld;
    RefPtr<PhysicsBody> a_, b_;
    Vec2 point_;
    float maxForce_ = kPhysicsInfinity;
    PhysicsWorld* world_ = nullptr;
    native::Constraint* native_ = nullptr;  // made when the joint enters the world
    bool wanted_ = false;
    bool pending_ = false;
};

}  // namespace engine
