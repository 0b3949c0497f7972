/*
 * Collects channel messages in the order of the calls, converting beats to seconds as each is
 * added. The stored list stays unsorted, and events() returns a sorted copy, so parts can be
 * written one after another in any order of time.
 */
#include "content/Score.h"

#include <algorithm>
#include <cmath>

namespace content {

void Score::add(double beat, MidiEvent::Type type, int channel, int a, int b) {
    events_.push_back({secondsOf(std::max(0.0, beat)), type, channel, a, b});
}

void Score::instrument(int channel, int program, int volume, int pan, int reverb) {
    if (channel != kDrums) add(0, MidiEvent::Type::Program, channel, program, 0);
    add(0, MidiEvent::Type::Control, channel, 7, volume);
    add(0, MidiEvent::Type::Control, channel, 10, pan);
    add(0, MidiEvent::Type::Control, channel, 91, reverb);
    add(0, MidiEvent::Type::Control, channel, 93, 0);  // no chorus
}

// Velocity is kept at 1 or more because MIDI reads a note-on of velocity 0 as a note-off.
void Score::note(int channel, double beat, double beats, int key, int velocity) {
    key = std::clamp(key, 0, 127);
    add(beat, MidiEvent::Type::NoteOn, channel, key, std::clamp(velocity, 1, 127));
    add(beat + std::max(beats, 0.01), MidiEvent::Type::NoteOff, channel, key, 0);
}

void Score::control(int channel, double beat, int controller, int value) {
    add(beat, MidiEvent::Type::Control, channel, controller, std::clamp(value, 0, 127));
}

void Score::glide(int channel, double beat, double beats, double fromSemitones, double toSemitones,
                  int range) {
    // The range goes in ahead of the bends: at equal times both rank alike, so the stable sort
    // keeps this order.
    add(beat, MidiEvent::Type::BendRange, channel, range, 0);
    // About 200 steps a second: 2 beats at 120 bpm last one second and get 200.
    const int steps = std::max(2, static_cast<int>(secondsOf(beats) * 200));
    for (int i = 0; i <= steps; ++i) {
        double u = static_cast<double>(i) / steps;
        double semitones = fromSemitones + (toSemitones - fromSemitones) * u;
        // With range 12, 3 semitones give 2048; a full upward bend gives 8192 and is clamped to
        // 8191.
        int bend = static_cast<int>(std::lround(semitones / range * 8192));
        add(beat + beats * u, MidiEvent::Type::Bend, channel, std::clamp(bend, -8192, 8191), 0);
    }
}

std::vector<MidiEvent> Score::events() const {
    std::vector<MidiEvent> sorted = events_;
    // Offs rank before ons so that a key repeated just as its last note ends isn't silenced by
    // that note's off.
    auto rank = [](MidiEvent::Type t) {
        switch (t) {
            case MidiEvent::Type::NoteOff:
                return 2;
            case MidiEvent::Type::NoteOn:
                return 3;
            default:
                return 1;
        }
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const MidiEvent& x, const MidiEvent& y) {
        if (x.seconds != y.seconds) return x.seconds < y.seconds;
        return rank(x.type) < rank(y.type);
    });
    return sorted;
}

}  // namespace content
