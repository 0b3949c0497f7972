// Scores played through the General MIDI synthesiser, and the loops made from them.
#include "content/FluidRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "content/AudioDsp.h"
#include "tests/support/TempDir.h"

namespace {

using content::AudioDsp;
using content::FluidRenderer;
using content::Score;

double rmsOf(const std::vector<float>& x, size_t from, size_t count) {
    return AudioDsp::rms(std::vector<float>(x.begin() + from, x.begin() + from + count));
}

Score bell() {
    Score s(60);          // a beat a second
    s.instrument(0, 14);  // tubular bells: a long ring
    s.note(0, 0.7, 0.25, 72, 110);
    return s;
}

TEST(FluidRenderer, PlaysANoteWhereTheScorePutsIt) {
    const std::vector<float> x = FluidRenderer().render(bell(), 1.0);
    ASSERT_EQ(x.size(), 44100u);
    // The reverb keeps a whisper of offset against denormal numbers, nothing audible.
    EXPECT_LT(rmsOf(x, 0, 30000), 1e-6) << "sound before the note";
    EXPECT_GT(rmsOf(x, 31000, 4410), 0.01) << "no sound once it starts at 0.7 s";
}

TEST(FluidRenderer, ASoundDoesNotDependOnWhatWasPlayedBefore) {
    FluidRenderer r;
    const std::vector<float> first = r.render(bell(), 1.0, 0.5);
    Score loud(120);
    loud.instrument(0, 61);
    loud.instrument(Score::kDrums, 0);
    for (int k = 40; k < 60; ++k)
        loud.note(0, 0, 4, k, 127);
    loud.note(Score::kDrums, 0, 1, 49, 127);
    r.render(loud, 0.5, 0.9);  // stops with every voice sounding and the room ringing
    EXPECT_EQ(r.render(bell(), 1.0, 0.5), first);
}

TEST(FluidRenderer, ALoopHasTheReleaseOfItsLastNoteAtItsStart) {
    // The bell rings on for seconds after its note ends at 0.95 s: the loop of one second
    // carries that ring at its start, and joins its end without a step.
    const std::vector<float> played = FluidRenderer().render(bell(), 3.0, 0.4);
    std::vector<float> loop(44100, 0.0f);
    AudioDsp::addIntoLoop(loop, played, 0);
    EXPECT_LT(rmsOf(played, 0, 4410), 1e-6);
    EXPECT_GT(rmsOf(loop, 0, 4410), 0.1 * rmsOf(loop, 40000, 4100)) << "the ring was cut";
    double largestStep = 0;
    for (size_t i = 1; i < loop.size(); ++i)
        largestStep = std::max(largestStep, static_cast<double>(std::abs(loop[i] - loop[i - 1])));
    EXPECT_LT(std::abs(loop.front() - loop.back()), 0.5 * largestStep);
    EXPECT_GT(largestStep, 0.0);
}

TEST(FluidRenderer, AMissingSoundfontIsNamed) {
    testing_support::TempDir dir;
    const std::string path = dir.file("none.sf2");
    try {
        FluidRenderer renderer(path);
        FAIL() << "a soundfont that is not there was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
