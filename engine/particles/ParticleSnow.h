// The ready-made falling-snow emitter. Defaults: 700 particles, for ever, from a line as wide as
// the window (position variance half the window width) falling straight down at 5 +/- 1 points/s
// under a gravity of (0, -1), life 45 +/- 15 s, size 10 +/- 5 points, white at full opacity
// (variance 0.2) fading to transparent white, emission rate 10/s, the built-in soft dot texture.
#pragma once

#include "engine/particles/ParticleSystem.h"

namespace engine {

class ParticleSnow : public ParticleSystem {
  public:
    static ParticleSnow* create();
    bool init(int totalParticles) override;

    ParticleSnow() = default;
};

}  // namespace engine
