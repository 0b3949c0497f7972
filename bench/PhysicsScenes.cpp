// The boss worlds' physics patterns through the engine and directly on the solver.
#include "bench/PhysicsScenes.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace bench {

using namespace engine;

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr uint32_t kLogTag = 0x80;

// The same rotations and throws on both sides.
struct Draws {
    // A linear congruential generator on wrapping 32-bit arithmetic. Each pattern owns one that
    // starts from this fixed state, so both sides draw the same numbers as long as they ask for
    // them in the same order.
    uint32_t state = 12345;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very short cycles, and callers take `% 2`,
        // so the lowest eight are dropped and the next 23 kept.
        return (state >> 8) & 0x7FFFFF;
    }
};

struct LogPlace {
    Vec2 position;
    float rotation;  // clockwise degrees
};

// Shared by both pattern classes and not stored per pattern: the make functions set it, and
// dropLogs and throwRocks read it when they are called. Add a pattern's bodies before making
// another with a different scale.
float gScale = 1;

// Fills a column of seven upwards before moving one column right. At scale 1, index 9 gives column
// 1, row 2, so x = 180 + 75 = 255 and y = 2 * 41.6 + 768 = 851.2. It takes two draws per log, the
// size (0 to 19 degrees) and then the sign.
LogPlace logPlace(int index, Draws& draws) {
    const int i = index / 7, j = index % 7;
    const float size = static_cast<float>(draws.next() % 20);
    const float rotation = draws.next() % 2 ? size : -size;
    const float w = kLogWidth * gScale, h = kLogHeight * gScale;
    return {{i * w * 1.2f + w / 2, j * h * 1.3f + kHeight}, rotation};
}

// Takes two draws on either branch, which keeps the sequence aligned between the patterns. The
// vertical speed is a multiple of 70, from -840 to 0 when down and from 0 to 560 otherwise.
Vec2 rockVelocity(Draws& draws) {
    const bool down = draws.next() % 2;
    const float vy = down ? -70.0f * static_cast<float>(draws.next() % 13)
                          : 70.0f * static_cast<float>(draws.next() % 9);
    return {-800, vy};
}

const Vec2 kRockStart{0.8f * kWidth, 0.6f * kHeight};

// A circle of radius 150 whose centre lies 150 to the left of the start, so the offset is zero
// when t is 0. One turn takes about 126 frames, and the second anchor runs one radian ahead of the
// first.
Vec2 dragOffset(int frame, int k) {
    const double t = frame * 0.05 + k;
    return {static_cast<float>(150 * std::cos(t) - 150), static_cast<float>(150 * std::sin(t))};
}

// Works through the one global Director, which both the constructor and the destructor reset, so
// two of these cannot be alive together. The scene, world and node pointers are kept without
// retaining them.
class EnginePattern : public PhysicsPattern {
  public:
    EnginePattern(bool forest, const PhysicsWorldDef& def) {
        Director& d = Director::instance();
        d.reset();
        d.setView(HeadlessView::create("bench", {kWidth, kHeight}));
        // Sub-steps and iterations come from the caller, but gravity is replaced to match the -400
        // that BarePattern sets on its space.
        PhysicsWorldDef w = def;
        w.gravity = {0, -400};
        scene_ = Scene::createWithPhysics(w);
        d.runWithScene(scene_);
        world_ = scene_->getPhysicsWorld();
        layer_ = Node::create();
        scene_->addChild(layer_);
        PhysicsBodyDef edge;
        edge.type = PhysicsBodyType::Static;
        edge.contactTestMask = kPhysicsAllBits;
        Node* frame = Node::create();
        if (forest) {
            edge.shapes.push_back(PhysicsShapeDef::edgeBox({5 * kWidth, 2 * kHeight}, {}, 3));
            frame->setPosition(0.5f * kWidth, 1.14f * kHeight);
        } else {
            edge.shapes.push_back(PhysicsShapeDef::edgeBox({2 * kWidth, 0.86f * kHeight}, {}, 3));
            frame->setPosition(0.5f * kWidth, 0.57f * kHeight);
            // Registered for the ice only, so contacts() stays 0 in the forest, as it does in
            // BarePattern.
            world_->addContactListener(layer_, [this](const PhysicsContact&) {
                ++contacts_;
                return true;
            });
        }
        frame->setPhysicsBody(PhysicsBody::create(edge));
        scene_->addChild(frame);
    }
    ~EnginePattern() override { Director::instance().reset(); }

    // Updates the world directly instead of running the director's main loop, so no drawing enters
    // the timing. Anchors move first, so this frame's steps already pull towards their new places.
    void frame() override {
        ++frames_;
        for (size_t k = 0; k < anchors_.size(); ++k)
            anchors_[k]->setPosition(anchorStart_[k] + dragOffset(frames_, static_cast<int>(k)));
        world_->update(kFrame);
    }

    // Places restart at index 0 on each call while the draws carry on, so a second drop uses the
    // same spots with new rotations. Let earlier logs fall clear first.
    void dropLogs(int count) override {
        for (int n = 0; n < count; ++n) {
            const LogPlace place = logPlace(n, draws_);
            PhysicsBodyDef def;
            def.shapes.push_back(PhysicsShapeDef::box(
                {kLogWidth * gScale, 0.8f * kLogHeight * gScale}, {100.5f, 0, 0.7f}));
            def.addedMass = 50000;
            def.tag = kLogTag;
            def.velocity = {0, -900};
            Node* log = Node::create();
            log->setPosition(place.position);
            log->setRotation(place.rotation);
            log->setPhysicsBody(PhysicsBody::create(def));
            layer_->addChild(log, 15);
            logs_.push_back(log);
        }
    }

    // Takes the oldest bodies, and makes fewer drags when fewer than two exist. The path's phase
    // follows frames_, counted from construction, so both patterns must have run equally many
    // frames before this call to drag alike.
    void addDrags() override {
        for (int k = 0; k < 2 && k < static_cast<int>(logs_.size()); ++k) {
            PhysicsBody* log = logs_[static_cast<size_t>(k)]->getPhysicsBody();
            Vec2 p = log->getPosition();
            PhysicsBodyDef def;
            def.type = PhysicsBodyType::Kinematic;
            Node* anchor = Node::create();
            anchor->setPosition(p);
            anchor->setPhysicsBody(PhysicsBody::create(def));
            layer_->addChild(anchor);
            // A force limit proportional to mass caps the pull at an acceleration of 5000 whatever
            // the log weighs, 12.5 times gravity.
            world_->addJoint(
                PhysicsJoint::createPin(anchor->getPhysicsBody(), log, p, 5000 * log->getMass()));
            anchors_.push_back(anchor);
            anchorStart_.push_back(p);
        }
    }

    void throwRocks(int count) override {
        for (int n = 0; n < count; ++n) {
            PhysicsBodyDef def;
            def.shapes.push_back(PhysicsShapeDef::circle(kRockRadius * gScale, {10, 1, 0}));
            def.gravityEnabled = false;
            def.contactTestMask = kPhysicsAllBits;
            def.velocity = rockVelocity(draws_);
            Node* rock = Node::create();
            // Five start heights 75 points apart, from 310.8 to 610.8. Rocks n and n + 5 start at
            // the same point and differ only in their drawn velocity.
            rock->setPosition(
                kRockStart.x,
                kRockStart.y + static_cast<float>(n % 5) * 2.5f * kRockRadius - 5 * kRockRadius);
            rock->setPhysicsBody(PhysicsBody::create(def));
            layer_->addChild(rock, 1);
            logs_.push_back(rock);
        }
    }

    // One floor height serves both scenes: the ice edge's bottom is 0.57 H - 0.43 H = 0.14 H, the
    // same as the forest's. The list holds rocks as well as logs.
    int bodiesBelowFloor() const override {
        int n = 0;
        for (Node* log : logs_)
            if (log->getPositionY() < kFloorY - kLogHeight) ++n;
        return n;
    }
    int contacts() const override { return contacts_; }

  private:
    Scene* scene_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    Node* layer_ = nullptr;
    std::vector<Node*> logs_;
    std::vector<Node*> anchors_;
    std::vector<Vec2> anchorStart_;
    Draws draws_;
    int frames_ = 0;
    int contacts_ = 0;
};

// The same scenes written directly against the solver, with nodes set by hand from the bodies.
class BarePattern : public PhysicsPattern {
  public:
    BarePattern(bool forest, const PhysicsWorldDef& def) : def_(def) {
        space_ = cpSpaceNew();
        cpSpaceSetIterations(space_, def.iterations);
        cpSpaceSetGravity(space_, cpv(0, -400));
        cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
        handler->userData = this;
        // Chipmunk takes a plain function pointer, so the lambda captures nothing and reaches the
        // pattern through userData.
        handler->beginFunc = [](cpArbiter* arb, cpSpace*, cpDataPointer data) -> cpBool {
            CP_ARBITER_GET_BODIES(arb, a, b);
            auto* self = static_cast<BarePattern*>(data);
            // Body user data serves only as a flag for being counted. Rocks and the ice edge carry
            // it, so rock against rock and rock against edge both count; logs and the forest edge
            // do not.
            if (cpBodyGetUserData(a) && cpBodyGetUserData(b)) ++self->contacts_;
            return cpTrue;
        };
        const double w = forest ? 5 * kWidth : 2 * kWidth;
        const double h = forest ? 2 * kHeight : 0.86 * kHeight;
        const cpVect c =
            forest ? cpv(0.5 * kWidth, 1.14 * kHeight) : cpv(0.5 * kWidth, 0.57 * kHeight);
        edge_ = cpBodyNewStatic();
        cpBodySetPosition(edge_, c);
        cpBodySetUserData(edge_, forest ? nullptr : this);  // the ice edge reports contacts
        cpSpaceAddBody(space_, edge_);
        // Corners are relative to the body's centre, and the modulo below closes the loop. In the
        // forest the bottom edge lies at 875.52 - 768 = 107.52, which is kFloorY.
        const cpVect k[4] = {cpv(-w / 2, -h / 2), cpv(w / 2, -h / 2), cpv(w / 2, h / 2),
                             cpv(-w / 2, h / 2)};
        for (int i = 0; i < 4; ++i) {
            cpShape* s =
                cpSpaceAddShape(space_, cpSegmentShapeNew(edge_, k[i], k[(i + 1) % 4], 1.5));
            // Chipmunk multiplies the values of the two touching shapes by default: a log's 0
            // gives no bounce here, and a rock's 1 gives 0.5.
            cpShapeSetElasticity(s, 0.5);
            cpShapeSetFriction(s, 0.5);
            shapes_.push_back(s);
        }
    }
    ~BarePattern() override {
        // Constraints and shapes point at bodies, so they go first. cpSpaceFree does not free what
        // was added to the space, hence the removal and freeing by hand.
        for (cpConstraint* c : joints_) {
            cpSpaceRemoveConstraint(space_, c);
            cpConstraintFree(c);
        }
        for (cpShape* s : shapes_) {
            cpSpaceRemoveShape(space_, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies_) {
            cpSpaceRemoveBody(space_, b);
            cpBodyFree(b);
        }
        for (cpBody* b : anchors_) {
            cpSpaceRemoveBody(space_, b);
            cpBodyFree(b);
        }
        cpSpaceRemoveBody(space_, edge_);
        cpBodyFree(edge_);
        cpSpaceFree(space_);
        for (Node* n : nodes_)
            n->release();
    }

    void frame() override {
        ++frames_;
        for (size_t k = 0; k < anchors_.size(); ++k) {
            // Setting the position leaves the anchor's velocity at zero; the joint drags the log
            // by correcting the gap between them.
            const Vec2 p = anchorStart_[k] + dragOffset(frames_, static_cast<int>(k));
            cpBodySetPosition(anchors_[k], cpv(p.x, p.y));
        }
        // Runs exactly one fixed step per frame, cut into equal parts. This covers the same time
        // as the engine's update only while stepSeconds equals kFrame.
        const double part = def_.stepSeconds / def_.subSteps;
        for (int i = 0; i < def_.subSteps; ++i)
            cpSpaceStep(space_, part);
        // Relies on add() pushing a body and its node together, so equal indexes belong together.
        // The edge and the anchors have no node here.
        for (size_t i = 0; i < nodes_.size(); ++i) {
            const cpVect p = cpBodyGetPosition(bodies_[i]);
            nodes_[i]->setPosition(static_cast<float>(p.x), static_cast<float>(p.y));
            nodes_[i]->setRotation(static_cast<float>(-cpBodyGetAngle(bodies_[i]) * kDegrees));
        }
    }

    void dropLogs(int count) override {
        for (int n = 0; n < count; ++n) {
            const LogPlace place = logPlace(n, draws_);
            const double bw = kLogWidth * gScale, bh = 0.8 * kLogHeight * gScale;
            // At scale 1 this is 150 * 25.6 * 100.5 = 385920, and the added 50000 brings the mass
            // to 435920. Moment grows linearly with mass, so multiplying by mass / densityMass
            // spreads the extra mass evenly over the box.
            const double densityMass = bw * bh * 100.5;
            const double mass = densityMass + 50000;
            cpBody* b = cpSpaceAddBody(
                space_, cpBodyNew(mass, cpMomentForBox(densityMass, bw, bh) * mass / densityMass));
            cpBodySetPosition(b, cpv(place.position.x, place.position.y));
            // Nodes turn clockwise in degrees, Chipmunk anticlockwise in radians, so 10 degrees
            // becomes about -0.175. frame() converts back the same way.
            cpBodySetAngle(b, -place.rotation / kDegrees);
            cpBodySetVelocity(b, cpv(0, -900));
            cpShape* s = cpSpaceAddShape(space_, cpBoxShapeNew(b, bw, bh, 0));
            cpShapeSetElasticity(s, 0);
            cpShapeSetFriction(s, 0.7);
            add(b, s);
        }
    }

    void addDrags() override {
        for (size_t k = 0; k < 2 && k < bodies_.size(); ++k) {
            cpBody* log = bodies_[k];
            const cpVect p = cpBodyGetPosition(log);
            cpBody* anchor = cpSpaceAddBody(space_, cpBodyNewKinematic());
            cpBodySetPosition(anchor, p);
            // The joint's two ends coincide at the log's position when it is made, so it starts
            // without any correction to apply.
            cpConstraint* j = cpSpaceAddConstraint(
                space_, cpPivotJointNew2(anchor, log, cpvzero, cpBodyWorldToLocal(log, p)));
            cpConstraintSetMaxForce(j, 5000 * cpBodyGetMass(log));
            joints_.push_back(j);
            anchors_.push_back(anchor);
            anchorStart_.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        }
    }

    void throwRocks(int count) override {
        for (int n = 0; n < count; ++n) {
            const double r = kRockRadius * gScale;
            const double mass = std::numbers::pi * r * r * 10;
            cpBody* b =
                cpSpaceAddBody(space_, cpBodyNew(mass, cpMomentForCircle(mass, 0, r, cpvzero)));
            cpBodySetPosition(
                b, cpv(kRockStart.x, kRockStart.y + (n % 5) * 2.5 * kRockRadius - 5 * kRockRadius));
            const Vec2 v = rockVelocity(draws_);
            cpBodySetVelocity(b, cpv(v.x, v.y));
            // The space's gravity acts on every dynamic body, so each rock swaps it for zero in
            // its own velocity update. This matches gravityEnabled = false on the engine side.
            cpBodySetVelocityUpdateFunc(b, [](cpBody* body, cpVect, cpFloat damping, cpFloat dt) {
                cpBodyUpdateVelocity(body, cpvzero, damping, dt);
            });
            cpBodySetUserData(b, this);
            cpShape* s = cpSpaceAddShape(space_, cpCircleShapeNew(b, r, cpvzero));
            cpShapeSetElasticity(s, 1);
            cpShapeSetFriction(s, 0);
            add(b, s);
        }
    }

    int bodiesBelowFloor() const override {
        int n = 0;
        for (cpBody* b : bodies_)
            if (cpBodyGetPosition(b).y < kFloorY - kLogHeight) ++n;
        return n;
    }
    int contacts() const override { return contacts_; }

  private:
    void add(cpBody* b, cpShape* s) {
        bodies_.push_back(b);
        shapes_.push_back(s);
        Node* node = Node::create();
        // Node::create hands over no lasting reference, so the pattern takes its own and the
        // destructor releases it.
        node->retain();
        nodes_.push_back(node);
    }

    PhysicsWorldDef def_;
    cpSpace* space_ = nullptr;
    cpBody* edge_ = nullptr;
    std::vector<cpBody*> bodies_;
    std::vector<cpShape*> shapes_;
    std::vector<cpConstraint*> joints_;
    std::vector<cpBody*> anchors_;
    std::vector<Vec2> anchorStart_;
    std::vector<Node*> nodes_;
    Draws draws_;
    int frames_ = 0;
    int contacts_ = 0;
};

}  // namespace

std::unique_ptr<PhysicsPattern> makeEnginePattern(bool forest, const PhysicsWorldDef& def,
                                                  float scale) {
    gScale = scale;
    return std::make_unique<EnginePattern>(forest, def);
}

// Of `def`, the bare pattern reads only the iterations, stepSeconds and subSteps; other settings
// have no effect on it.
std::unique_ptr<PhysicsPattern> makeBarePattern(bool forest, const PhysicsWorldDef& def,
                                                float scale) {
    gScale = scale;
    return std::make_unique<BarePattern>(forest, def);
}

}  // namespace bench
