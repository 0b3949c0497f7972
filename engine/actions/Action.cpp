// Interval and instant action stepping.
#include "engine/actions/Action.h"

#include <algorithm>

namespace engine {

// Turns frame time into progress: an interval action divides its summed time by its duration,
// while an instant one goes straight to 1 in its first step.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    done_ = elapsed_ + kTimeEpsilon >= duration_;
    // With a duration of 0, done_ is already true for a dt of 0 or more, so the division is not
    // reached.
    update(done_ ? 1.0 : elapsed_ / duration_);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

}  // namespace engine
