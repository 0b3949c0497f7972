// Makes every sound of the pack: music composed as MIDI and played by FluidSynth, effects and
// loops from General MIDI instruments and percussion with noise layers (wind, whooshes, rumble)
// synthesised here. Loops and music are periodic: their end runs on into their start.
#pragma once

#include <cstdint>
#include <vector>

#include "content/Manifest.h"

namespace content {

class SoundSynth {
  public:
    static constexpr int kSampleRate = 44100;
    // Peak levels the sounds are made to, as fractions of full scale: the loudest effects, and
    // music (which the mixer lays under the effects).
    static constexpr double kEffectPeak = 0.7;
    static constexpr double kMusicPeak = 0.5;
    // Nothing the ear finds sharp: every sound is low-passed here.
    static constexpr double kTopHz = 10000;

    // Mono 16-bit samples at kSampleRate. Throws std::runtime_error if the synthesiser or its
    // soundfont is missing.
    static std::vector<int16_t> synthesize(const SoundEntry& sound);
};

}  // namespace content
