// A piece of MIDI for the synthesiser: timed channel messages, written in beats at one tempo.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

struct MidiEvent {
    enum class Type { NoteOn, NoteOff, Program, Control, Bend, BendRange };
    double seconds = 0;
    Type type = Type::NoteOn;
    int channel = 0;
    int a = 0;  // key, program, controller, bend (-8192..8191) or range in semitones
    int b = 0;  // velocity or controller value
};

class Score {
  public:
    static constexpr int kDrums = 9;  // the General MIDI percussion channel

    explicit Score(double bpm = 120) : bpm_(bpm) {}

    double bpm() const { return bpm_; }
    double secondsOf(double beats) const { return beats * 60.0 / bpm_; }

    // Channel set-up at the start: instrument (General MIDI program, 0-based), volume, pan and
    // reverb send (0..127).
    void instrument(int channel, int program, int volume = 100, int pan = 64, int reverb = 40);
    void note(int channel, double beat, double beats, int key, int velocity);
    void control(int channel, double beat, int controller, int value);
    // A glide of the pitch wheel from one bend to another in semitones (within range), in
    // small steps, as a player's hand would move it.
    void glide(int channel, double beat, double beats, double fromSemitones, double toSemitones,
               int range = 12);

    // Every event, ordered by time (and at one time, set-up before notes, offs before ons).
    std::vector<MidiEvent> events() const;

  private:
    void add(double beat, MidiEvent::Type type, int channel, int a, int b);

    double bpm_;
    std::vector<MidiEvent> events_;
};

}  // namespace content
