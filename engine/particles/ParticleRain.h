// The ready-made rain emitter. Defaults: 1000 particles, for ever, from a line as wide as the
// window falling at 130 +/- 30 points/s along -90 +/- 5 degrees under a gravity of (10, -10),
// life 4.5 s, size 4 +/- 2 points, pale blue (0.7, 0.8, 1) at full opacity (variance 0.2) to half
// opacity, emission rate 20/s, the built-in soft dot texture.
#pragma once

#include "engine/particles/ParticleSystem.h"

namespace engine {

class ParticleRain : public ParticleSystem {
  public:
    static ParticleRain* create();
    bool init(int totalParticles) override;

    ParticleRain() = default;
};

}  // namespace engine
