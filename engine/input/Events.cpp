// Listener factories.
#include "engine/input/Events.h"

namespace engine {

// Each factory returns an enabled listener with no owner, which the autorelease pool lets go at
// its next drain unless something has retained it by then.
TouchAllAtOnceListener* TouchAllAtOnceListener::create() {
    return makeAutoreleased<TouchAllAtOnceListener>();
}

TouchOneByOneListener* TouchOneByOneListener::create() {
    return makeAutoreleased<TouchOneByOneListener>();
}

AccelerationListener* AccelerationListener::create(
    std::function<void(const Acceleration&)> handler) {
    // Moved on through init() into onAcceleration, which avoids copying what the handler captured.
    return makeAutoreleased<AccelerationListener>(std::move(handler));
}

KeyboardListener* KeyboardListener::create() {
    return makeAutoreleased<KeyboardListener>();
}

}  // namespace engine
