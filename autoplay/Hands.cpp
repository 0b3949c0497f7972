// The bot's hands: gestures as timed steps of input.
#include "autoplay/Hands.h"

#include <algorithm>
#include <map>

namespace autoplay {

namespace {
// Steps due within this of a frame's time are that frame's.
constexpr double kSlack = 1e-6;
}  // namespace

double Hands::startOfNext(double now) const {
    return std::max(now + reaction_, lastStep_ + kStep);
}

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

double Hands::swipe(double now, engine::Vec2 from, engine::Vec2 to, int steps, int touchId,
                    double notBefore) {
    const double start = std::max(startOfNext(now), notBefore);
    add(start, {PlayerInput::Kind::Down, touchId, from});
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        add(start + i * kStep, {PlayerInput::Kind::Move, touchId, from + (to - from) * f});
    }
    const double end = start + (steps + 1) * kStep;
    add(end, {PlayerInput::Kind::Up, touchId, to});
    return end;
}

void Hands::tilt(double now, double x, double y, double z) {
    // Tilts are the device's, not a finger's: they keep their own time.
    PlayerInput reading;
    reading.kind = PlayerInput::Kind::Tilt;
    reading.x = x;
    reading.y = y;
    reading.z = z;
    const double due = now + reaction_;
    auto at = std::upper_bound(planned_.begin(), planned_.end(), due,
                               [](double d, const Step& s) { return d < s.due; });
    planned_.insert(at, {due, reading});
    lastStep_ = std::max(lastStep_, due);
}

std::vector<PlayerInput> Hands::takeDue(double now) {
    std::vector<PlayerInput> due;
    while (!planned_.empty() && planned_.front().due <= now + kSlack) {
        due.push_back(planned_.front().input);
        planned_.pop_front();
    }
    return due;
}

std::vector<PlayerInput> Hands::letGo() {
    // A finger is down when the first step left of it is not a down; it lifts where its
    // gesture was headed.
    std::map<int, bool> seen;
    std::vector<PlayerInput> lifts;
    for (const Step& s : planned_) {
        if (s.input.kind == PlayerInput::Kind::Tilt || seen[s.input.touchId]) continue;
        seen[s.input.touchId] = true;
        if (s.input.kind == PlayerInput::Kind::Down) continue;
        for (const Step& t : planned_)
            if (t.input.touchId == s.input.touchId && t.input.kind == PlayerInput::Kind::Up) {
                lifts.push_back(t.input);
                break;
            }
    }
    planned_.clear();
    return lifts;
}

}  // namespace autoplay
