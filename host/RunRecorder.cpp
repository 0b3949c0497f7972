// Writing a run down as it happens.
#include "host/RunRecorder.h"

namespace host {

using Kind = Recording::Event::Kind;

// Stamps the item with frame_, a reference to the host's own counter, so the number is read afresh
// at each call: an item that arrives while the counter stands at 12 is written as frame 12.
Recording::Event RunRecorder::event(Kind kind) const {
    Recording::Event e;
    e.kind = kind;
    e.frame = frame_;
    return e;
}

void RunRecorder::note(Kind kind) {
    writer_.write(event(kind));
}

// The replayer looks steps up by their position, not by their stamp, so a run with recorded steps
// needs one call per frame, in order from frame 0.
void RunRecorder::step(double dt) {
    Recording::Event e = event(Kind::Step);
    e.step = dt;
    writer_.write(e);
}

void RunRecorder::hash(int64_t second, uint64_t hash) {
    Recording::Event e = event(Kind::Hash);
    e.second = second;
    e.hash = hash;
    writer_.write(e);
}

void RunRecorder::touches(engine::EventDispatcher::Phase phase,
                          const std::vector<engine::TouchPoint>& points) {
    // Without points the line would end after the phase, and the format needs at least one ID X Y
    // group.
    if (points.empty()) return;
    Recording::Event e = event(Kind::Touches);
    e.phase = phase;
    e.touches = points;
    writer_.write(e);
}

void RunRecorder::acceleration(const engine::Acceleration& acceleration) {
    Recording::Event e = event(Kind::Tilt);
    e.acceleration = acceleration;
    writer_.write(e);
}

void RunRecorder::key(engine::KeyCode key, bool pressed) {
    Recording::Event e = event(Kind::Key);
    e.key = static_cast<int>(key);
    e.pressed = pressed;
    writer_.write(e);
}

void RunRecorder::timeOfDay(int64_t* seconds, int64_t* microseconds) {
    if (clock_)
        clock_->timeOfDay(seconds, microseconds);
    else
        engine::Clock::systemTimeOfDay(seconds, microseconds);
    // Built from what the caller's pointers now hold, so the file gets exactly the values the game
    // gets.
    Recording::Event e = event(Kind::Clock);
    e.seconds = *seconds;
    e.micros = *microseconds;
    writer_.write(e);
}

}  // namespace host
