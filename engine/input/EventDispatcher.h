// Delivers input to the listeners of the running scene, front-most node first. Listeners of nodes
// that are frozen, invisible (or under an invisible parent) or off stage get nothing.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "engine/input/Events.h"

namespace engine {

class Scene;

struct TouchPoint {
    int id = 0;
    Vec2 location;  // window points, origin bottom left
};

class EventDispatcher {
  public:
    enum class Phase { Began, Moved, Ended, Cancelled };

    // Sees every event handed to the dispatcher from outside, before any listener does and
    // whether or not one takes it (a host recording the player's input). Events a listener
    // dispatches while handling another are not shown: they happen again on their own when the
    // outer event is dispatched once more.
    class Observer {
      public:
        virtual ~Observer() = default;
        virtual void touches(Phase phase, const std::vector<TouchPoint>& points) = 0;
        virtual void acceleration(const Acceleration& acceleration) = 0;
        virtual void key(KeyCode key, bool pressed) = 0;
    };
    // Not owned; nullptr for none.
    void setObserver(Observer* observer) { observer_ = observer; }

    void dispatchTouches(Phase phase, const std::vector<TouchPoint>& points);
    void dispatchAcceleration(const Acceleration& acceleration);
    void dispatchKey(KeyCode key, bool pressed);
    // Touches in progress (began and not yet ended).
    size_t activeTouchCount() const { return touches_.size(); }
    // Forgets every touch in progress (scene teardown).
    void reset();

  private:
    struct ActiveTouch {
        Touch touch;
        std::vector<RefPtr<EventListener>> claimedBy;  // one-by-one listeners that claimed it
        bool swallowed = false;
    };
    using Listeners = std::vector<RefPtr<EventListener>>;
    // Listeners of the running scene in front-to-back order.
    void collectListeners(EventListener::Kind kind1, EventListener::Kind kind2);
    // What one dispatch works with, kept from one event to the next so that input allocates
    // nothing once play is under way: one set for each level of dispatches under way.
    struct Scratch {
        Listeners listeners;  // this event's, kept alive while a handler changes the scene
        std::vector<ActiveTouch*> active;
        std::vector<Touch*> batch;
        Listeners claimers;
    };
    Scratch& scratch();
    // The touches of this event into `active`: new ones for Began, else those in progress
    // (unknown ids left out).
    void trackTouches(Phase phase, const std::vector<TouchPoint>& points,
                      std::vector<ActiveTouch*>& active);
    // Began: each listener front to back; a one-by-one listener claims the touches it accepts
    // and may swallow them from the listeners behind it.
    void offerNewTouches(Scratch& s);
    // Moved, Ended, Cancelled: each claimed touch to its claimers, the unswallowed ones to every
    // all-at-once listener.
    void deliverToClaimers(Phase phase, Scratch& s);
    void deliverToGestures(Phase phase, Scratch& s);
    static void unswallowed(Scratch& s);

    // Counts the dispatches under way, so that only the outermost one is observed.
    struct Depth {
        explicit Depth(int& depth) : depth_(depth) { ++depth_; }
        ~Depth() { --depth_; }
        int& depth_;
    };

    std::vector<RefPtr<EventListener>> ordered_;
    std::map<int, ActiveTouch> touches_;
    // Entries of touches that ended, reused for the next ones that begin.
    std::vector<std::map<int, ActiveTouch>::node_type> spareTouches_;
    std::deque<Scratch> scratch_;  // by depth; a deque keeps the outer levels' in place
    Observer* observer_ = nullptr;
    int depth_ = 0;
};

}  // namespace engine
