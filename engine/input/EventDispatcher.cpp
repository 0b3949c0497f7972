// Input delivery, front-most node first.
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Draw order is children with negative z, the node, then the rest; front-most is the reverse.
void collect(Node* node, EventListener::Kind k1, EventListener::Kind k2,
             std::vector<RefPtr<EventListener>>& out) {
    // Hiding a node cuts off its whole subtree, while freezing one, below, leaves out its own
    // listeners only.
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Stops at the first child with z of 0 or more, so the children must already be sorted by z.
    // The index carries on into the second loop.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collect(children[i], k1, k2, out);
    if (!node->isFrozen()) {
        for (const auto& l : node->getEventListeners())
            if (l->kind() == k1 || l->kind() == k2) out.push_back(l);
    }
    for (; i < children.size(); ++i)
        collect(children[i], k1, k2, out);
}

// A listener may have been detached or its node frozen or hidden by an earlier handler.
bool live(const EventListener* l) {
    const Node* owner = l->getOwner();
    if (!l->isEnabled() || !owner || !owner->isRunning() || owner->isFrozen()) return false;
    // Visibility is inherited, so it is checked up to the root; freezing counts for the owner
    // alone, as in collect().
    for (const Node* n = owner; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

void EventDispatcher::collectListeners(EventListener::Kind k1, EventListener::Kind k2) {
    ordered_.clear();
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    collect(scene, k1, k2, ordered_);
    // A child A at z -1, the node N and a child B at z 1 are collected as A, N, B and served as B,
    // N, A. Listeners of one node are reversed too, the last in its list coming first.
    std::reverse(ordered_.begin(), ordered_.end());
}

void EventDispatcher::dispatchTouches(Phase phase, const std::vector<TouchPoint>& points) {
    // Must come before the Depth guard, which raises depth_ and would make the outermost event
    // look nested.
    if (observer_ && depth_ == 0) observer_->touches(phase, points);
    const Depth depth(depth_);
    // A scene transition takes no new touches; those in progress still move and end.
    if (phase == Phase::Began && Director::instance().isInTransition()) return;
    // Runs after the transition check, so a touch refused there is never recorded and its later
    // moves and end are dropped as an unknown id.
    const std::vector<ActiveTouch*> active = trackTouches(phase, points);
    if (active.empty()) return;

    // ordered_ is refilled by any dispatch a handler makes, so the loops below run over a copy.
    collectListeners(EventListener::Kind::TouchOneByOne, EventListener::Kind::TouchAllAtOnce);
    // A handler may change the scene: the listeners of this event are kept alive here.
    const Listeners listeners = ordered_;
    if (phase == Phase::Began) {
        offerNewTouches(listeners, active);
        return;
    }
    // Claimers are served before gestures, whatever their depth: front-to-back order holds within
    // each of the two groups, not between them.
    deliverToClaimers(phase, active);
    deliverToGestures(phase, listeners, active);
    // Erased last because active, and the Touch pointers given to handlers, point into touches_.
    if (phase == Phase::Ended || phase == Phase::Cancelled)
        for (const TouchPoint& p : points)
            touches_.erase(p.id);
}

std::vector<EventDispatcher::ActiveTouch*> EventDispatcher::trackTouches(
    Phase phase, const std::vector<TouchPoint>& points) {
    std::vector<ActiveTouch*> active;
    for (const TouchPoint& p : points) {
        if (phase == Phase::Began) {
            ActiveTouch& t = touches_[p.id];
            // A second Began for an id still in progress starts afresh, without the old claims or
            // swallowed mark.
            t = ActiveTouch{};
            t.touch.begin(p.id, p.location);
            active.push_back(&t);
        } else if (auto it = touches_.find(p.id); it != touches_.end()) {
            it->second.touch.moveTo(p.location);
            active.push_back(&it->second);
        }
    }
    return active;
}

std::vector<Touch*> EventDispatcher::unswallowed(const std::vector<ActiveTouch*>& active) {
    std::vector<Touch*> batch;
    for (ActiveTouch* t : active)
        if (!t->swallowed) batch.push_back(&t->touch);
    return batch;
}

void EventDispatcher::offerNewTouches(const Listeners& listeners,
                                      const std::vector<ActiveTouch*>& active) {
    for (const auto& l : listeners) {
        if (!live(l.get())) continue;
        if (l->kind() == EventListener::Kind::TouchAllAtOnce) {
            auto* all = static_cast<TouchAllAtOnceListener*>(l.get());
            // Rebuilt for each listener, since one in front may have swallowed a touch meanwhile:
            // with touches 1 and 2 down and 1 swallowed, those behind get a batch of 2 alone.
            const std::vector<Touch*> batch = unswallowed(active);
            if (!batch.empty() && all->onTouchesBegan) all->onTouchesBegan(batch);
            continue;
        }
        auto* one = static_cast<TouchOneByOneListener*>(l.get());
        for (ActiveTouch* t : active) {
            // Liveness is tested again for each touch, because the handler may have hidden or
            // detached its own node on the previous one.
            if (t->swallowed || !one->onTouchBegan || !live(one)) continue;
            if (one->onTouchBegan(&t->touch)) {
                // A claim without swallowing leaves the touch open to listeners behind, so one
                // touch can have several claimers, kept front to back.
                t->claimedBy.emplace_back(one);
                if (one->isSwallowTouches()) t->swallowed = true;
            }
        }
    }
}

void EventDispatcher::deliverToClaimers(Phase phase, const std::vector<ActiveTouch*>& active) {
    for (ActiveTouch* t : active) {
        const Listeners claimers = t->claimedBy;
        for (const auto& l : claimers) {
            auto* one = static_cast<TouchOneByOneListener*>(l.get());
            // Looser than live(): a claimer whose node was hidden or frozen since Began still gets
            // the moves and the end, so it can finish what it started.
            if (!one->getOwner() || !one->isEnabled()) continue;
            const auto& fn = phase == Phase::Moved   ? one->onTouchMoved
                             : phase == Phase::Ended ? one->onTouchEnded
                                                     : one->onTouchCancelled;
            if (fn) fn(&t->touch);
        }
    }
}

void EventDispatcher::deliverToGestures(Phase phase, const Listeners& listeners,
                                        const std::vector<ActiveTouch*>& active) {
    for (const auto& l : listeners) {
        // Gesture listeners are collected anew for each event and must be live, so one shown
        // midway can get a move without a Began, and one hidden midway gets no end.
        if (l->kind() != EventListener::Kind::TouchAllAtOnce || !live(l.get())) continue;
        auto* all = static_cast<TouchAllAtOnceListener*>(l.get());
        // Began is handled earlier and never arrives here, so the last branch means Cancelled.
        const auto& fn = phase == Phase::Moved   ? all->onTouchesMoved
                         : phase == Phase::Ended ? all->onTouchesEnded
                                                 : all->onTouchesCancelled;
        const std::vector<Touch*> batch = unswallowed(active);
        if (!batch.empty() && fn) fn(batch);
    }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration) {
    if (observer_ && depth_ == 0) observer_->acceleration(acceleration);
    const Depth depth(depth_);
    // The one kind is passed twice to fill both filters. Readings cannot be claimed or swallowed:
    // each listener still live at its turn gets them.
    collectListeners(EventListener::Kind::Acceleration, EventListener::Kind::Acceleration);
    std::vector<RefPtr<EventListener>> listeners = ordered_;
    for (auto& l : listeners) {
        if (!live(l.get())) continue;
        auto* a = static_cast<AccelerationListener*>(l.get());
        if (a->onAcceleration) a->onAcceleration(acceleration);
    }
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (observer_ && depth_ == 0) observer_->key(key, pressed);
    const Depth depth(depth_);
    collectListeners(EventListener::Kind::Keyboard, EventListener::Kind::Keyboard);
    std::vector<RefPtr<EventListener>> listeners = ordered_;
    for (auto& l : listeners) {
        if (!live(l.get())) continue;
        auto* k = static_cast<KeyboardListener*>(l.get());
        // An unset handler is an empty function and is skipped; it does not stop the key from
        // reaching listeners behind.
        const auto& fn = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) fn(key);
    }
}

// Listeners get no Ended or Cancelled for the forgotten touches, and later events with those ids
// are ignored until a new Began.
void EventDispatcher::reset() {
    touches_.clear();
    ordered_.clear();
}

}  // namespace engine
