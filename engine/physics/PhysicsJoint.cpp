// Pin joints on the solver's pivot joints (a pivot holds two bodies at one point; the solver's
// own "pin" keeps a distance instead).
#include "engine/physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The returned joint is autoreleased and not yet in a world. PhysicsWorld::addJoint has to take it
// before it holds anything.
PhysicsJoint* PhysicsJoint::createPin(PhysicsBody* a, PhysicsBody* b, Vec2 worldPoint,
                                      float maxForce) {
    return makeAutoreleased<PhysicsJoint>(a, b, worldPoint, maxForce);
}

bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b, Vec2 worldPoint, float maxForce) {
    if (!a || !b || a == b) {
        log("Physics: a pin joint needs two different bodies");
        return false;
    }
    if (!std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y)) {
        log("Physics: a pin joint at (%g, %g) is not made", static_cast<double>(worldPoint.x),
            static_cast<double>(worldPoint.y));
        return false;
    }
    a_ = a;
    b_ = b;
    point_ = worldPoint;
    // A bad limit does not fail the creation: setMaxForce logs it and maxForce_ keeps its infinite
    // default.
    setMaxForce(maxForce);
    return true;
}

PhysicsJoint::~PhysicsJoint() {
    // The world sets native_ to null whenever it frees the constraint itself, so nothing is freed
    // twice here.
    if (native_) cpConstraintFree(native::as<cpConstraint>(native_));
}

void PhysicsJoint::setMaxForce(float force) {
    // NaN needs its own test because NaN < 0 is false. Infinity passes and means no limit.
    if (std::isnan(force) || force < 0) {
        log("Physics: joint force limit %g ignored", static_cast<double>(force));
        return;
    }
    maxForce_ = force;
    if (native_) cpConstraintSetMaxForce(native::as<cpConstraint>(native_), force);
}

namespace {
Vec2 anchorInWorld(const PhysicsBody* body, native::Constraint* c, bool first) {
    cpConstraint* joint = native::as<cpConstraint>(c);
    cpVect local = first ? cpPivotJointGetAnchorA(joint) : cpPivotJointGetAnchorB(joint);
    // The solver keeps each anchor in its body's own coordinates, so the result moves and turns
    // with the body.
    cpVect p = cpBodyLocalToWorld(native::as<cpBody>(body->nativeBody()), local);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}
}  // namespace

Vec2 PhysicsJoint::getAnchorA() const {
    // Without a native joint, before entering a world or after leaving it, the creation point is
    // the answer.
    return native_ ? anchorInWorld(a_.get(), native_, true) : point_;
}

Vec2 PhysicsJoint::getAnchorB() const {
    return native_ ? anchorInWorld(b_.get(), native_, false) : point_;
}

}  // namespace engine
