// The bot's hands: gestures as timed steps of input.
#include "autoplay/Hands.h"

#include <algorithm>
#include <map>

namespace autoplay {

namespace {
// Steps due within this of a frame's time are that frame's.
constexpr double kSlack = 1e-6;
}  // namespace

// The later of the reaction time and one frame after the last planned step. With a 0.2 s reaction
// at time 1.0, it gives 1.2, or about 1.317 if a step is already planned for 1.3.
double Hands::startOfNext(double now) const {
    return std::max(now + reaction_, lastStep_ + kStep);
}

// Appends without sorting, so a caller must pass a time no earlier than the steps already planned;
// startOfNext() ensures that.
void Hands::add(double due, const PlayerInput& input) {
    planned_.push_back({due, input});
    lastStep_ = std::max(lastStep_, due);
}

double Hands::tap(double now, engine::Vec2 p, int touchId, double notBefore) {
    const double start = std::max(startOfNext(now), notBefore);
    add(start, {PlayerInput::Kind::Down, touchId, p});
    add(start + kStep, {PlayerInput::Kind::Up, touchId, p});
    return start + kStep;
}

// Four steps take five frames from touch to lift: down at 0, moves at 1 to 4, up at 5.
double Hands::swipe(double now, engine::Vec2 from, engine::Vec2 to, int steps, int touchId,
                    double notBefore) {
    const double start = std::max(startOfNext(now), notBefore);
    add(start, {PlayerInput::Kind::Down, touchId, from});
    // At least one move, which also keeps the division below from being by zero.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        add(start + i * kStep, {PlayerInput::Kind::Move, touchId, from + (to - from) * f});
    }
    const double end = start + (steps + 1) * kStep;
    add(end, {PlayerInput::Kind::Up, touchId, to});
    return end;
}

double Hands::press(double now, engine::Vec2 p, int touchId) {
    const double at = startOfNext(now);
    add(at, {PlayerInput::Kind::Down, touchId, p});
    return at;
}

double Hands::drag(double now, engine::Vec2 p, int touchId) {
    const double at = startOfNext(now);
    add(at, {PlayerInput::Kind::Move, touchId, p});
    return at;
}

double Hands::release(double now, engine::Vec2 p, int touchId) {
    const double at = startOfNext(now);
    add(at, {PlayerInput::Kind::Up, touchId, p});
    return at;
}

void Hands::tilt(double now, double x, double y, double z) {
    // Tilts are the device's, not a finger's: they keep their own time.
    PlayerInput reading;
    reading.kind = PlayerInput::Kind::Tilt;
    reading.x = x;
    reading.y = y;
    reading.z = z;
    const double due = now + reaction_;
    // A tilt can fall due before gesture steps already planned, so it is inserted by time.
    // upper_bound puts it after steps due at the same moment, and the queue stays sorted for
    // takeDue().
    auto at = std::upper_bound(planned_.begin(), planned_.end(), due,
                               [](double d, const Step& s) { return d < s.due; });
    planned_.insert(at, {due, reading});
    lastStep_ = std::max(lastStep_, due);
}

double Hands::key(double now, KeyAction action, bool pressed, double notBefore) {
    const double at = std::max(startOfNext(now), notBefore);
    PlayerInput in;
    in.kind = PlayerInput::Kind::Key;
    in.key = static_cast<int>(action);
    in.pressed = pressed;
    add(at, in);
    return at;
}

double Hands::keyTap(double now, KeyAction action, double notBefore) {
    key(now, action, true, notBefore);
    // Needs no notBefore: the press has just become the last step, so the release falls one frame
    // after it.
    return key(now, action, false);
}

// Takes steps from the front until one is not yet due, so a late frame gets several at once. Held
// fingers and keys are noted here rather than when planned, so letGo() lifts only what was really
// handed out.
std::vector<PlayerInput> Hands::takeDue(double now) {
    std::vector<PlayerInput> due;
    while (!planned_.empty() && planned_.front().due <= now + kSlack) {
        const PlayerInput& in = planned_.front().input;
        if (in.kind == PlayerInput::Kind::Key) {
            if (in.pressed)
                keysDown_.insert(in.key);
            else
                keysDown_.erase(in.key);
        } else if (in.kind == PlayerInput::Kind::Up) {
            down_.erase(in.touchId);
        } else if (in.kind != PlayerInput::Kind::Tilt) {
            // Down and Move both land here, keeping the finger's latest point for a lift by
            // letGo().
            down_[in.touchId] = in.point;
        }
        // in refers to the front step, so it must be copied before the pop.
        due.push_back(in);
        planned_.pop_front();
    }
    return due;
}

std::vector<PlayerInput> Hands::letGo() {
    std::vector<PlayerInput> lifts;
    for (const auto& [id, point] : down_)
        lifts.push_back({PlayerInput::Kind::Up, id, point});
    down_.clear();
    for (int k : keysDown_) {
        // pressed is false by default, which makes this a release.
        PlayerInput up;
        up.kind = PlayerInput::Kind::Key;
        up.key = k;
        lifts.push_back(up);
    }
    keysDown_.clear();
    planned_.clear();
    return lifts;
}

}  // namespace autoplay
