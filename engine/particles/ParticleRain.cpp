// Rain preset.
#include "engine/particles/ParticleRain.h"

#include "engine/scene/Director.h"

namespace engine {

// Configures a particle system as endless rain: create() asks for 1000 particles, and init()
// applies the settings once the base class has accepted that number.
ParticleRain* ParticleRain::create() {
    return makeAutoreleased<ParticleRain>(1000);
}

bool ParticleRain::init(int totalParticles) {
    if (!ParticleSystem::init(totalParticles)) return false;
    // The window size is read once, here, so a later change does not widen the rain.
    const Size win = Director::instance().getWinSize();
    setDuration(kDurationInfinity);
    setGravity({10, -10});
    setSpeed(130);
    setSpeedVar(30);
    setAngle(-90);
    setAngleVar(5);
    setPosVar({win.width * 0.5f, 0});
    setLife(4.5f);
    setLifeVar(0);
    setStartSize(4);
    setStartSizeVar(2);
    setEndSize(kEndSizeEqualToStartSize);
    setStartColor({0.7f, 0.8f, 1, 1});
    setStartColorVar({0, 0, 0, 0.2f});
    setEndColor({0.7f, 0.8f, 1, 0.5f});
    // At 20 a second and 4.5 seconds of life, about 90 drops exist at once, well under the 1000.
    setEmissionRate(20);
    return true;
}

}  // namespace engine
