// Plays a score through FluidSynth with a General MIDI soundfont, offline, into mono samples.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/Score.h"

namespace content {

class FluidRenderer {
  public:
    static constexpr int kSampleRate = 44100;
    // The synthesiser plays at a lower rate, which costs less, and is brought up to kSampleRate:
    // the sounds are low-passed at 10 kHz, well inside what it can carry.
    static constexpr int kRenderRate = 32000;
    // Debian's General MIDI soundfont (package timgm6mb-soundfont).
    static constexpr const char* kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

    // Throws std::runtime_error naming the soundfont if it cannot be loaded.
    explicit FluidRenderer(std::string soundfont = kSoundfont);

    // The score's first `seconds`, left and right summed, at the synthesiser's own level (the
    // caller sets the final one). Each call plays on a fresh synthesiser, so the result does not
    // depend on what was played before or on which thread plays it. A room of 0 plays dry.
    std::vector<float> render(const Score& score, double seconds, double reverbRoom = 0.5) const;

  private:
    struct Synth;
    static Synth& keeperFor(const std::string& soundfont);
    // From kRenderRate to `count` samples at kSampleRate.
    static std::vector<float> upsample(const std::vector<float>& x, size_t count);

    std::string soundfont_;
};

}  // namespace content
