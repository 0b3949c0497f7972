// Records a run of the game as it goes (host/Recording.h has the format): it sees every
// event handed to the engine's input, every clock reading the game makes, and what the host
// notes itself (time steps, skipped cards, window focus, state hashes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/input/EventDispatcher.h"
#include "host/Recording.h"

namespace host {

class RunRecorder : public engine::EventDispatcher::Observer, public engine::ClockSource {
  public:
    // frame: the host's count of frames run, read at each item. clock: the clock the game
    // reads through this one (nullptr: the system's). Neither is owned.
    RunRecorder(const int64_t& frame, engine::ClockSource* clock) : frame_(frame), clock_(clock) {}

    bool open(const std::string& path, std::string& error) { return writer_.open(path, error); }
    // Once the window is made; what came before waits for it.
    void writeHeader(const Recording& header) { writer_.writeHeader(header); }
    // Items the host notes (Skip, Background, Foreground).
    void note(Recording::Event::Kind kind);
    void step(double dt);
    void hash(int64_t second, uint64_t hash);
    bool finish(uint64_t finalHash, std::string& error) {
        return writer_.finish(frame_, finalHash, error);
    }

    void touches(engine::EventDispatcher::Phase phase,
                 const std::vector<engine::TouchPoint>& points) override;
    void acceleration(const engine::Acceleration& acceleration) override;
    void key(engine::KeyCode key, bool pressed) override;
    void timeOfDay(int64_t* seconds, int64_t* microseconds) override;

  private:
    Recording::Event event(Recording::Event::Kind kind) const;

    const int64_t& frame_;
    engine::ClockSource* clock_;
    RecordingWriter writer_;
};

}  // namespace host
