// The physics world a scene can carry: gravity, bodies, joints, point queries and contact
// listeners, advanced in fixed steps. Bodies, shapes and joints are never added to or removed
// from the solver inside a step: what is asked for during one (from a contact listener, say)
// happens right after it, in the order it was asked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/physics/NativeHandles.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsDefs.h"
#include "engine/physics/PhysicsJoint.h"

namespace engine {

class Node;
class Renderer;

class PhysicsWorld {
  public:
    explicit PhysicsWorld(const PhysicsWorldDef& def = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsWorldDef& getDef() const { return def_; }
    void setGravity(Vec2 gravity);
    Vec2 getGravity() const { return def_.gravity; }
    // A paused world keeps its bodies where they are and runs no steps.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    // The world's space: by default the scene's; set to a node (a stage layer, say), body
    // positions, joint points and point queries are in that node's space instead, so moving
    // the node moves everything under it on screen, bodies included, while nothing moves in
    // the world. Null goes back to the scene's space. The world keeps the node alive.
    void setSpaceNode(Node* node);
    Node* getSpaceNode() const { return spaceNode_.get(); }
    // From the world's space to the scene's (the debug view's transform starts with it).
    Affine getSpaceToScene() const;

    // The director calls this once per frame before actions and scheduled callbacks: nodes
    // moved since the last frame move their bodies, then as many fixed steps run as the time
    // allows (at most maxStepsPerFrame), then the nodes follow their bodies.
    void update(float dt);
    // One fixed step, with the node moves before and the node sync after (tests and tools).
    void step();
    bool isStepping() const { return locked_; }
    uint64_t getStepCount() const { return steps_; }
    // A hash of every body's position, rotation and velocities, in the world's order.
    uint64_t stateHash() const;

    // Bodies in the world's order (the order they entered it).
    size_t getBodyCount() const { return bodies_.size(); }
    PhysicsBody* getBody(size_t i) const { return bodies_[i].get(); }

    // False, with a log line, when a body of the joint is not in (or entering) this world.
    bool addJoint(PhysicsJoint* joint);
    void removeJoint(PhysicsJoint* joint);
    size_t getJointCount() const { return joints_.size(); }
    PhysicsJoint* getJoint(size_t i) const { return joints_[i].get(); }

    // Shapes under a world point (on an edge counts), in the world's order; out is cleared
    // first. Shapes of bodies on their way out are left out.
    void queryPoint(Vec2 worldPoint, std::vector<PhysicsShape*>& out) const;
    std::vector<PhysicsShape*> getShapesAtPoint(Vec2 worldPoint) const;

    // The listener is attached to the owner node (which keeps it) and heard while that node
    // is on stage and not frozen; it is dropped when the node goes or when removed here.
    PhysicsContactListener* addContactListener(Node* owner,
                                               PhysicsContactListener::BeginHandler onBegin);
    void removeContactListener(PhysicsContactListener* listener);

    // Outlines of every shape and every joint, drawn through the renderer with the transform
    // from the world's space to the renderer's points.
    void drawDebug(Renderer& renderer, const Affine& worldToView) const;

    // Engine side: a node on stage in the world's scene puts its body in and takes it out.
    void attachBody(PhysicsBody* body);
    void detachBody(PhysicsBody* body);
    // Begin-contact entry from the solver.
    bool contactBegan(native::Shape* a, native::Shape* b, const PhysicsContact& contact);

  private:
    struct ParentSpace;
    void placeFromNode(PhysicsBody& body, ParentSpace& space);
    void pushNodeMoves(int steps);
    void runSteps(int steps);
    void syncNodes();
    void solveStep();
    // Now, or right after the step when one is running.
    template <typename T>
    void change(T* item);
    void queue(PhysicsBody* body);
    void queue(PhysicsJoint* joint);
    void flush();
    void apply(PhysicsBody* body);
    void apply(PhysicsJoint* joint);
    void dropJointsOf(PhysicsBody* body);

    struct Pending {
        RefPtr<PhysicsBody> body;
        RefPtr<PhysicsJoint> joint;
    };

    PhysicsWorldDef def_;
    RefPtr<Node> spaceNode_;
    native::Space* space_ = nullptr;
    std::vector<RefPtr<PhysicsBody>> bodies_;
    std::vector<RefPtr<PhysicsJoint>> joints_;
    std::vector<Pending> pending_;
    std::vector<Pending> flushing_;
    std::vector<RefPtr<PhysicsBody>>
        driven_;  // kinematic bodies travelling to their nodes this frame
    std::vector<RefPtr<PhysicsContactListener>> listeners_;
    double accumulator_ = 0;
    uint64_t steps_ = 0;
    uint64_t nextOrder_ = 0;
    bool locked_ = false;
    bool paused_ = false;
    bool listenersHaveGaps_ = false;
};

}  // namespace engine
