// A contact between two bodies that has just begun, and the listener a node registers with a
// world to hear of them on the game-loop thread (during the step, before the contact is solved).
#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/input/Events.h"

namespace engine {

class PhysicsBody;
class PhysicsShape;

struct PhysicsContact {
    PhysicsShape* shapeA = nullptr;
    PhysicsShape* shapeB = nullptr;
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyB = nullptr;
    Vec2 point;   // first contact point, world space
    Vec2 normal;  // from A towards B
};

// Heard only for pairs whose categories and contact-test masks match both ways, and only while
// the owning node is on stage and not frozen. Returning false rejects the contact: the two
// shapes pass through each other until they separate. A contact is kept only when every
// listener accepts it.
class PhysicsContactListener : public EventListener {
  public:
    using BeginHandler = std::function<bool(const PhysicsContact&)>;
    static PhysicsContactListener* create(BeginHandler onBegin);
    bool init(BeginHandler onBegin) {
        onContactBegin = std::move(onBegin);
        return true;
    }
    PhysicsContactListener() : EventListener(Kind::PhysicsContact) {}
    BeginHandler onContactBegin;
    // Still attached to a node and registered; cleared when the world drops it.
    bool isRegistered() const { return registered_; }
    void setRegistered(bool r) { registered_ = r; }

  private:
    bool registered_ = false;
};

}  // namespace engine
