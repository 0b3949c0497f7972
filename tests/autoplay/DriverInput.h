// The bot's inputs given to the headless test driver, as the host's input queue gives them to
// the engine: each touch step and tilt reading in order.
#pragma once

#include <vector>

#include "autoplay/Hands.h"
#include "tests/support/TestDriver.h"

namespace autoplay_test {

inline void deliver(testing_support::TestDriver& driver,
                    const std::vector<autoplay::PlayerInput>& inputs) {
    using Kind = autoplay::PlayerInput::Kind;
    for (const autoplay::PlayerInput& in : inputs) {
        switch (in.kind) {
            case Kind::Down:
                driver.touchBegin(in.touchId, in.point);
                break;
            case Kind::Move:
                driver.touchMove(in.touchId, in.point);
                break;
            case Kind::Up:
                driver.touchEnd(in.touchId, in.point);
                break;
            case Kind::Tilt:
                driver.tilt(in.x, in.y, in.z);
                break;
            case Kind::Key:  // the host's to make into touches
                break;
        }
    }
}

}  // namespace autoplay_test
