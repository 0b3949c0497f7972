// The SDL2_mixer engine on SDL's dummy audio driver (mixing runs, nothing is heard): effect ids
// and channel reuse, pause/resume/stop of one or all, music, bad files, and no device at all.
#include "engine/audio/SdlAudioEngine.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/TestSounds.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Plays small WAV files through an SdlAudioEngine and checks the outcome from two sides: the
// engine's answers about its effect ids, and SDL_mixer's own channel state through Mix_Playing and
// Mix_Paused, where -1 counts over all channels. The fixture prepares the driver setting, the
// error count and the files before a test body opens its engine. An engine lives inside one test
// body, so the device is free again for the next. The resampling test at the end needs no device
// and calls a static function directly.
class AudioSdl : public ::testing::Test {
  protected:
    // The driver is chosen before a test opens an engine, because SDL reads the variable when
    // audio starts. The overwrite flag of 1 also replaces the unusable driver name that one test
    // below leaves in the environment.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The error count is shared by the whole process and tests compare it with exact numbers,
        // so it has to start at zero.
        ContentError::reset();
        testing::writeWav(dir_.path() / "short.wav", 20);
        // Two seconds is long enough to be still playing while a test makes its checks; the 20 ms
        // file is for waiting out.
        testing::writeWav(dir_.path() / "long.wav", 2000);
        // A file that exists but cannot be decoded, to tell that failure from a missing file.
        std::ofstream(dir_.path() / "garbage.wav") << "this is not a sound";
    }
    // Runs even when an ASSERT has left the test body early, so a log capture cannot leak into the
    // next test.
    void TearDown() override {
        Log::stopCapture();
        ContentError::reset();
    }
    // With the search root set to the temporary folder, tests can pass bare file names. The caller
    // owns the engine, and destroying it gives the device back.
    std::unique_ptr<SdlAudioEngine> open(int channels = 32) {
        SdlAudioEngine::Options options;
        options.channels = channels;
        auto audio = std::make_unique<SdlAudioEngine>(options);
        audio->setSearchRoot(dir_.path().string());
        return audio;
    }
    // Waits (bounded) for the mixer thread to play a sound to its end.
    static bool waitUntilFinished(const AudioEngine& audio, unsigned id) {
        // A monotonic clock, so a change of the system time cannot cut the wait short or stretch
        // it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (audio.isEffectPlaying(id)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Built before SetUp and destroyed after TearDown, so the files outlast any engine opened in a
    // test body.
    testing_support::TempDir dir_;
};

// An id stands for one playback, not for a channel: once that playback has ended, calls with its
// id must do nothing, even though the channel is in use again.
TEST_F(AudioSdl, FinishedIdNeverTouchesTheSoundThatReusesItsChannel) {
    auto audio = open(1);  // one channel, so the second sound must reuse the first one's
    ASSERT_FALSE(audio->isSilent());
    unsigned first = audio->playEffect("short.wav");
    ASSERT_NE(first, 0u);
    // The only channel must be free before the next call, or the second sound would be dropped
    // with id 0.
    ASSERT_TRUE(waitUntilFinished(*audio, first));

    // Looping, so the sound cannot end by itself and a later "not playing" can only come from a
    // stop.
    unsigned second = audio->playEffect("long.wav", true);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // Channel 0 is the only one there is, so this proves that the second sound took over the first
    // one's channel.
    ASSERT_EQ(Mix_Playing(0), 1);

    audio->pauseEffect(first);
    EXPECT_EQ(Mix_Paused(0), 0) << "the old id paused the new sound";
    audio->stopEffect(first);
    EXPECT_TRUE(audio->isEffectPlaying(second)) << "the old id stopped the new sound";
    EXPECT_FALSE(audio->isEffectPlaying(first));

    // The same calls with the live id do reach it.
    audio->pauseEffect(second);
    EXPECT_EQ(Mix_Paused(0), 1);
    audio->resumeEffect(second);
    EXPECT_EQ(Mix_Paused(0), 0);
    audio->stopEffect(second);
    EXPECT_FALSE(audio->isEffectPlaying(second));
    EXPECT_EQ(Mix_Playing(0), 0);
}

TEST_F(AudioSdl, PausesResumesAndStopsOneOrAllEffects) {
    auto audio = open();
    unsigned ids[3];
    for (unsigned& id : ids) {
        id = audio->playEffect("long.wav", true);
        ASSERT_NE(id, 0u);
    }
    // All three loops were started without waiting, so each must have a channel of its own.
    EXPECT_EQ(Mix_Playing(-1), 3);

    audio->pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 3);
    // A paused effect still counts as playing, because its id stays live until the sound ends or
    // is stopped. Music differs: isMusicPlaying is false while paused.
    for (unsigned id : ids)
        EXPECT_TRUE(audio->isEffectPlaying(id));
    audio->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);

    audio->pauseEffect(ids[1]);
    EXPECT_EQ(Mix_Paused(-1), 1);
    // Stops a different effect from the paused one, to show that neither call spills over to its
    // neighbours.
    audio->stopEffect(ids[0]);
    EXPECT_FALSE(audio->isEffectPlaying(ids[0]));
    EXPECT_TRUE(audio->isEffectPlaying(ids[1]));
    EXPECT_TRUE(audio->isEffectPlaying(ids[2]));

    // ids[1] is still paused here, so stopping all has to reach paused channels as well as running
    // ones.
    audio->stopAllEffects();
    for (unsigned id : ids)
        EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSdl, PlaysWithPitchPanAndGainAndUnloadsWhilePlaying) {
    auto audio = open();
    struct Case {
        float pitch, pan, gain;
    };
    // Some rows are extreme on purpose, such as pan 5 with gain -3. The test asks only that the
    // effect starts and gets an id, not how it sounds.
    const Case cases[] = {{1, 0, 1}, {2, -1, 0.5f}, {0.5f, 1, 0}, {0.1f, 5, -3}, {1.5f, 0.3f, 2}};
    for (const Case& c : cases) {
        unsigned id = audio->playEffect("long.wav", true, c.pitch, c.pan, c.gain);
        EXPECT_NE(id, 0u) << "pitch " << c.pitch << " pan " << c.pan << " gain " << c.gain;
        EXPECT_TRUE(audio->isEffectPlaying(id));
    }
    // Even if pitch 2 halves the two seconds, about one second is left, so the sound is still
    // running when its file is unloaded.
    unsigned id = audio->playEffect("long.wav", false, 2.0f);
    audio->unloadEffect("long.wav");
    EXPECT_FALSE(audio->isEffectPlaying(id)) << "unloading stops the sound first";
    // The five loops above came from the same file at other pitches. Unloading by name must stop
    // them too, six sounds in all.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_NE(audio->playEffect("long.wav"), 0u) << "and it loads again on demand";
}

TEST_F(AudioSdl, DropsAnEffectWhenEveryChannelIsBusy) {
    auto audio = open(2);
    EXPECT_NE(audio->playEffect("long.wav", true), 0u);
    EXPECT_NE(audio->playEffect("long.wav", true), 0u);
    // Both channels are held by loops, so the third request gets 0, the id that means nothing was
    // started, and no running sound is cut off for it.
    EXPECT_EQ(audio->playEffect("long.wav"), 0u);
}

TEST_F(AudioSdl, PlaysPausesAndStopsMusic) {
    auto audio = open();
    audio->preloadMusic("long.wav");
    audio->playMusic("long.wav", true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->pauseMusic();
    // Paused music reports false, so this call alone cannot tell paused from stopped; the resume
    // that follows can.
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->resumeMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
}

// Two separate things can silence a sound: a pause by the game and a suspension. It is heard only
// when neither holds, so the engine has to keep the game's wishes up to date while suspended and
// apply them when the suspension is lifted.
TEST_F(AudioSdl, ASuspensionSilencesEverythingAndBringsBackOnlyWhatTheGameLeftPlaying) {
    auto audio = open();
    // Channels are taken in order: a 0, b 1, c 2, then d 3 and e 4 during the suspension.
    const unsigned a = audio->playEffect("long.wav", true);
    const unsigned b = audio->playEffect("long.wav", true);
    const unsigned c = audio->playEffect("long.wav", true);
    audio->playMusic("long.wav", true);
    audio->pauseEffect(b);  // paused by the game before

    audio->suspend();
    audio->suspend();  // a second suspension changes nothing
    EXPECT_TRUE(audio->isSuspended());
    // Counts a, b and c; b was paused already and stays so.
    EXPECT_EQ(Mix_Paused(-1), 3);
    EXPECT_FALSE(audio->isMusicPlaying());
    // The game goes on calling meanwhile; nothing of it is heard yet.
    audio->pauseEffect(c);
    // Starting a sound while suspended still takes a channel and gives a live id, but the channel
    // is held paused.
    const unsigned d = audio->playEffect("long.wav", true);
    const unsigned e = audio->playEffect("long.wav", true);
    audio->stopEffect(e);
    audio->resumeEffect(a);
    EXPECT_EQ(Mix_Paused(3), 1) << "a sound started while suspended is heard";
    // Pause and then resume leaves the game's last wish at "playing", so the music must stay
    // silent now and return once the suspension ends.
    audio->pauseMusic();
    audio->resumeMusic();
    EXPECT_FALSE(audio->isMusicPlaying());

    // One call lifts both suspensions above: they are a state, not a count.
    audio->resumeSuspended();
    EXPECT_FALSE(audio->isSuspended());
    // The channel number is listed beside the id so that the mixer can be asked directly whether
    // the sound is paused.
    const struct {
        const char* pName;
        int nChannel;
        unsigned id;
        bool bHeard;
    } kAfter[] = {{"a", 0, a, true},
                  {"b, paused before", 1, b, false},
                  {"c, paused meanwhile", 2, c, false},
                  {"d, started meanwhile", 3, d, true}};
    for (const auto& x : kAfter) {
        // True for b and c as well: they are paused, not stopped, and their ids remain live.
        EXPECT_TRUE(audio->isEffectPlaying(x.id)) << x.pName;
        EXPECT_EQ(Mix_Paused(x.nChannel) == 0, x.bHeard) << x.pName;
    }
    EXPECT_FALSE(audio->isEffectPlaying(e)) << "stopped meanwhile";
    EXPECT_TRUE(audio->isMusicPlaying());

    // Music the game paused stays paused; lifting twice is lifting once.
    audio->pauseMusic();
    audio->suspend();
    audio->resumeSuspended();
    audio->resumeSuspended();
    EXPECT_FALSE(audio->isMusicPlaying());
    // Effect a is heard again although the music is not, so music and effects are restored
    // independently.
    EXPECT_EQ(Mix_Paused(0), 0);
}

TEST_F(AudioSdl, MissingOrUndecodableFilesAreContentErrorsReportedOnce) {
    auto audio = open();
    struct Case {
        std::string kind, path;
    };
    const Case cases[] = {{"sound", "nothere.wav"},
                          {"sound", "garbage.wav"},
                          {"music", "nothere.mp3"},
                          {"music", "garbage.wav"}};
    for (const Case& c : cases) {
        // Reset for each case, so the count of 1 below belongs to this file alone.
        ContentError::reset();
        Log::startCapture();
        for (int i = 0; i < 3; ++i) {
            if (c.kind == "sound") {
                EXPECT_EQ(audio->playEffect(c.path), 0u);
                // Playing and preloading fail for the same reason and share one report: three
                // rounds of two calls make six failures but a single error.
                audio->preloadEffect(c.path);
            } else {
                audio->playMusic(c.path);
                EXPECT_FALSE(audio->isMusicPlaying());
                audio->preloadMusic(c.path);
            }
        }
        EXPECT_EQ(ContentError::count(), 1) << c.kind << " " << c.path;
        // The report names kind and file, for instance: sound "nothere.wav".
        EXPECT_TRUE(Log::contains(c.kind + " \"" + c.path + "\"")) << c.path;
        Log::stopCapture();
    }
}

TEST_F(AudioSdl, NoDeviceLogsOnceAndGoesOnSilent) {
    ::setenv("SDL_AUDIODRIVER", "tovan-no-such-driver", 1);
    // Capture begins before the engine is opened, because the message is logged while opening.
    Log::startCapture();
    auto audio = open();
    EXPECT_TRUE(audio->isSilent());
    EXPECT_EQ(Log::captured().size(), 1u);
    EXPECT_TRUE(Log::contains("no audio device"));

    unsigned id = audio->playEffect("long.wav", true, 2.0f, 0.5f, 0.5f);
    EXPECT_EQ(id, 0u);
    // The id is 0 here, so these calls also show that 0 is accepted and ignored.
    audio->pauseEffect(id);
    audio->resumeEffect(id);
    audio->stopEffect(id);
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopAllEffects();
    audio->preloadEffect("long.wav");
    audio->unloadEffect("long.wav");
    audio->preloadMusic("long.wav");
    audio->playMusic("long.wav");
    EXPECT_FALSE(audio->isMusicPlaying());
    audio->pauseMusic();
    audio->resumeMusic();
    audio->stopMusic();
    audio->suspend();
    audio->resumeSuspended();
    // A missing device is not a content error; long.wav exists, and nothing may blame it.
    EXPECT_EQ(ContentError::count(), 0);
}

// A machine without a sound card: the sound library's own complaints while SDL tries it are
// development traces, and the console shows the one line of the engine's.
TEST_F(AudioSdl, NoSoundCardLeavesTheSoundLibrarysComplaintsToTheTraces) {
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CARD", "TovanNoSuchCard", 1);
    Log::setSilent(true);
    Log::startCapture();
    ::testing::internal::CaptureStderr();
    auto audio = open();
    const std::string console = ::testing::internal::GetCapturedStderr();
    Log::setSilent(false);
    ::unsetenv("ALSA_CARD");
    EXPECT_TRUE(audio->isSilent());
    EXPECT_EQ(console.find("ALSA lib"), std::string::npos) << console;
    EXPECT_TRUE(Log::contains("Audio: ALSA")) << "the complaints are kept as traces";
    EXPECT_TRUE(Log::contains("no audio device"));
}

TEST_F(AudioSdl, SecondEngineWhileOneHoldsTheDeviceStaysSilent) {
    auto first = open();
    ASSERT_FALSE(first->isSilent());
    auto second = open();
    EXPECT_TRUE(second->isSilent());
    EXPECT_NE(first->playEffect("short.wav"), 0u);
    // Destroyed while the first engine is still in use: an engine that never got the device must
    // not close it on the way out.
    second.reset();
    EXPECT_NE(first->playEffect("short.wav"), 0u) << "the silent one closed nothing";
}

TEST_F(AudioSdl, TwoLoudEffectsAtOnceMixBelowFullScaleAndTheVolumeScalesThem) {
    // As loud as the game's sounds are made: 0.7 of full scale, so two at gain 1 would clip.
    const double loud = 0.7 * 32767;
    testing::writeWav(dir_.path() / "loud.wav", 300, 22050, loud);
    std::vector<int> peaks;
    for (float effectsVolume : {1.0f, 0.5f}) {
        auto audio = open();
        ASSERT_FALSE(audio->isSilent());
        audio->setVolumes(1, effectsVolume);
        // Started together, in phase: the worst case of two effects. The mixer's lock keeps the
        // device from mixing between the two starts, however busy the machine is.
        SDL_LockAudio();
        const unsigned a = audio->playEffect("loud.wav");
        const unsigned b = audio->playEffect("loud.wav");
        SDL_UnlockAudio();
        ASSERT_TRUE(waitUntilFinished(*audio, a));
        ASSERT_TRUE(waitUntilFinished(*audio, b));
        const SdlAudioEngine::MixLevels levels = audio->mixLevels();
        EXPECT_GT(levels.samples, 0u);
        EXPECT_EQ(levels.fullScale, 0u) << effectsVolume;
        peaks.push_back(levels.peak);
    }
    ASSERT_EQ(peaks.size(), 2u);
    // The headroom, give or take the resampling to the device's rate.
    const double expected = 2 * loud * SdlAudioEngine::kEffectsHeadroom;
    EXPECT_GT(peaks[0], 0.9 * expected);
    EXPECT_LT(peaks[0], 1.2 * expected);
    EXPECT_NEAR(peaks[1], peaks[0] / 2.0, 0.03 * peaks[0]) << "half the volume, half the level";
}

TEST_F(AudioSdl, TheLimiterHoldsAPileOfLoudSoundsUnderTheCeiling) {
    // Music and eight effects at 0.7 of full scale, the effects started together in phase: more
    // than three times full scale summed.
    const double loud = 0.7 * 32767;
    testing::writeWav(dir_.path() / "loud.wav", 300, 22050, loud);
    testing::writeWav(dir_.path() / "tune.wav", 2000, 22050, loud);
    auto audio = open();
    ASSERT_FALSE(audio->isSilent());
    // One of them alone passes as it is.
    ASSERT_TRUE(waitUntilFinished(*audio, audio->playEffect("loud.wav")));
    SdlAudioEngine::MixLevels levels = audio->mixLevels();
    EXPECT_EQ(levels.limited, 0u);
    EXPECT_NEAR(levels.peak, loud * SdlAudioEngine::kEffectsHeadroom, 0.1 * loud);

    audio->playMusic("tune.wav", true);
    std::vector<unsigned> ids;
    SDL_LockAudio();  // all eight start in the same mix, in phase
    for (int i = 0; i < 8; ++i)
        ids.push_back(audio->playEffect("loud.wav"));
    SDL_UnlockAudio();
    for (unsigned id : ids) {
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(waitUntilFinished(*audio, id));
    }
    levels = audio->mixLevels();
    EXPECT_EQ(levels.fullScale, 0u);
    EXPECT_GT(levels.limited, 0u);
    EXPECT_LE(levels.peak, static_cast<int>(SdlAudioEngine::kCeiling * 32767) + 1);
    EXPECT_GT(levels.peak, static_cast<int>(0.95 * SdlAudioEngine::kCeiling * 32767))
        << "the limiter turns the peaks down to the ceiling, no further";

    // Once the pile has passed, the level comes back: after a second of silence, one loud
    // effect is not turned down.
    audio->stopMusic();
    const uint64_t second = 2 * 44100;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio->mixLevels().samples < levels.samples + second &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(audio->mixLevels().samples, levels.samples + second);
    const uint64_t limitedBefore = audio->mixLevels().limited;
    ASSERT_TRUE(waitUntilFinished(*audio, audio->playEffect("loud.wav")));
    EXPECT_EQ(audio->mixLevels().limited, limitedBefore);
}

TEST(AudioResample, StretchesOrSqueezesFramesByPitch) {
    struct Case {
        std::vector<int16_t> in;
        int channels;
        float pitch;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        {{0, 100, 200, 300}, 1, 1.0f, {0, 100, 200, 300}},
        {{0, 100, 200, 300}, 1, 2.0f, {0, 200}},
        {{0, 100, 200, 300}, 1, 0.5f, {0, 50, 100, 150, 200, 250, 300, 300}},
        // Stereo frames: channels are interpolated apart, never mixed.
        {{0, -1000, 100, -2000, 200, -3000},
         2,
         0.5f,
         {0, -1000, 50, -1500, 100, -2000, 150, -2500, 200, -3000, 200, -3000}},
        {{10, 20, 30}, 1, 4.0f, {10}},  // never shorter than one frame
        {{}, 1, 2.0f, {}},
        {{10, 20}, 1, 0.0f, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlAudioEngine::resample(c.in, c.channels, c.pitch), c.out)
            << c.in.size() << " samples, " << c.channels << " channels, pitch " << c.pitch;
        // The mixer's floats go the same way.
        const std::vector<float> in(c.in.begin(), c.in.end());
        const std::vector<float> out =
            SdlAudioEngine::resample(std::span<const float>(in), c.channels, c.pitch);
        ASSERT_EQ(out.size(), c.out.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.out[i], 0.5f) << i;
    }
}

}  // namespace
}  // namespace engine
