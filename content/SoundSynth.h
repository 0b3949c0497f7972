// Synthesizes the placeholder sounds: each name gets its own pitch, timbre and length; loops and
// music are periodic so that their end runs on into their start.
#pragma once

#include <cstdint>
#include <vector>

#include "content/Manifest.h"

namespace content {

class SoundSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // Mono 16-bit samples at kSampleRate.
    static std::vector<int16_t> synthesize(const SoundSpec& sound);
};

}  // namespace content
