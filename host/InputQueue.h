// Touches and tilts due at given frames: the script of the headless mode and the gestures the
// keys and gamepads stand for both go through this queue into the engine's dispatcher.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"

namespace host {

struct InputEvent {
    enum class Kind { Down, Move, Up, Tilt };
    int64_t frame = 0;
    Kind kind = Kind::Down;
    int touchId = 1;
    engine::Vec2 point;          // scene points, origin bottom left (touches)
    double x = 0, y = 0, z = 0;  // the accelerometer reading (tilts)
    bool operator==(const InputEvent&) const = default;
};

class InputQueue {
  public:
    // Events of one frame keep the order they were pushed in.
    void push(const InputEvent& event);
    // Sends every event due at or before frame, in frame order.
    void dispatchDue(int64_t frame, engine::EventDispatcher& dispatcher);
    // Takes them off the queue instead, for a caller that filters them.
    std::vector<InputEvent> takeDue(int64_t frame);
    // The same into the caller's list (cleared first), whose room a caller that runs every frame
    // keeps.
    void takeDue(int64_t frame, std::vector<InputEvent>& due);
    bool empty() const { return events_.empty(); }
    size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }

    static void dispatch(const InputEvent& event, engine::EventDispatcher& dispatcher,
                         double timestamp);

  private:
    std::deque<InputEvent> events_;
};

}  // namespace host
