// Frame-ordered input playback.
#include "host/InputQueue.h"

#include <vector>

#include <algorithm>

namespace host {

void InputQueue::push(const InputEvent& event) {
    // After every queued event of the same frame, so a frame's events keep their order.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.frame,
                               [](int64_t f, const InputEvent& e) { return f < e.frame; });
    events_.insert(at, event);
}

void InputQueue::dispatchDue(int64_t frame, engine::EventDispatcher& dispatcher) {
    while (!events_.empty() && events_.front().frame <= frame) {
        // Taken off first: a listener may push new events while it handles this one.
        const InputEvent event = events_.front();
        events_.pop_front();
        dispatch(event, dispatcher, static_cast<double>(event.frame) / 60.0);
    }
}

std::vector<InputEvent> InputQueue::takeDue(int64_t frame) {
    std::vector<InputEvent> due;
    takeDue(frame, due);
    return due;
}

void InputQueue::takeDue(int64_t frame, std::vector<InputEvent>& due) {
    due.clear();
    while (!events_.empty() && events_.front().frame <= frame) {
        due.push_back(events_.front());
        events_.pop_front();
    }
}

void InputQueue::dispatch(const InputEvent& event, engine::EventDispatcher& dispatcher,
                          double timestamp) {
    using Phase = engine::EventDispatcher::Phase;
    // One finger's point, kept so that a touch allocates nothing (a handler only queues input).
    static thread_local std::vector<engine::TouchPoint> points(1);
    points.assign(1, {event.touchId, event.point});
    switch (event.kind) {
        case InputEvent::Kind::Down:
            dispatcher.dispatchTouches(Phase::Began, points);
            break;
        case InputEvent::Kind::Move:
            dispatcher.dispatchTouches(Phase::Moved, points);
            break;
        case InputEvent::Kind::Up:
            dispatcher.dispatchTouches(Phase::Ended, points);
            break;
        case InputEvent::Kind::Tilt: {
            engine::Acceleration a;
            a.x = event.x;
            a.y = event.y;
            a.z = event.z;
            a.timestamp = timestamp;
            dispatcher.dispatchAcceleration(a);
            break;
        }
    }
}

}  // namespace host
