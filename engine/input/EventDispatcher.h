// Delivers input to the listeners of the running scene, front-most node first. Listeners of nodes
// that are frozen, invisible (or under an invisible parent) or off stage get nothing.
#pragma once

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
    // The touches of this event: new ones for Began, else those in progress (unknown ids left
    // out).
    std::vector<ActiveTouch*> trackTouches(Phase phase, const std::vector<TouchPoint>& points);
    // Began: each listener front to back; a one-by-one listener claims the touches it accepts
    // and may swallow them from the listeners behind it.
    void offerNewTouches(const Listeners& listeners, const std::vector<ActiveTouch*>& active);
    // Moved, Ended, Cancelled: each claimed touch to its claimers, the unswallowed ones to every
    // all-at-once listener.
    void deliverToClaimers(Phase phase, const std::vector<ActiveTouch*>& active);
    void deliverToGestures(Phase phase, const Listeners& listeners,
                           const std::vector<ActiveTouch*>& active);
    static std::vector<Touch*> unswallowed(const std::vector<ActiveTouch*>& active);

    std::vector<RefPtr<EventListener>> ordered_;
    std::map<int, ActiveTouch> touches_;
};

}  // namespace engine
