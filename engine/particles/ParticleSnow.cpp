// Falling-snow preset.
#include "engine/particles/ParticleSnow.h"

#include "engine/scene/Director.h"

namespace engine {

// Sets up a slow snowfall by running the base emitter's init for the particle pool and then
// overriding its settings.
ParticleSnow* ParticleSnow::create() {
    return makeAutoreleased<ParticleSnow>(700);
}

bool ParticleSnow::init(int totalParticles) {
    if (!ParticleSystem::init(totalParticles)) return false;
    const Size win = Director::instance().getWinSize();
    setDuration(kDurationInfinity);
    setGravity({0, -1});
    setSpeed(5);
    setSpeedVar(1);
    setAngle(-90);
    setAngleVar(5);
    setRadialAccel(0);
    setRadialAccelVar(1);
    setTangentialAccel(0);
    setTangentialAccelVar(1);
    setPosVar({win.width * 0.5f, 0});
    // Lives run from 30 to 60 s, so at 10 flakes a second at most about 600 are alive, which the
    // pool of 700 can hold.
    setLife(45);
    setLifeVar(15);
    setStartSize(10);
    setStartSizeVar(5);
    setEndSize(kEndSizeEqualToStartSize);
    setStartColor({1, 1, 1, 1});
    setStartColorVar({0, 0, 0, 0.2f});
    setEndColor({1, 1, 1, 0});
    setEmissionRate(10);
    return true;
}

}  // namespace engine
