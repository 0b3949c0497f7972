// The scene-graph node: placement, drawing state, children ordered by z-order, and the node's own
// actions, scheduled callbacks and input listeners.
#pragma once

#include <string>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Function.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class EventListener;
class PhysicsBody;
class Renderer;
class Scene;
struct Timer;

class Node : public Ref {
  public:
    static Node* create();
    virtual bool init() { return true; }

    // Hierarchy. Children are kept in drawing order: ascending z-order, insertion order among
    // equals. A node owns its children (one reference each).
    virtual void addChild(Node* child, int localZOrder = 0);
    void addChild(Node* child, int localZOrder, int tag);
    Node* getParent() const { return parent_; }
    using Children = PooledVector<Node*>;
    const Children& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Cleanup stops the node's (and its descendants') actions and scheduled callbacks.
    void removeFromParent(bool cleanup = true);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }
    // The scene this node is in, if it is on stage.
    Scene* getScene() const;

    // Placement.
    void setPosition(Vec2 p) {
        position_ = p;
        transformDirty_ = true;
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Fraction of the content size that sits at the position.
    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // Identity and look.
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // 0..255; compared exactly by callers (254 is used as a mark), so no rounding happens here.
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    // When set, children are drawn with this node's opacity multiplied into theirs.
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // Spaces.
    const Affine& getNodeToParentTransform() const {
        if (transformDirty_) computeTransform();
        return transform_;
    }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Axis-aligned box of the transformed content rectangle, in the parent's space.
    Rect getBoundingBox() const;

    // Actions. The node keeps its actions; they run while the node is on stage and not frozen.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // Scheduled callbacks, called with the time since that callback's last call. interval 0 means
    // every frame; repeat < 0 forever, otherwise the callback runs repeat + 1 times.
    using Callback = Function<void(float)>;
    void schedule(Callback callback, const std::string& key, float interval = 0, int repeat = -1,
                  float delay = 0);
    void scheduleOnce(Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void unscheduleAllCallbacks();

    // Freezing stops this node's scheduled callbacks and actions (its children go on) and its
    // input listeners; thawing restarts them where they were.
    void freeze();
    void thaw();
    bool isFrozen() const { return frozen_; }

    // Input listeners attached to this node (one reference each).
    void addEventListener(EventListener* listener);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();
    const std::vector<RefPtr<EventListener>>& getEventListeners() const { return listeners_; }

    // The physics body this node carries (one reference). While the node is on stage in a
    // scene with a physics world the body is in that world; the node follows the body, and
    // moving the node moves the body. Replacing or clearing the body, or taking the node off
    // stage, takes the body and every joint attached to it out of the world.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // Life on stage.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and callbacks of this node and all descendants.
    virtual void cleanup();

    // Drawing: visit draws children with negative z, then the node, then the rest.
    void visit(Renderer& renderer, const Affine& parentToWorld, uint8_t parentOpacity);
    virtual void draw(Renderer& /*renderer*/, const Affine& /*nodeToWorld*/,
                      uint8_t /*displayedOpacity*/) {}

    // Used by the scheduler and action manager only.
    PooledVector<Timer*>& timers() { return timers_; }
    PooledVector<RefPtr<Action>>& actions() { return actions_; }
    int actionRegistryIndex_ = -1;
    bool actionsHaveGaps_ = false;

  public:
    Node();

  protected:
    ~Node() override;
    void markTransformDirty() { transformDirty_ = true; }

  private:
    void computeTransform() const;
    void insertChild(Node* child);
    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    Children children_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float rotationCos_ = 1, rotationSin_ = 0;  // kept with the rotation: moves need no trigonometry
    int zOrder_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = -1;
    std::string name_;
    bool visible_ = true;
    bool flippedX_ = false, flippedY_ = false;
    bool running_ = false;
    bool frozen_ = false;
    bool cascadeOpacity_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    mutable bool transformDirty_ = true;
    mutable Affine transform_;
    PooledVector<Timer*> timers_;
    PooledVector<RefPtr<Action>> actions_;
    std::vector<RefPtr<EventListener>> listeners_;
    PhysicsBody* physicsBody_ = nullptr;
};

}  // namespace engine
