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
    // Returning before the children leaves out the whole subtree, so a hidden parent silences all
    // listeners below it.
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // The split relies on getChildren() being sorted by z order: with children at -2, -1, 0 and 3
    // this loop takes the first two, and the last loop goes on from the same index with the other
    // two.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collect(children[i], k1, k2, out);
    // A frozen node loses only its own listeners; its children are still visited and judged by
    // their own state.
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
    // collect() prunes hidden subtrees on the way down, but a handler may since have hidden an
    // ancestor, so the whole chain up to the root is checked again.
    for (const Node* n = owner; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

// Fills ordered_, which dispatches at every depth share. A nested dispatch overwrites it, so
// callers copy it into their own Scratch before they run a handler. It stays empty when no scene
// runs.
void EventDispatcher::collectListeners(EventListener::Kind k1, EventListener::Kind k2) {
    ordered_.clear();
    Scene* scene = Director::instance().getRunningScene();
    if (!scene) return;
    collect(scene, k1, k2, ordered_);
    std::reverse(ordered_.begin(), ordered_.end());
}

EventDispatcher::Scratch& EventDispatcher::scratch() {
    // Needs a Depth object alive in the caller, since depth_ must be at least 1 here. A dispatch
    // made from inside a handler runs at depth 2 and gets scratch_[1], while the outer one is
    // still looping over scratch_[0].
    while (scratch_.size() < static_cast<size_t>(depth_))
        scratch_.emplace_back();
    return scratch_[static_cast<size_t>(depth_ - 1)];
}

void EventDispatcher::dispatchTouches(Phase phase, const std::vector<TouchPoint>& points) {
    // Tested before Depth raises the counter, so the outermost dispatch still sees 0 and a nested
    // one sees 1 or more.
    if (observer_ && depth_ == 0) observer_->touches(phase, points);
    const Depth depth(depth_);
    // A scene transition takes no new touches; those in progress still move and end.
    if (phase == Phase::Began && Director::instance().isInTransition()) return;
    Scratch& s = scratch();
    trackTouches(phase, points, s.active);
    // Nothing is left to deliver when all the ids are unknown, for example moves of touches whose
    // Began was turned away during a transition.
    if (s.active.empty()) return;

    collectListeners(EventListener::Kind::TouchOneByOne, EventListener::Kind::TouchAllAtOnce);
    // A handler may change the scene: the listeners of this event are kept alive here.
    s.listeners.assign(ordered_.begin(), ordered_.end());
    if (phase == Phase::Began) {
        offerNewTouches(s);
    } else {
        deliverToClaimers(phase, s);
        deliverToGestures(phase, s);
        // Entries leave the map only after both deliveries, because s.active points into them.
        // Extracting a node keeps its memory, and clearing claimedBy first stops a spare entry
        // from keeping listeners alive.
        if (phase == Phase::Ended || phase == Phase::Cancelled)
            for (const TouchPoint& p : points)
                if (auto it = touches_.find(p.id); it != touches_.end()) {
                    it->second.claimedBy.clear();
                    spareTouches_.push_back(touches_.extract(it));
                }
    }
    s.listeners.clear();
    s.active.clear();
}

void EventDispatcher::trackTouches(Phase phase, const std::vector<TouchPoint>& points,
                                   std::vector<ActiveTouch*>& active) {
    active.clear();
    for (const TouchPoint& p : points) {
        if (phase == Phase::Began) {
            auto it = touches_.find(p.id);
            if (it == touches_.end() && !spareTouches_.empty()) {
                auto node = std::move(spareTouches_.back());
                spareTouches_.pop_back();
                // A map node's key may be changed only while it is outside the map, which is what
                // lets an ended touch's entry serve a new id.
                node.key() = p.id;
                it = touches_.insert(std::move(node)).position;
            } else if (it == touches_.end()) {
                it = touches_.try_emplace(p.id).first;
            }
            ActiveTouch& t = it->second;
            // Needed for reused entries and for an id that begins again without having ended: both
            // still carry the claims and swallowed flag of the earlier touch.
            t.claimedBy.clear();
            t.swallowed = false;
            t.touch = Touch{};
            t.touch.begin(p.id, p.location);
            active.push_back(&t);
        } else if (auto it = touches_.find(p.id); it != touches_.end()) {
            // Runs for Ended and Cancelled as well, so getDelta() in those handlers covers the
            // last step.
            it->second.touch.moveTo(p.location);
            active.push_back(&it->second);
        }
    }
}

void EventDispatcher::unswallowed(Scratch& s) {
    s.batch.clear();
    for (ActiveTouch* t : s.active)
        if (!t->swallowed) s.batch.push_back(&t->touch);
}

void EventDispatcher::offerNewTouches(Scratch& s) {
    for (const auto& l : s.listeners) {
        if (!live(l.get())) continue;
        if (l->kind() == EventListener::Kind::TouchAllAtOnce) {
            auto* all = static_cast<TouchAllAtOnceListener*>(l.get());
            // Rebuilt for each listener because one-by-one listeners in between may have swallowed
            // more. With two touches down and one swallowed in front, the gesture listener behind
            // gets a batch of one.
            unswallowed(s);
            if (!s.batch.empty() && all->onTouchesBegan) all->onTouchesBegan(s.batch);
            continue;
        }
        auto* one = static_cast<TouchOneByOneListener*>(l.get());
        for (ActiveTouch* t : s.active) {
            // live() is asked again for each touch, since the handler's answer to the previous
            // touch may have disabled or detached this very listener.
            if (t->swallowed || !one->onTouchBegan || !live(one)) continue;
            if (one->onTouchBegan(&t->touch)) {
                // A claim without swallowing does not end the offer, so one touch can collect
                // several claimers, front-most first.
                t->claimedBy.emplace_back(one);
                if (one->isSwallowTouches()) t->swallowed = true;
            }
        }
    }
}

void EventDispatcher::deliverToClaimers(Phase phase, Scratch& s) {
    for (ActiveTouch* t : s.active) {
        // A handler may let go of its listener: the claimers are kept alive here.
        s.claimers.assign(t->claimedBy.begin(), t->claimedBy.end());
        for (const auto& l : s.claimers) {
            auto* one = static_cast<TouchOneByOneListener*>(l.get());
            // Looser than live(): a claimer whose node was frozen or hidden after Began still gets
            // the rest of its touch, and only detaching or disabling cuts it off.
            if (!one->getOwner() || !one->isEnabled()) continue;
            const auto& fn = phase == Phase::Moved   ? one->onTouchMoved
                             : phase == Phase::Ended ? one->onTouchEnded
                                                     : one->onTouchCancelled;
            if (fn) fn(&t->touch);
        }
        s.claimers.clear();
    }
}

void EventDispatcher::deliverToGestures(Phase phase, Scratch& s) {
    for (const auto& l : s.listeners) {
        if (l->kind() != EventListener::Kind::TouchAllAtOnce || !live(l.get())) continue;
        auto* all = static_cast<TouchAllAtOnceListener*>(l.get());
        const auto& fn = phase == Phase::Moved   ? all->onTouchesMoved
                         : phase == Phase::Ended ? all->onTouchesEnded
                                                 : all->onTouchesCancelled;
        // The swallowed flag lasts as long as the touch, so a touch swallowed at Began stays out
        // of these batches through its moves and its end.
        unswallowed(s);
        if (!s.batch.empty() && fn) fn(s.batch);
    }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration) {
    if (observer_ && depth_ == 0) observer_->acceleration(acceleration);
    const Depth depth(depth_);
    // collectListeners() takes two kinds for the sake of touches; passing the same one twice
    // selects just that kind.
    collectListeners(EventListener::Kind::Acceleration, EventListener::Kind::Acceleration);
    Scratch& s = scratch();
    s.listeners.assign(ordered_.begin(), ordered_.end());
    for (auto& l : s.listeners) {
        if (!live(l.get())) continue;
        auto* a = static_cast<AccelerationListener*>(l.get());
        if (a->onAcceleration) a->onAcceleration(acceleration);
    }
    s.listeners.clear();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (observer_ && depth_ == 0) observer_->key(key, pressed);
    const Depth depth(depth_);
    collectListeners(EventListener::Kind::Keyboard, EventListener::Kind::Keyboard);
    Scratch& s = scratch();
    s.listeners.assign(ordered_.begin(), ordered_.end());
    for (auto& l : s.listeners) {
        if (!live(l.get())) continue;
        auto* k = static_cast<KeyboardListener*>(l.get());
        const auto& fn = pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) fn(key);
    }
    s.listeners.clear();
}

void EventDispatcher::reset() {
    // Later moves and ends of the forgotten ids are then unknown to trackTouches() and are
    // dropped. Scratch::active points into this map, so the call belongs between dispatches.
    touches_.clear();
    ordered_.clear();
}

}  // namespace engine
