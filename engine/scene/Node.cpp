// Scene-graph node: hierarchy, transforms, and the glue to actions, schedules and listeners.
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/input/Events.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// Holds the scene tree and passes entering, leaving, cleanup and drawing down through it. Children
// are retained and kept sorted by z order, which is also the drawing order. Transforms are
// relative to the parent and are multiplied together on the way down in visit, or up the parent
// links for conversions. Actions and listeners are held in lists on the node, while timers come
// from the Director's scheduler and are pointed to from here. Callbacks can change these lists
// during a walk, so several loops go by index or look an entry up again.
uint64_t gArrivalCounter = 0;
}

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    for (Node* child : children_) {
        // A child retained elsewhere outlives this node, so its parent link is cut before the
        // release.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Scheduler& scheduler = Director::instance().getScheduler();
    // Ends only because Scheduler::remove also takes the timer out of timers_.
    while (!timers_.empty())
        scheduler.remove(timers_.back());
    for (auto& a : actions_)
        if (a) a->stop();
    actions_.clear();
    Director::instance().getActionManager().unregisterNode(this);
    // Listeners can be held elsewhere too, so they must not keep pointing at a dead owner.
    for (auto& l : listeners_)
        l->setOwner(nullptr);
    if (physicsBody_) {
        if (PhysicsWorld* world = physicsBody_->getWorld()) world->detachBody(physicsBody_);
        physicsBody_->setNode(nullptr);
        physicsBody_->release();
    }
}

namespace {
// Null when the node is not running, when its root is not a scene, or when the scene has no
// physics world.
PhysicsWorld* worldOf(const Node* node) {
    Scene* scene = node->getScene();
    return scene ? scene->getPhysicsWorld() : nullptr;
}
}  // namespace

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    if (body && body->getNode()) {
        log("Physics: a body already belongs to a node; not given to a second one");
        return;
    }
    // Retained before the old body is released, so the new one survives whatever that release
    // destroys.
    if (body) body->retain();
    if (PhysicsBody* old = physicsBody_) {
        if (PhysicsWorld* world = old->getWorld()) world->detachBody(old);
        old->setNode(nullptr);
        old->release();
    }
    physicsBody_ = body;
    if (!body) return;
    body->setNode(this);
    // A node outside a running scene keeps the body unattached; onEnter attaches it.
    if (running_)
        if (PhysicsWorld* world = worldOf(this)) world->attachBody(body);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && child != this);
    assert(child->parent_ == nullptr && "a node has one parent");
    // Repeats the asserts for builds that compile them out: a null child, or one that already has
    // a parent, is ignored.
    if (!child || child->parent_) return;
    child->retain();
    // Parent and z order are set before the next two calls: insertChild sorts by zOrder_, and
    // onEnter climbs parent_ to find the scene.
    child->parent_ = this;
    child->zOrder_ = localZOrder;
    insertChild(child);
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child) {
    child->arrival_ = ++gArrivalCounter;
    // upper_bound places the child after siblings of equal z, so equals draw in order of arrival:
    // adding z 0 to children at 0, 0, 1 puts it at index 2.
    auto pos = std::upper_bound(children_.begin(), children_.end(), child->zOrder_,
                                [](int z, const Node* n) { return z < n->zOrder_; });
    children_.insert(pos, child);
}

// Looks at direct children only, and returns the first match in drawing order.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    if (!running_) return nullptr;
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    // The root need not be a scene; the cast then gives null.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    // The exit runs with the parent link and the list's reference still in place, so the child can
    // reach its scene and stays alive until the release at the end.
    if (child->running_) child->onExit();
    // Without cleanup the child keeps its actions and timers, ready to be added again.
    if (cleanup) child->cleanup();
    // onExit may have changed the list; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::setLocalZOrder(int z) {
    if (!parent_) {
        zOrder_ = z;
        return;
    }
    auto& siblings = parent_->children_;
    // The pointer only changes place, so no retain or release is needed. Setting an unchanged z
    // still moves the node behind its equals in the list: with A and B both at 0, setting A to 0
    // gives B, A.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    zOrder_ = z;
    parent_->insertChild(this);
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchor_ = anchor;
    transformDirty_ = true;
}

void Node::setContentSize(Size size) {
    contentSize_ = size;
    transformDirty_ = true;
}

void Node::setScale(float s) {
    setScale(s, s);
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setScaleX(float s) {
    setScale(s, scaleY_);
}
void Node::setScaleY(float s) {
    setScale(scaleX_, s);
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    float rad = degrees * static_cast<float>(std::numbers::pi) / 180.0f;
    // Sine and cosine are stored here, so moving or scaling the node later needs no trigonometry.
    rotationCos_ = degrees == 0 ? 1 : std::cos(rad);
    rotationSin_ = degrees == 0 ? 0 : std::sin(rad);
    transformDirty_ = true;
}

void Node::computeTransform() const {
    {
        float ax = anchor_.x * contentSize_.width;
        float ay = anchor_.y * contentSize_.height;
        const float c = rotationCos_, s = rotationSin_;
        // Clockwise rotation in a y-up space.
        Affine& t = transform_;
        t.a = c * scaleX_;
        t.b = -s * scaleX_;
        t.c = s * scaleY_;
        t.d = c * scaleY_;
        // Shifts the result so that the anchor lands on position_. With size 100 x 50, anchor
        // (0.5, 0.5), scale 2, no rotation and position (200, 100), the anchor point is (50, 25)
        // and the shift is (100, 50); 2 * 50 + 100 = 200 and 2 * 25 + 50 = 100.
        t.tx = position_.x - t.a * ax - t.c * ay;
        t.ty = position_.y - t.b * ax - t.d * ay;
        transformDirty_ = false;
    }
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each parent goes on the left because its transform applies after the child's. The product is
    // rebuilt at each call, so its cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// The box is in the parent's space, and covers this node's own content size, not its children.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

Action* Node::runAction(Action* action) {
    assert(action);
    if (!action) return nullptr;
    action->startWithTarget(this);
    actions_.emplace_back(action);
    // The manager steps registered nodes, so registering follows the action's entry into the list;
    // dropAction unregisters the node when the list runs empty.
    Director::instance().getActionManager().registerNode(this);
    return action;
}

namespace {
// Removes one action slot; while the node's actions are being stepped the slot is only emptied.
void dropAction(Node* node, size_t index) {
    auto& list = node->actions();
    // Keeps the action alive through stop() and the removal of its slot.
    RefPtr<Action> keep = list[index];
    keep->stop();
    ActionManager& manager = Director::instance().getActionManager();
    // Erasing during a step would shift the entries being walked, and the action may be the one
    // now executing. So its reference goes to the manager for later release and the slot becomes
    // null, which is why other loops here test slots for null.
    if (manager.isStepping(node)) {
        manager.deferRelease(std::move(list[index]));
        list[index] = nullptr;
        node->actionsHaveGaps_ = true;
    } else {
        list.erase(list.begin() + static_cast<long>(index));
        if (list.empty()) Director::instance().getActionManager().unregisterNode(node);
    }
}
}  // namespace

void Node::stopAllActions() {
    // Goes backwards so that erasing does not shift entries still to come; the index is checked
    // again because stopping one action may shorten the list further.
    for (size_t i = actions_.size(); i-- > 0;)
        if (i < actions_.size() && actions_[i]) dropAction(this, i);
}

void Node::stopAction(Action* action) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].get() == action) {
            dropAction(this, i);
            return;
        }
    }
}

// Stops the first match only; other actions with the same tag go on.
void Node::stopActionByTag(int tag) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i] && actions_[i]->getTag() == tag) {
            dropAction(this, i);
            return;
        }
    }
}

Action* Node::getActionByTag(int tag) const {
    for (const auto& a : actions_)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

int Node::getNumberOfRunningActions() const {
    int n = 0;
    // Skips emptied slots and actions that are done but still listed.
    for (const auto& a : actions_)
        if (a && !a->isDone()) ++n;
    return n;
}

void Node::schedule(Callback callback, const std::string& key, float interval, int repeat,
                    float delay) {
    // A key names at most one timer on a node, so scheduling it again replaces the earlier one.
    unschedule(key);
    Timer* t = Director::instance().getScheduler().add(this, std::move(callback), key, interval,
                                                       repeat, delay);
    timers_.push_back(t);
}

void Node::scheduleOnce(Callback callback, float delay, const std::string& key) {
    schedule(std::move(callback), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    for (Timer* t : timers_) {
        if (t->key == key) {
            Director::instance().getScheduler().remove(t);
            // Must leave the loop here: remove() changes timers_, which this loop is walking.
            return;
        }
    }
}

bool Node::isScheduled(const std::string& key) const {
    for (const Timer* t : timers_)
        if (t->key == key) return true;
    return false;
}

namespace {
// The leading control byte keeps this key apart from a game's own "update" key.
const std::string kUpdateKey = "\x01update";
}

void Node::scheduleUpdate() {
    // Going through the shared key means a second call replaces the timer instead of running
    // update twice a frame.
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void Node::unscheduleUpdate() {
    unschedule(kUpdateKey);
}

void Node::unscheduleAllCallbacks() {
    Scheduler& scheduler = Director::instance().getScheduler();
    while (!timers_.empty())
        scheduler.remove(timers_.back());
}

void Node::freeze() {
    frozen_ = true;
}
void Node::thaw() {
    frozen_ = false;
}

void Node::addEventListener(EventListener* listener) {
    if (!listener) return;
    listener->setOwner(this);
    listeners_.emplace_back(listener);
}

void Node::removeEventListener(EventListener* listener) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].get() == listener) {
            // The owner is cleared before the erase, which may drop the last reference to the
            // listener.
            listener->setOwner(nullptr);
            listeners_.erase(listeners_.begin() + static_cast<long>(i));
            return;
        }
    }
}

void Node::removeAllEventListeners() {
    for (auto& l : listeners_)
        l->setOwner(nullptr);
    listeners_.clear();
}

void Node::onEnter() {
    // Set first because worldOf finds no scene for a node that is not running, and because
    // children added during entry must be entered by addChild.
    running_ = true;
    if (physicsBody_)
        if (PhysicsWorld* world = worldOf(this)) world->attachBody(physicsBody_);
    // Goes by index since a child's onEnter may add siblings; the running_ test skips those
    // addChild has already entered.
    for (size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onExit() {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->onExit();
    if (physicsBody_)
        if (PhysicsWorld* world = physicsBody_->getWorld()) world->detachBody(physicsBody_);
    // Cleared last, so getScene still works while the children leave and the body is detached.
    running_ = false;
}

// Stops actions and timers through the whole subtree; listeners and physics bodies stay.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->cleanup();
}

void Node::visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity) {
    // Hides the whole subtree, since the children are visited from here.
    if (!visible_) return;
    const Affine world = parentToWorld * getNodeToParentTransform();
    // Adding 127 rounds to the nearest value: 128 under a parent at 128 gives (16384 + 127) / 255
    // = 64, and 255 under 255 stays 255.
    const uint8_t displayed = static_cast<uint8_t>((opacity_ * parentOpacity + 127) / 255);
    // Without cascading, children start again from 255, so the opacity of ancestors above this
    // node stops here as well.
    const uint8_t passDown = cascadeOpacity_ ? displayed : 255;
    size_t i = 0;
    const size_t n = children_.size();
    // Relies on the sorted list: children with negative z are drawn behind the node, and the
    // second loop carries on from the same index with the rest in front. The count is taken once,
    // so drawing must not remove children.
    for (; i < n && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(renderer, world, passDown);
    draw(renderer, world, displayed);
    for (; i < n; ++i)
        children_[i]->visit(renderer, world, passDown);
}

}  // namespace engine
