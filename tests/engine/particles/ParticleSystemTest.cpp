// Particle emitters: emission up to the total, life and death, gravity, the presets, drawing
// in one call, and independence from the game's random generator.
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/particles/ParticleRain.h"
#include "engine/particles/ParticleSnow.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

TEST(ParticleSystem, EmitsAtItsRateUpToItsTotalAndParticlesDie) {
    struct Case {
        float rate;
        int total;
        float life;
        double after;
        int minCount, maxCount;
    };
    const Case cases[] = {
        {10, 100, 5, 1.0, 9, 11},      // rate-limited
        {1000, 50, 5, 1.0, 50, 50},    // capped by the total
        {60, 100, 0.5f, 2.0, 28, 32},  // steady state: rate x life
    };
    // The ranges follow from the rows. 10 a second for 1 s gives 10, with one either way for frame
    // timing. 1000 a second reaches its total of 50 within 0.05 s, and a life of 5 s lets none
    // die. 60 a second living 0.5 s settles at 30, well under the total of 100.
    for (const Case& c : cases) {
        MediaScene world;
        ParticleSystem* p = ParticleSystem::create(c.total);
        p->setEmissionRate(c.rate);
        p->setLife(c.life);
        world.scene->addChild(p);
        world.driver.advance(c.after);
        EXPECT_GE(p->getParticleCount(), c.minCount) << c.rate << "/" << c.total;
        EXPECT_LE(p->getParticleCount(), c.maxCount) << c.rate << "/" << c.total;
    }
}

TEST(ParticleSystem, StoppedEmitterEmptiesAndDurationEndsEmission) {
    MediaScene world;
    ParticleSystem* p = ParticleSystem::create(100);
    p->setEmissionRate(50);
    p->setLife(0.5f);
    p->setDuration(0.5f);
    world.scene->addChild(p);
    // At 0.4 s emission is still running, with about 50 x 0.4 = 20 particles alive.
    world.driver.advance(0.4);
    EXPECT_GT(p->getParticleCount(), 0);
    // Now at 1.6 s: emission ended at 0.5 s and the last particles died around 1.0 s, so the
    // emitter is both inactive and empty.
    world.driver.advance(1.2);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 0);
    p->resetSystem();
    // The reset starts the duration over, and 0.2 s lies inside the new 0.5 s.
    world.driver.advance(0.2);
    EXPECT_GT(p->getParticleCount(), 0);
}

TEST(ParticleSystem, GravityAndSpeedMoveParticlesAndAllDrawInOneCall) {
    MediaScene world;
    ParticleSystem* p = ParticleSystem::create(200);
    p->setPosition(100, 180);
    p->setEmissionRate(400);
    p->setLife(10);
    // Without a starting speed, gravity alone moves the particles, which keeps the distance fallen
    // easy to work out.
    p->setSpeed(0);
    p->setGravity({0, -200});
    p->setStartSize(6);
    world.scene->addChild(p);
    // 400 a second fills the total of 200 in 0.5 s, and a life of 10 s keeps them all alive for
    // the exact counts below.
    world.driver.advance(0.6);
    ASSERT_EQ(p->getParticleCount(), 200);
    world.frame();
    EXPECT_EQ(world.screen->lastFrameStats().drawCalls, 1);
    EXPECT_EQ(world.screen->lastFrameStats().quads, 200);
    // The first particles have fallen about g t^2 / 2 = 36 points or more below the emitter.
    bool below = false;
    // The emitter is at y = 180, so a fall of 36 points reaches y = 144, inside the scanned rows.
    // One bright enough pixel in the column is sufficient.
    for (int y = 100; y < 150; ++y)
        if (world.at(100, y).r > 40) below = true;
    EXPECT_TRUE(below);
}

TEST(ParticleSystem, PresetsFallAndLeaveTheGameGeneratorAlone) {
    for (int preset = 0; preset < 2; ++preset) {
        MediaScene world({400, 300});
        srand48(42);
        const long expectedDraw = lrand48();
        // The first number after this seed is noted and the seed set again. Any draw from the
        // global generator by the emitter would shift the sequence, and the comparison at the end
        // of the round would fail.
        srand48(42);
        // The two presets are different pointer types, so one branch is cast to the base to give
        // the conditional a common type.
        ParticleSystem* p = preset == 0 ? static_cast<ParticleSystem*>(ParticleSnow::create())
                                        : ParticleRain::create();
        EXPECT_LT(p->getGravity().y, 0) << preset;
        EXPECT_FLOAT_EQ(p->getPosVar().x, 200) << preset;  // half the window
        p->setPosition(200, 290);
        world.scene->addChild(p);
        world.driver.advance(2);
        EXPECT_GT(p->getParticleCount(), 0) << preset;
        EXPECT_EQ(lrand48(), expectedDraw) << preset;
    }
}

TEST(ParticleSystem, MissingTextureDrawsMagentaAndIsReported) {
    MediaScene world;
    ContentErrorRecorder errors;
    ParticleSystem* p = ParticleSystem::create(10);
    p->setTextureFile("leaf-missing.png");
    // All 10 particles are out after 0.1 s and outlive the test, so the sampled point at the
    // emitter is covered when the frame is drawn.
    p->setEmissionRate(100);
    p->setLife(5);
    p->setStartSize(20);
    p->setPosition(100, 100);
    world.scene->addChild(p);
    world.driver.advance(0.5);
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kMagenta, 40)) << str(world.at(100, 100));
    // Ten particles share the missing picture, yet exactly one report is expected.
    EXPECT_EQ(errors.reports, std::vector<std::string>{"picture:leaf-missing.png"});
}

}  // namespace
