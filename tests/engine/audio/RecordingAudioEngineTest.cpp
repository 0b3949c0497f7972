// The recording audio engine: its call log, its model of what plays, and missing-file checks;
// plus the process-wide instance.
#include "engine/audio/RecordingAudioEngine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/SilentAudioEngine.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using Call = RecordingAudioEngine::Call;
using State = RecordingAudioEngine::EffectState;

// Checks the audio engine that other tests can listen to: it writes down the calls made to it and
// keeps a state for the music and for each effect, found by the id that playEffect returned. The
// tests drive it through the same calls a game makes, then compare the log or ask for the states.
// The comparison is exact even for pitch, pan and gain, which are expected back just as they were
// passed. The last tests cover the shared instance, which falls back to a silent engine, and the
// joining of paths to a search root.
bool sameCall(const Call& a, const Call& b) {
    return a.name == b.name && a.path == b.path && a.loop == b.loop && a.pitch == b.pitch &&
           a.pan == b.pan && a.gain == b.gain && a.id == b.id;
}

TEST(RecordingAudioEngine, LogsEveryCallInOrderWithItsArguments) {
    RecordingAudioEngine audio;
    audio.preloadMusic("snd/theme.mp3");
    audio.playMusic("snd/theme.mp3", false);
    unsigned step = audio.playEffect("snd/step.mp3");
    unsigned wind = audio.playEffect("snd/wind.mp3", true, 1.5f, -0.5f, 0.25f);
    audio.pauseEffect(wind);
    audio.resumeEffect(wind);
    audio.stopEffect(step);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.pauseMusic();
    audio.resumeMusic();
    audio.stopMusic();
    audio.preloadEffect("snd/hit.mp3");
    audio.unloadEffect("snd/hit.mp3");

    // The columns after the path are loop, pitch, pan, gain and id. A call that takes none of
    // these is logged with false, 1, 0, 1, the same values playEffect uses when they are left out,
    // and id 0 stands where no effect is named.
    const std::vector<Call> expected = {
        {"preloadMusic", "snd/theme.mp3", false, 1, 0, 1, 0},
        {"playMusic", "snd/theme.mp3", false, 1, 0, 1, 0},
        {"playEffect", "snd/step.mp3", false, 1, 0, 1, step},
        {"playEffect", "snd/wind.mp3", true, 1.5f, -0.5f, 0.25f, wind},
        {"pauseEffect", "", false, 1, 0, 1, wind},
        {"resumeEffect", "", false, 1, 0, 1, wind},
        {"stopEffect", "", false, 1, 0, 1, step},
        {"pauseAllEffects", "", false, 1, 0, 1, 0},
        {"resumeAllEffects", "", false, 1, 0, 1, 0},
        {"stopAllEffects", "", false, 1, 0, 1, 0},
        {"pauseMusic", "", false, 1, 0, 1, 0},
        {"resumeMusic", "", false, 1, 0, 1, 0},
        {"stopMusic", "", false, 1, 0, 1, 0},
        {"preloadEffect", "snd/hit.mp3", false, 1, 0, 1, 0},
        {"unloadEffect", "snd/hit.mp3", false, 1, 0, 1, 0},
    };
    // Has to stop the test on a mismatch, because the loop indexes the log by the expected size
    // and would run past the end of a shorter one.
    ASSERT_EQ(audio.calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(sameCall(audio.calls()[i], expected[i]))
            << "call " << i << " is " << audio.calls()[i].name;
    // An id of 0 is kept for "did not play", and two running effects need different ids to be
    // controlled separately.
    EXPECT_NE(step, 0u);
    EXPECT_NE(wind, 0u);
    EXPECT_NE(step, wind);
    // Without a path the calls are counted whatever they played, here 2; with one, just those for
    // that file, here 1.
    EXPECT_EQ(audio.countCalls("playEffect"), 2);
    EXPECT_EQ(audio.countCalls("playEffect", "snd/wind.mp3"), 1);

    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(audio.countCalls("playEffect"), 0);
}

TEST(RecordingAudioEngine, ModelsEachEffectThroughPauseResumeAndStop) {
    RecordingAudioEngine audio;
    unsigned loop = audio.playEffect("snd/wind.mp3", true);
    unsigned once = audio.playEffect("snd/hit.mp3");
    EXPECT_TRUE(audio.isEffectLooping(loop));
    EXPECT_FALSE(audio.isEffectLooping(once));
    // The ids come back in the order in which the effects were started.
    EXPECT_EQ(audio.playingEffects(), (std::vector<unsigned>{loop, once}));

    audio.pauseEffect(loop);
    EXPECT_EQ(audio.effectState(loop), State::Paused);
    EXPECT_EQ(audio.effectState(once), State::Playing);
    EXPECT_TRUE(audio.isEffectPlaying(loop)) << "a paused effect has not finished";

    audio.pauseAllEffects();
    EXPECT_EQ(audio.effectState(once), State::Paused);
    // Resuming everything also wakes the loop that was paused on its own before: there is no
    // memory of who paused what.
    audio.resumeAllEffects();
    EXPECT_EQ(audio.effectState(loop), State::Playing);
    EXPECT_EQ(audio.effectState(once), State::Playing);

    // No sound is really played, so none runs out by itself; the test says when a one-shot effect
    // has reached its end.
    audio.finishEffect(once);
    EXPECT_FALSE(audio.isEffectPlaying(once));
    audio.resumeEffect(once);
    EXPECT_EQ(audio.effectState(once), State::Stopped) << "a finished effect cannot resume";

    audio.stopEffect(loop);
    EXPECT_EQ(audio.effectState(loop), State::Stopped);
    EXPECT_TRUE(audio.playingEffects().empty());

    unsigned a = audio.playEffect("snd/a.mp3", true);
    unsigned b = audio.playEffect("snd/b.mp3", true);
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isEffectPlaying(b));

    // Unloading goes by file while the state goes by id, so the engine has to find the effects
    // playing that file.
    unsigned c = audio.playEffect("snd/c.mp3", true);
    audio.unloadEffect("snd/c.mp3");
    EXPECT_FALSE(audio.isEffectPlaying(c)) << "unloading stops the sound";

    // Ids that were never handed out, and 0, are ignored.
    audio.stopEffect(0);
    audio.pauseEffect(9999);
    // An id never handed out is Unknown and not Stopped, which lets a test tell a wrong id from an
    // effect that has ended.
    EXPECT_EQ(audio.effectState(9999), State::Unknown);
}

TEST(RecordingAudioEngine, ModelsMusic) {
    RecordingAudioEngine audio;
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_FALSE(audio.isMusicPlaying()) << "nothing to resume";

    audio.playMusic("snd/map.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isMusicLooping());
    EXPECT_EQ(audio.currentMusic(), "snd/map.mp3");

    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    // Starting new music needs no stop before it: the new path and loop flag replace the old ones.
    audio.playMusic("snd/boss.mp3", false);
    EXPECT_EQ(audio.currentMusic(), "snd/boss.mp3");
    EXPECT_FALSE(audio.isMusicLooping());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.isMusicPaused());
}

// A suspension lies over the states the game has set and does not change them. An effect is
// audible when its state is Playing and the engine is not suspended, so effectState() and
// isEffectAudible() may disagree meanwhile.
TEST(RecordingAudioEngine, ModelsASuspensionAsNothingHeardOverTheGamesOwnStates) {
    RecordingAudioEngine audio;
    const unsigned loop = audio.playEffect("snd/wind.mp3", true);
    const unsigned paused = audio.playEffect("snd/step.mp3", true);
    audio.pauseEffect(paused);
    audio.playMusic("snd/map.mp3");

    audio.suspend();
    EXPECT_TRUE(audio.isSuspended());
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.isMusicPaused()) << "the game did not pause it";
    EXPECT_FALSE(audio.isEffectAudible(loop));
    EXPECT_EQ(audio.effectState(loop), State::Playing);
    // An effect started during the suspension is accepted but silent, and is heard once the
    // suspension ends.
    const unsigned started = audio.playEffect("snd/hit.mp3");
    EXPECT_FALSE(audio.isEffectAudible(started));

    audio.resumeSuspended();
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isEffectAudible(loop));
    EXPECT_TRUE(audio.isEffectAudible(started));
    // The effect the game paused itself must stay silent: ending a suspension is not the same as
    // resuming all effects.
    EXPECT_FALSE(audio.isEffectAudible(paused));
    EXPECT_EQ(audio.countCalls("suspend"), 1);
    EXPECT_EQ(audio.countCalls("resumeSuspended"), 1);
}

TEST(RecordingAudioEngine, ReportsFilesMissingUnderTheSearchRootWhenChecking) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "snd");
    // The content is no real sound; the check asks whether the file is there, not whether it can
    // be decoded.
    std::ofstream(dir.path() / "snd/hit.mp3") << "x";
    std::ofstream(dir.path() / "snd/map.mp3") << "x";

    RecordingAudioEngine audio;
    audio.setSearchRoot(dir.path().string());
    EXPECT_NE(audio.playEffect("snd/nothere.mp3"), 0u) << "not checking: anything plays";

    audio.setCheckFiles(true);
    // The error count and the captured log are static and shared by the tests of this process, so
    // they are put into a known state here and cleaned up at the end.
    ContentError::reset();
    Log::startCapture();
    EXPECT_NE(audio.playEffect("snd/hit.mp3"), 0u);
    EXPECT_EQ(ContentError::count(), 0);
    // Asked for twice on purpose: both calls must return 0, but the count below allows a single
    // log line for the name.
    EXPECT_EQ(audio.playEffect("snd/nothere.mp3"), 0u);
    EXPECT_EQ(audio.playEffect("snd/nothere.mp3"), 0u);
    audio.playMusic("snd/nomusic.mp3");
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic("snd/map.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());

    int soundLines = 0;
    for (const std::string& line : Log::captured())
        if (line.find("sound \"snd/nothere.mp3\"") != std::string::npos) ++soundLines;
    EXPECT_EQ(soundLines, 1) << "logged once by name";
    EXPECT_TRUE(Log::contains("music \"snd/nomusic.mp3\""));
    EXPECT_EQ(audio.calls().back().name, "playMusic");
    Log::stopCapture();
    ContentError::reset();
}

TEST(AudioEngineInstance, IsSilentUntilTheHostInstallsAnEngine) {
    // Puts the default back first, so the result does not depend on which test ran before. Null
    // does not leave the game without an engine: instance() still returns a reference to a silent
    // one.
    AudioEngine::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<SilentAudioEngine*>(&AudioEngine::instance()), nullptr);
    EXPECT_EQ(AudioEngine::instance().playEffect("snd/hit.mp3"), 0u);

    auto recorder = std::make_unique<RecordingAudioEngine>();
    // Ownership moves into setInstance(), so this plain pointer is kept for the checks and is not
    // used after the engine is replaced below.
    RecordingAudioEngine* raw = recorder.get();
    AudioEngine::setInstance(std::move(recorder));
    EXPECT_EQ(&AudioEngine::instance(), raw);
    AudioEngine::instance().playEffect("snd/hit.mp3");
    EXPECT_EQ(raw->countCalls("playEffect", "snd/hit.mp3"), 1);

    AudioEngine::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<SilentAudioEngine*>(&AudioEngine::instance()), nullptr);
}

TEST(AudioEngineInstance, ResolvesPathsAgainstTheSearchRoot) {
    struct Case {
        std::string root, path, expected;
    };
    // The rows cover the joining rules: an empty root leaves the path as it is, root and path get
    // exactly one slash between them whether or not the root ends in one, and an absolute path
    // ignores the root.
    const Case cases[] = {
        {"", "snd/hit.mp3", "snd/hit.mp3"},
        {"/data", "snd/hit.mp3", "/data/snd/hit.mp3"},
        {"/data/", "snd/hit.mp3", "/data/snd/hit.mp3"},
        {"/data", "/abs/hit.mp3", "/abs/hit.mp3"},
    };
    // One engine serves all the rows, so each new root must fully replace the one before.
    SilentAudioEngine audio;
    for (const Case& c : cases) {
        audio.setSearchRoot(c.root);
        EXPECT_EQ(audio.resolvePath(c.path), c.expected) << c.root << " + " << c.path;
    }
}

}  // namespace
}  // namespace engine
