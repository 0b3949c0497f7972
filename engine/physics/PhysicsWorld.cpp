// The physics world on the solver's space: fixed steps, node sync, deferred changes, queries,
// contact listeners, the state hash and the debug outlines. The solver's own warnings and
// errors are routed to the engine log.
#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/scene/Node.h"

// The solver reports broken invariants through this function; defining it here sends its
// messages to the engine log instead of stderr. Hard errors still abort inside the solver.
extern "C" void cpMessage(const char* condition, const char* file, int line, int isError,
                          int isHardError, const char* message, ...) {
    // vsnprintf cuts a longer message to 511 characters and the closing zero, so the buffer cannot
    // overflow.
    char text[512];
    va_list args;
    va_start(args, message);
    std::vsnprintf(text, sizeof text, message, args);
    va_end(args);
    engine::log("Physics %s: %s (%s at %s:%d)",
                isHardError ? "failure"
                : isError   ? "error"
                            : "warning",
                text, condition, file, line);
}

namespace engine {
namespace {

// Nodes turn clockwise in degrees and the solver counterclockwise in radians, so each conversion
// with this factor also flips the sign.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// A frame of exactly one step's length, rounded to float, still runs its step.
constexpr double kStepEpsilon = 1e-6;

cpSpace* cp(native::Space* s) {
    return native::as<cpSpace>(s);
}
cpBody* cp(native::Body* b) {
    return native::as<cpBody>(b);
}
cpShape* cp(native::Shape* s) {
    return native::as<cpShape>(s);
}
cpConstraint* cp(native::Constraint* c) {
    return native::as<cpConstraint>(c);
}

// Relies on each solver shape's user data holding its PhysicsShape; a shape without it would give
// null, which beginContact dereferences.
PhysicsShape* shapeOf(const cpShape* s) {
    return static_cast<PhysicsShape*>(cpShapeGetUserData(s));
}

// The solver calls this from inside cpSpaceStep when two shapes start to touch. Returning cpFalse
// makes it ignore the pair until the shapes separate.
cpBool beginContact(cpArbiter* arbiter, cpSpace* /*space*/, cpDataPointer data) {
    CP_ARBITER_GET_SHAPES(arbiter, a, b);
    PhysicsContact contact;
    contact.shapeA = shapeOf(a);
    contact.shapeB = shapeOf(b);
    contact.bodyA = contact.shapeA->getBody();
    contact.bodyB = contact.shapeB->getBody();
    const PhysicsBody& ba = *contact.bodyA;
    const PhysicsBody& bb = *contact.bodyB;
    // Both directions must match before listeners are told. With categories 1 and 2 and
    // contact-test masks 2 and 0, 2 & 2 passes but 1 & 0 fails, so the pair collides as usual
    // without a report.
    if (!(ba.getCategoryMask() & bb.getContactTestMask()) ||
        !(bb.getCategoryMask() & ba.getContactTestMask()))
        return cpTrue;
    const cpContactPointSet points = cpArbiterGetContactPointSet(arbiter);
    if (points.count > 0) {
        // The first point, taken on shape A's surface, stands for the whole contact. With no
        // points, contact.point keeps its default.
        contact.point = {static_cast<float>(points.points[0].pointA.x),
                         static_cast<float>(points.points[0].pointA.y)};
    }
    contact.normal = {static_cast<float>(points.normal.x), static_cast<float>(points.normal.y)};
    auto* world = static_cast<PhysicsWorld*>(data);
    return world->contactBegan(native::as<native::Shape>(a), native::as<native::Shape>(b), contact)
               ? cpTrue
               : cpFalse;
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Clockwise degrees of a transform's rotation.
float clockwiseDegrees(const Affine& t) {
    // atan2 gives a counterclockwise angle in radians: half of pi becomes -90.
    return static_cast<float>(-std::atan2(t.b, t.a) * kDegreesPerRadian);
}

}  // namespace

// Caches the transforms between one parent's space and the world's, so that nodes in a row with
// the same parent share one calculation. It lives for a single pass, since parents can move
// between passes.
struct PhysicsWorld::ParentSpace {
    explicit ParentSpace(const Node* pSpace) : space(pSpace) {}

    const Node* space;  // the node whose space is the world's; null: the scene's
    const Node* parent = nullptr;
    Affine toWorld;
    Affine fromWorld;
    float rotation = 0;  // clockwise degrees of the parent in the world

    void use(const Node* p) {
        // Null is not treated as cached: parent starts out null before the transforms are filled
        // in, and syncNodes sets it to null to force a new calculation.
        if (p == parent && p) return;
        parent = p;
        if (!p || p == space)
            toWorld = Affine::identity();
        else if (space)
            toWorld = space->getWorldToNodeTransform() * p->getNodeToWorldTransform();
        else
            toWorld = p->getNodeToWorldTransform();
        // syncNodes uses the inverse to turn solver positions back into the parent's space.
        fromWorld = toWorld.inverted();
        rotation = p && p != space ? clockwiseDegrees(toWorld) : 0;
    }

    // Where a node stands in the world; false (logged) when its placement is not a number.
    bool placementOf(const Node& node, Vec2& world, float& worldRotation) {
        use(node.getParent());
        world = toWorld.apply(node.getPosition());
        worldRotation = node.getRotation() + rotation;
        // The out values are already written when this fails, so a caller must check the result
        // before using them.
        if (finite(world) && std::isfinite(worldRotation)) return true;
        log("Physics: a node at (%g, %g) rotated %g cannot move its body",
            static_cast<double>(node.getPosition().x), static_cast<double>(node.getPosition().y),
            static_cast<double>(node.getRotation()));
        return false;
    }
};

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Mixes the bit pattern, not the numeric value, so 0.0 and -0.0 hash differently. Shifting the
// bytes out from the lowest up keeps the result independent of the machine's byte order.
void hashDouble(uint64_t& h, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        h ^= (bits >> (i * 8)) & 0xFF;
        h *= kFnvPrime;
    }
}

void drawLine(Renderer& r, const Affine& t, cpVect a, cpVect b, float width, Color4B color) {
    Vec2 pa = t.apply({static_cast<float>(a.x), static_cast<float>(a.y)});
    Vec2 pb = t.apply({static_cast<float>(b.x), static_cast<float>(b.y)});
    Vec2 d = pb - pa;
    float len = d.length();
    // Two equal ends have no direction, and dividing by their length would give NaN corners. The
    // negated test also catches a length that is NaN.
    if (!(len > 0))
        d = {1, 0};
    else
        d = d * (1.0f / len);
    // Half the width to each side: for direction (1, 0) and width 3 this is (0, 1.5). The ends are
    // already transformed, so the width is in view units.
    Vec2 n{-d.y * width / 2, d.x * width / 2};
    Vertex v[4];
    v[0].position = pa - n;
    v[1].position = pb - n;
    v[2].position = pa + n;
    v[3].position = pb + n;
    for (auto& x : v)
        x.color = color;
    r.drawQuad(nullptr, v);
}

}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : def_(def) {
    // The negated comparison also catches NaN. An invalid step falls back to 1/60, as update and
    // solveStep divide time by this length or count in it.
    if (!(def_.stepSeconds > 0) || !std::isfinite(def_.stepSeconds)) def_.stepSeconds = 1.0 / 60;
    def_.subSteps = std::max(1, def_.subSteps);
    def_.iterations = std::max(1, def_.iterations);
    def_.maxStepsPerFrame = std::max(1, def_.maxStepsPerFrame);
    cpSpace* space = cpSpaceNew();
    space_ = native::as<native::Space>(space);
    cpSpaceSetIterations(space, def_.iterations);
    setGravity(def.gravity);
    // The default handler serves collision pairs that have no handler of their own. userData is
    // how beginContact finds its way back to this world, so the world must stay at one address.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = beginContact;
    handler->userData = this;
    bodies_.reserve(64);
    joints_.reserve(16);
    pending_.reserve(64);
    flushing_.reserve(64);
    driven_.reserve(8);
}

// Constraints go first because they point at bodies, then shapes and bodies leave the space, and
// the space itself is freed last. Bodies and joints may outlive the world through other
// references, so their links to it are cleared before the lists let go of them.
PhysicsWorld::~PhysicsWorld() {
    cpSpace* space = cp(space_);
    for (auto& j : joints_) {
        cpSpaceRemoveConstraint(space, cp(j->native_));
        cpConstraintFree(cp(j->native_));
        j->native_ = nullptr;
        j->world_ = nullptr;
        j->wanted_ = j->pending_ = false;
    }
    for (auto& b : bodies_) {
        for (auto& s : b->shapes_)
            for (size_t i = 0; i < s->partCount(); ++i)
                cpSpaceRemoveShape(space, cp(s->part(i)));
        cpSpaceRemoveBody(space, cp(b->native_));
        b->inSpace_ = false;
        b->joints_.clear();
    }
    for (auto& b : bodies_)
        b->world_ = nullptr, b->wanted_ = false;
    // Queued items may never have entered the space and so be missing from the lists above, yet
    // they already name this world.
    for (auto& p : pending_) {
        if (p.body) p.body->world_ = nullptr, p.body->wanted_ = p.body->pending_ = false;
        if (p.joint) p.joint->world_ = nullptr, p.joint->wanted_ = p.joint->pending_ = false;
    }
    // An unregistered listener is ignored by removeContactListener, so later calls for it do
    // nothing.
    for (auto& l : listeners_)
        l->setRegistered(false);
    bodies_.clear();
    joints_.clear();
    pending_.clear();
    cpSpaceFree(space);
}

void PhysicsWorld::setGravity(Vec2 gravity) {
    if (!finite(gravity)) {
        log("Physics: gravity (%g, %g) ignored", static_cast<double>(gravity.x),
            static_cast<double>(gravity.y));
        return;
    }
    def_.gravity = gravity;
    cpSpaceSetGravity(cp(space_), cpv(gravity.x, gravity.y));
}

void PhysicsWorld::setSpaceNode(Node* node) {
    spaceNode_ = node;
    // Every body is placed anew from its node in the new space at the next frame.
    for (auto& b : bodies_)
        b->synced_ = false;
}

Affine PhysicsWorld::getSpaceToScene() const {
    return spaceNode_ ? spaceNode_->getNodeToWorldTransform() : Affine::identity();
}

// Collects frame time and spends it in whole steps. With steps of 1/60, a frame of 0.04 runs two
// and keeps about 0.0067 for the next. A frame of 0.11 would need six but stops at the cap of
// four; of the remaining 0.0433 the fmod below keeps 0.01.
void PhysicsWorld::update(float dt) {
    // The lock test turns away a call made by a contact listener in the middle of a step. !(dt >
    // 0) rejects NaN along with zero and negative times.
    if (paused_ || locked_ || !(dt > 0) || !std::isfinite(dt)) return;
    accumulator_ += dt;
    const double h = def_.stepSeconds;
    int n = 0;
    while (accumulator_ + kStepEpsilon >= h * (n + 1) && n < def_.maxStepsPerFrame)
        ++n;
    // Called even with no step due, so that moved nodes still place their dynamic and static
    // bodies in this frame.
    runSteps(n);
    // Can end up to a millionth of a second below zero when the epsilon let a step run early; the
    // next frame makes up for it.
    accumulator_ -= h * n;
    // Time beyond the cap is dropped.
    if (accumulator_ + kStepEpsilon >= h) accumulator_ = std::fmod(accumulator_, h);
}

// Runs one step at once, even while paused, and leaves the accumulated frame time alone.
void PhysicsWorld::step() {
    if (locked_) {
        log("Physics: a step was asked for inside a step; ignored");
        return;
    }
    runSteps(1);
}

// One frame's round trip: node moves go into the bodies, the solver runs, then the results go back
// to the nodes. Pushing first matters, because syncNodes would otherwise overwrite positions the
// game has just set.
void PhysicsWorld::runSteps(int n) {
    pushNodeMoves(n);
    if (n == 0) return;
    for (int i = 0; i < n; ++i)
        solveStep();
    // Kinematic bodies driven by their nodes end exactly where the nodes are, with the
    // velocity they had before.
    for (auto& b : driven_) {
        b->placeAt(b->driveTarget_, b->driveRotation_);
        cpBodySetVelocity(cp(b->native_), cpv(b->savedVelocity_.x, b->savedVelocity_.y));
        cpBodySetAngularVelocity(cp(b->native_), b->savedAngularVelocity_);
    }
    driven_.clear();
    syncNodes();
}

// With the defaults, 1/60 is solved as four parts of 1/240 second. steps_ counts whole steps, not
// parts.
void PhysicsWorld::solveStep() {
    const double part = def_.stepSeconds / def_.subSteps;
    for (int i = 0; i < def_.subSteps; ++i) {
        // The solver's space must not change while it steps. Under the lock, change() queues
        // additions and removals, and flush() carries them out after this part, so they count from
        // the next part on.
        locked_ = true;
        cpSpaceStep(cp(space_), part);
        locked_ = false;
        flush();
    }
    ++steps_;
}

// Finds nodes moved since the last sync by comparing them with the recorded position and rotation.
// The exact comparison works because those records are read back from the node itself.
void PhysicsWorld::pushNodeMoves(int steps) {
    ParentSpace space(spaceNode_.get());
    for (auto& ref : bodies_) {
        PhysicsBody& b = *ref;
        Node* node = b.node_;
        if (!node || !node->isRunning()) continue;
        if (b.synced_ && node->getPosition() == b.syncedPosition_ &&
            node->getRotation() == b.syncedRotation_)
            continue;
        if (b.type_ != PhysicsBodyType::Kinematic) {
            placeFromNode(b, space);
            continue;
        }
        // A kinematic body (a drag anchor) travels to its node over the frame's steps, so that
        // what it is joined to or pushes feels its speed; without steps it waits.
        if (steps == 0) continue;
        Vec2 target;
        float rotation;
        // Recorded before the placement is checked, so a node with a bad placement is logged once
        // and not again until it changes.
        b.synced_ = true;
        b.syncedPosition_ = node->getPosition();
        b.syncedRotation_ = node->getRotation();
        if (!space.placementOf(*node, target, rotation)) continue;
        cpBody* body = cp(b.native_);
        const double time = def_.stepSeconds * steps;
        const cpVect from = cpBodyGetPosition(body);
        const cpVect v = cpBodyGetVelocity(body);
        // Set aside because the speeds set below are just for the journey; runSteps puts these
        // back after the last step.
        b.savedVelocity_ = {static_cast<float>(v.x), static_cast<float>(v.y)};
        b.savedAngularVelocity_ = cpBodyGetAngularVelocity(body);
        b.driveTarget_ = target;
        b.driveRotation_ = rotation;
        // Distance over the time of all steps: 10 points in two steps of 1/60 gives 300 points per
        // second.
        cpBodySetVelocity(body, cpv((target.x - from.x) / time, (target.y - from.y) / time));
        // The target is turned into counterclockwise radians first: 90 degrees clockwise becomes
        // about -1.57, which from angle 0 in one step of 1/60 makes about -94 radians per second.
        cpBodySetAngularVelocity(body,
                                 (-rotation / kDegreesPerRadian - cpBodyGetAngle(body)) / time);
        driven_.emplace_back(&b);
    }
}

// Puts the body straight at its node, without a journey. If the placement is not finite the body
// stays where it was, but the node counts as synced.
void PhysicsWorld::placeFromNode(PhysicsBody& b, ParentSpace& space) {
    const Node& node = *b.node_;
    b.synced_ = true;
    b.syncedPosition_ = node.getPosition();
    b.syncedRotation_ = node.getRotation();
    Vec2 world;
    float rotation;
    if (space.placementOf(node, world, rotation)) b.placeAt(world, rotation);
}

// The reverse of pushNodeMoves: solver positions become node positions in each parent's space.
// Static bodies are left out because they follow their nodes.
void PhysicsWorld::syncNodes() {
    ParentSpace space(spaceNode_.get());
    for (auto& ref : bodies_) {
        PhysicsBody& b = *ref;
        Node* node = b.node_;
        if (b.type_ == PhysicsBodyType::Static || !node || !node->isRunning()) continue;
        space.use(node->getParent());
        cpBody* body = cp(b.native_);
        const cpVect p = cpBodyGetPosition(body);
        const Vec2 local =
            space.fromWorld.apply({static_cast<float>(p.x), static_cast<float>(p.y)});
        // The parent's own turn is taken off: a body at -120 clockwise degrees under a parent at
        // 30 gives its node -150.
        const float rotation =
            static_cast<float>(-cpBodyGetAngle(body) * kDegreesPerRadian) - space.rotation;
        if (!(local == node->getPosition())) node->setPosition(local);
        if (rotation != node->getRotation()) node->setRotation(rotation);
        // With the cached parent cleared, the next use() works the transform out anew, even for
        // the same parent.
        if (node->getChildrenCount() > 0) space.parent = nullptr;  // a parent just moved
        b.synced_ = true;
        // Read back from the node instead of copied from the solver, so the next comparison in
        // pushNodeMoves is with exactly what the node returns.
        b.syncedPosition_ = node->getPosition();
        b.syncedRotation_ = node->getRotation();
    }
}

// Covers position, angle and velocities of the bodies in the space, in the order they entered. Two
// worlds with equal bodies added in a different order can give different hashes; joints and masses
// are not included.
uint64_t PhysicsWorld::stateHash() const {
    uint64_t h = kFnvOffset;
    for (auto& ref : bodies_) {
        const cpBody* body = cp(ref->native_);
        const cpVect p = cpBodyGetPosition(body);
        const cpVect v = cpBodyGetVelocity(body);
        hashDouble(h, p.x);
        hashDouble(h, p.y);
        hashDouble(h, cpBodyGetAngle(body));
        hashDouble(h, v.x);
        hashDouble(h, v.y);
        hashDouble(h, cpBodyGetAngularVelocity(body));
    }
    return h;
}

// The one gate for adding and removing: callers first set wanted_ on the item, and the change is
// made now or after the current solver part.
template <typename T>
void PhysicsWorld::change(T* item) {
    if (locked_)
        queue(item);
    else
        apply(item);
}

void PhysicsWorld::attachBody(PhysicsBody* body) {
    if (!body) return;
    if (body->world_ && body->world_ != this) body->world_->detachBody(body);
    // Both are set at once, even if the body enters the space later. wanted_ is the latest wish
    // and inSpace_ the actual state; apply() brings the two together.
    body->world_ = this;
    body->wanted_ = true;
    change(body);
}

void PhysicsWorld::detachBody(PhysicsBody* body) {
    if (!body || body->world_ != this) return;
    body->wanted_ = false;
    // Joints are dropped ahead of the body so that no constraint is left pointing at a body
    // outside the space.
    dropJointsOf(body);
    change(body);
}

bool PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (!joint) return false;
    if (joint->world_ == this && joint->wanted_) return true;
    if (joint->world_ && joint->world_ != this) {
        log("Physics: a joint is already in another world");
        return false;
    }
    for (PhysicsBody* b : {joint->a_.get(), joint->b_.get()}) {
        // Tests the wish, not inSpace_, so a body attached earlier in the same step qualifies: it
        // was queued ahead of the joint and enters first.
        if (b->world_ != this || !b->wanted_) {
            log("Physics: a joint's body is not in this world; the joint is not added");
            return false;
        }
    }
    joint->world_ = this;
    joint->wanted_ = true;
    change(joint);
    return true;
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint) {
    if (!joint || joint->world_ != this) return;
    joint->wanted_ = false;
    change(joint);
}

void PhysicsWorld::dropJointsOf(PhysicsBody* body) {
    // Runs backwards because change() may remove the joint from this very list at once. The bounds
    // check covers a list that shrank by more than one. When changes are queued, the list stays as
    // it is until flush().
    for (size_t i = body->joints_.size(); i-- > 0;) {
        if (i >= body->joints_.size()) continue;
        PhysicsJoint* j = body->joints_[i];
        j->wanted_ = false;
        change(j);
    }
}

void PhysicsWorld::queue(PhysicsBody* body) {
    // One entry per item is enough, since apply() reads wanted_ when the queue is flushed. A body
    // attached and then detached within one step is thus never put into the space.
    if (body->pending_) return;
    body->pending_ = true;
    pending_.push_back({body, nullptr});
}

void PhysicsWorld::queue(PhysicsJoint* joint) {
    if (joint->pending_) return;
    joint->pending_ = true;
    pending_.push_back({nullptr, joint});
}

void PhysicsWorld::flush() {
    while (!pending_.empty()) {
        // The swap leaves pending_ empty for whatever gets queued while this batch is applied, and
        // the outer loop picks that up. Both vectors keep their capacity.
        flushing_.swap(pending_);
        for (auto& p : flushing_) {
            if (p.body) {
                p.body->pending_ = false;
                // The item may have been taken over by another world or let go since it was
                // queued; then it is no longer this world's to change.
                if (p.body->world_ == this) apply(p.body.get());
            } else {
                p.joint->pending_ = false;
                if (p.joint->world_ == this) apply(p.joint.get());
            }
        }
        flushing_.clear();
    }
    // Dead listeners are erased here and not in contactBegan, which is walking the list by index
    // at that time.
    if (listenersHaveGaps_) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [](const RefPtr<PhysicsContactListener>& l) {
                                            return !l->isRegistered() || !l->getOwner();
                                        }),
                         listeners_.end());
        listenersHaveGaps_ = false;
    }
}

void PhysicsWorld::apply(PhysicsBody* body) {
    // Erasing the body from bodies_ may drop the last other reference, so this one keeps it alive
    // to the end of the function.
    RefPtr<PhysicsBody> keep(body);
    cpSpace* space = cp(space_);
    cpBody* nb = cp(body->native_);
    if (body->wanted_ && !body->inSpace_) {
        // Placed before entering the space, so the first step does not see the body at an outdated
        // position.
        if (body->node_ && body->node_->isRunning()) {
            ParentSpace ps(spaceNode_.get());
            placeFromNode(*body, ps);
        }
        cpSpaceAddBody(space, nb);
        for (auto& s : body->shapes_)
            for (size_t i = 0; i < s->partCount(); ++i)
                cpSpaceAddShape(space, cp(s->part(i)));
        body->inSpace_ = true;
        // A body that leaves and returns gets a new, higher number; queryPoint sorts by it.
        body->order_ = nextOrder_++;
        bodies_.push_back(body);
    } else if (!body->wanted_ && body->inSpace_) {
        dropJointsOf(body);
        for (auto& s : body->shapes_)
            for (size_t i = 0; i < s->partCount(); ++i)
                cpSpaceRemoveShape(space, cp(s->part(i)));
        cpSpaceRemoveBody(space, nb);
        body->inSpace_ = false;
        body->world_ = nullptr;
        // If the body is attached again, its node is treated as moved and the body is placed anew.
        body->synced_ = false;
        bodies_.erase(std::find(bodies_.begin(), bodies_.end(), body));
    } else if (!body->wanted_) {
        // The wish was withdrawn before the body entered the space, so there is just the link to
        // undo.
        body->world_ = nullptr;
    }
}

void PhysicsWorld::apply(PhysicsJoint* joint) {
    RefPtr<PhysicsJoint> keep(joint);
    cpSpace* space = cp(space_);
    if (joint->wanted_ && !joint->native_) {
        PhysicsBody* a = joint->a_.get();
        PhysicsBody* b = joint->b_.get();
        // A body can have been detached between addJoint and this call. The joint is then given up
        // without a log line and can be added again later.
        if (!a->inSpace_ || !b->inSpace_ || a->world_ != this || b->world_ != this) {
            joint->wanted_ = false;
            joint->world_ = nullptr;
            return;
        }
        const cpVect p = cpv(joint->point_.x, joint->point_.y);
        cpBody* na = cp(a->native_);
        cpBody* nb = cp(b->native_);
        cpConstraint* c =
            cpPivotJointNew2(na, nb, cpBodyWorldToLocal(na, p), cpBodyWorldToLocal(nb, p));
        cpConstraintSetMaxForce(c, joint->maxForce_);
        cpSpaceAddConstraint(space, c);
        joint->native_ = native::as<native::Constraint>(c);
        a->joints_.push_back(joint);
        b->joints_.push_back(joint);
        joints_.push_back(joint);
    } else if (!joint->wanted_ && joint->native_) {
        cpConstraint* c = cp(joint->native_);
        cpSpaceRemoveConstraint(space, c);
        cpConstraintFree(c);
        // Must follow the free at once: the joint's destructor frees whatever native_ still names.
        joint->native_ = nullptr;
        joint->world_ = nullptr;
        for (PhysicsBody* b : {joint->a_.get(), joint->b_.get()}) {
            auto it = std::find(b->joints_.begin(), b->joints_.end(), joint);
            if (it != b->joints_.end()) b->joints_.erase(it);
        }
        joints_.erase(std::find(joints_.begin(), joints_.end(), joint));
    } else if (!joint->wanted_) {
        joint->world_ = nullptr;
    }
}

void PhysicsWorld::queryPoint(Vec2 worldPoint, std::vector<PhysicsShape*>& out) const {
    out.clear();
    if (!finite(worldPoint)) return;
    // The solver counts only points strictly closer than the distance: a hair above 0 takes in
    // points on an edge.
    constexpr double kOnEdge = 1e-4;
    // An edge box can be hit through several of its four parts, which share one PhysicsShape, so
    // the callback adds a shape just once.
    cpSpacePointQuery(
        cp(space_), cpv(worldPoint.x, worldPoint.y), kOnEdge, CP_SHAPE_FILTER_ALL,
        [](cpShape* s, cpVect, cpFloat, cpVect, void* data) {
            auto* list = static_cast<std::vector<PhysicsShape*>*>(data);
            PhysicsShape* shape = shapeOf(s);
            if (std::find(list->begin(), list->end(), shape) == list->end()) list->push_back(shape);
        },
        &out);
    // During a step, a detached body is still in the space until the flush; callers should not get
    // its shapes.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](PhysicsShape* s) { return !s->getBody()->wanted_; }),
              out.end());
    auto indexIn = [](const PhysicsShape* s) {
        const PhysicsBody* b = s->getBody();
        for (size_t i = 0; i < b->getShapeCount(); ++i)
            if (b->getShape(i) == s) return i;
        return size_t{0};
    };
    // The solver's order of hits is not something to rely on. Sorting by entry into the world,
    // then by place in the body, makes the result repeatable, with the longest-present body first.
    std::sort(out.begin(), out.end(), [&](const PhysicsShape* x, const PhysicsShape* y) {
        if (x->getBody() != y->getBody()) return x->getBody()->order_ < y->getBody()->order_;
        return indexIn(x) < indexIn(y);
    });
}

std::vector<PhysicsShape*> PhysicsWorld::getShapesAtPoint(Vec2 worldPoint) const {
    std::vector<PhysicsShape*> out;
    queryPoint(worldPoint, out);
    return out;
}

PhysicsContactListener* PhysicsWorld::addContactListener(
    Node* owner, PhysicsContactListener::BeginHandler onBegin) {
    if (!owner) {
        log("Physics: a contact listener needs a node to belong to");
        return nullptr;
    }
    PhysicsContactListener* listener = PhysicsContactListener::create(std::move(onBegin));
    // The owner holds the listener as one of its event listeners; once getOwner() gives null, the
    // world skips the listener and later erases it.
    owner->addEventListener(listener);
    listener->setRegistered(true);
    listeners_.emplace_back(listener);
    return listener;
}

void PhysicsWorld::removeContactListener(PhysicsContactListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    listener->setRegistered(false);
    if (Node* owner = listener->getOwner()) owner->removeEventListener(listener);
    // Within a step the listener is just marked, as contactBegan may be in its loop; the flush
    // after this solver part erases it. Outside a step that happens right away.
    listenersHaveGaps_ = true;
    if (!locked_) flush();
}

bool PhysicsWorld::contactBegan(native::Shape* /*a*/, native::Shape* /*b*/,
                                const PhysicsContact& contact) {
    // A body detached earlier in this solver part is still in the space. Its contact is accepted
    // without telling the listeners.
    if (!contact.bodyA->wanted_ || !contact.bodyB->wanted_) return true;
    bool accept = true;
    // The count is fixed first, so a listener added by a handler does not hear of this contact,
    // just of later ones.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        // A counted copy, because a handler can add listeners, which may move the vector's
        // storage, or remove the one being called.
        RefPtr<PhysicsContactListener> l = listeners_[i];
        Node* owner = l->getOwner();
        if (!owner || !l->isRegistered()) {
            listenersHaveGaps_ = true;
            continue;
        }
        if (!l->isEnabled() || !owner->isRunning() || owner->isFrozen() || !l->onContactBegin)
            continue;
        RefPtr<Node> keepOwner(owner);
        // One refusal is enough to reject the contact, but the remaining listeners are still
        // called.
        if (!l->onContactBegin(contact)) accept = false;
        // A listener may have removed one of the bodies: the others hear no more of it.
        if (!contact.bodyA->wanted_ || !contact.bodyB->wanted_) break;
    }
    return accept;
}

// Reads shapes back from the solver, not from their definitions, so the outlines show what really
// collides.
void PhysicsWorld::drawDebug(Renderer& renderer, const Affine& worldToView) const {
    constexpr Color4B kDynamic{60, 255, 60, 255};
    constexpr Color4B kStatic{60, 160, 255, 255};
    constexpr Color4B kKinematic{255, 220, 40, 255};
    constexpr Color4B kJoint{255, 60, 255, 255};
    constexpr float kLine = 1.5f;
    for (auto& ref : bodies_) {
        const PhysicsBody& b = *ref;
        const Color4B color = b.type_ == PhysicsBodyType::Dynamic  ? kDynamic
                              : b.type_ == PhysicsBodyType::Static ? kStatic
                                                                   : kKinematic;
        const cpBody* body = cp(b.native_);
        for (auto& s : b.shapes_) {
            for (size_t i = 0; i < s->partCount(); ++i) {
                const cpShape* shape = cp(s->part(i));
                switch (s->getKind()) {
                    case PhysicsShapeKind::Box: {
                        const int count = cpPolyShapeGetCount(shape);
                        for (int k = 0; k < count; ++k) {
                            cpVect p0 = cpBodyLocalToWorld(body, cpPolyShapeGetVert(shape, k));
                            // The remainder wraps the last corner to the first and closes the
                            // outline: with four corners, k = 3 joins corner 3 to corner 0.
                            cpVect p1 = cpBodyLocalToWorld(
                                body, cpPolyShapeGetVert(shape, (k + 1) % count));
                            drawLine(renderer, worldToView, p0, p1, kLine, color);
                        }
                        break;
                    }
                    case PhysicsShapeKind::Circle: {
                        const cpVect c = cpBodyLocalToWorld(body, cpCircleShapeGetOffset(shape));
                        const double r = cpCircleShapeGetRadius(shape);
                        const double angle = cpBodyGetAngle(body);
                        constexpr int kSides = 24;
                        for (int k = 0; k < kSides; ++k) {
                            // Starting at the body's angle makes the outline turn with the body;
                            // each of the 24 sides spans 15 degrees.
                            const double t0 = angle + 2 * std::numbers::pi * k / kSides;
                            const double t1 = angle + 2 * std::numbers::pi * (k + 1) / kSides;
                            drawLine(renderer, worldToView, cpvadd(c, cpvmult(cpvforangle(t0), r)),
                                     cpvadd(c, cpvmult(cpvforangle(t1), r)), kLine, color);
                        }
                        // A radius shows which way the circle is turned.
                        drawLine(renderer, worldToView, c,
                                 cpvadd(c, cpvmult(cpvforangle(angle), r)), kLine, color);
                        break;
                    }
                    case PhysicsShapeKind::EdgeBox: {
                        const cpVect a = cpBodyLocalToWorld(body, cpSegmentShapeGetA(shape));
                        const cpVect e = cpBodyLocalToWorld(body, cpSegmentShapeGetB(shape));
                        // A segment's radius is half its thickness: 0.5 gives a width of 1, which
                        // the max below raises to 1.5.
                        const float width = static_cast<float>(cpSegmentShapeGetRadius(shape) * 2);
                        drawLine(renderer, worldToView, a, e, std::max(kLine, width), color);
                        break;
                    }
                }
            }
        }
    }
    for (auto& j : joints_) {
        const Vec2 a = j->getAnchorA(), b = j->getAnchorB();
        const Vec2 ca = j->a_->getPosition(), cb = j->b_->getPosition();
        drawLine(renderer, worldToView, cpv(ca.x, ca.y), cpv(a.x, a.y), kLine, kJoint);
        drawLine(renderer, worldToView, cpv(cb.x, cb.y), cpv(b.x, b.y), kLine, kJoint);
        // Shrinks to nothing while the joint holds; a visible line here is the gap that opens
        // under a force limit.
        drawLine(renderer, worldToView, cpv(a.x, a.y), cpv(b.x, b.y), kLine * 2, kJoint);
        // A short, thick line serves as the marker: 8 long and 8 wide, it is a square around the
        // first anchor when the view is not scaled.
        drawLine(renderer, worldToView, cpv(a.x - 4, a.y), cpv(a.x + 4, a.y), 8, kJoint);
    }
}

PhysicsContactListener* PhysicsContactListener::create(BeginHandler onBegin) {
    return makeAutoreleased<PhysicsContactListener>(std::move(onBegin));
}

}  // namespace engine
