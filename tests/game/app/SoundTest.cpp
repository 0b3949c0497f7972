// The game's effects: the sound switch silences them without changing the game's random draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/app/Globals.h"
#include "game/app/Sound.h"
#include "tests/game/support/GameFixture.h"

namespace {

using SoundTest = game_testing::GameFixture;

// Both draws are kept so that a test can count how many the game took: if the next lrand48 equals
// first, none was taken; if it equals second, exactly one was.
struct Draws {
    long first;
    long second;
};

// The generator's first two draws after a seed; the seed is set again for the test.
Draws drawsAfter(long seed) {
    srand48(seed);
    const long first = lrand48();
    const long second = lrand48();
    // Drawing above moved the generator on, so the seed is set again to let the game meet the same
    // sequence.
    srand48(seed);
    return {first, second};
}

TEST_F(SoundTest, ANumberedEffectTakesOneDrawWhetherOrNotTheSoundIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        bSoundStatus = on;
        // Calls from the first round are still recorded in the second, so each round compares with
        // its own starting count.
        const int before = audio().countCalls("playEffect");
        const Draws draws = drawsAfter(7);
        const unsigned id = sound::playVariant("snd/character_hurt%d.mp3", 3);
        EXPECT_EQ(lrand48(), draws.second);
        if (on) {
            EXPECT_NE(id, 0u);
            ASSERT_EQ(audio().countCalls("playEffect"), before + 1);
            // The variant is 1 plus the draw modulo 3, so it lies in 1 to 3; a draw of 7 would
            // give character_hurt2.
            EXPECT_EQ(audio().calls().back().path,
                      "snd/character_hurt" + std::to_string(1 + draws.first % 3) + ".mp3");
        } else {
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(audio().countCalls("playEffect"), before);
        }
    }
}

TEST_F(SoundTest, WithoutVariantsTheFormatIsAPlainPathAndNothingIsDrawn) {
    bSoundStatus = true;
    const Draws draws = drawsAfter(11);
    EXPECT_NE(sound::playVariant("snd/monster_slug.mp3", 0, true), 0u);
    // The next draw is still the first one after the seed, so playVariant took none.
    EXPECT_EQ(lrand48(), draws.first);
    ASSERT_EQ(audio().countCalls("playEffect"), 1);
    EXPECT_EQ(audio().calls().back().path, "snd/monster_slug.mp3");
    EXPECT_TRUE(audio().calls().back().loop);
}

TEST_F(SoundTest, TheSwitchOffSilencesAPlainEffect) {
    bSoundStatus = false;
    EXPECT_EQ(sound::play("snd/character_step.mp3", true), 0u);
    EXPECT_EQ(audio().countCalls("playEffect"), 0);
}

}  // namespace
