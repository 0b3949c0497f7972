// The signal tools the sounds are made with.
#include "content/AudioDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using content::AudioDsp;

constexpr double kTwoPi = 6.283185307179586;

std::vector<float> sine(double hz, size_t count, double level = 0.5) {
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(level * std::sin(kTwoPi * hz * static_cast<double>(i) / 44100));
    return x;
}

TEST(AudioDspLoop, WhatRunsPastTheEndLandsOnTheStart) {
    struct Case {
        std::vector<float> sound;
        size_t at;
        std::vector<float> loop;
    };
    const Case cases[] = {
        {{1, 2}, 0, {1, 2, 0, 0}},
        {{1, 2, 3, 4, 5, 6}, 0, {6, 8, 3, 4}},           // a tail of two folds onto the first two
        {{1, 2, 3}, 3, {2, 3, 0, 1}},                    // placed near the end, it wraps
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {2, 3, 2, 2}},  // longer than twice the loop
    };
    for (const Case& c : cases) {
        std::vector<float> loop(4, 0.0f);
        AudioDsp::addIntoLoop(loop, c.sound, c.at);
        EXPECT_EQ(loop, c.loop) << c.sound.size() << " samples at " << c.at;
    }
}

TEST(AudioDspFilter, LowAndHighPassKeepTheirBandAndCutTheOther) {
    struct Case {
        bool high;
        double cutHz, toneHz;
        double kept;  // fraction of the level that comes through, roughly
    };
    const Case cases[] = {
        {false, 1000, 100, 1.0},
        {false, 1000, 8000, 0.016},  // 4 octaves: -36 dB
        {true, 1000, 8000, 1.0},
        {true, 1000, 100, 0.01},
    };
    for (const Case& c : cases) {
        std::vector<float> x = sine(c.toneHz, 44100);
        const double before = AudioDsp::rms(x);
        if (c.high)
            AudioDsp::highPass(x, c.cutHz, true);
        else
            AudioDsp::lowPass(x, c.cutHz, true);
        EXPECT_NEAR(AudioDsp::rms(x) / before, c.kept, 0.02 + 0.1 * c.kept)
            << (c.high ? "high" : "low") << "-pass at " << c.cutHz << " Hz, tone " << c.toneHz;
    }
}

TEST(AudioDspFilter, ACircularFilterLeavesALoopSeamless) {
    // 441 Hz fits 100 whole cycles in a second: the loop is seamless before it is filtered.
    for (bool circular : {true, false}) {
        std::vector<float> x = sine(441, 44100);
        AudioDsp::highPass(x, 2000, circular);
        const double seam = std::abs(x.front() - x.back());
        const double step = std::abs(x[1000] - x[999]) + std::abs(x[1001] - x[1000]);
        if (circular)
            EXPECT_LT(seam, step) << "the filter started cold at the seam";
        else
            EXPECT_GT(seam, step) << "a one-pass filter should show its start-up here";
    }
}

TEST(AudioDspEnds, FadesAndTrimsShapeTheEnds) {
    std::vector<float> x(44100, 0.5f);
    AudioDsp::fadeEnds(x, 0.01, 0.1);
    EXPECT_EQ(x.front(), 0.0f);
    EXPECT_NEAR(x[220], 0.25f, 0.01f);  // half-way up a 10 ms fade
    EXPECT_EQ(x[22050], 0.5f);
    EXPECT_NEAR(x[x.size() - 1 - 2205], 0.25f, 0.01f);  // half-way down a 100 ms fade
    EXPECT_LT(std::abs(x.back()), 0.001f);

    std::vector<float> tail(1000, 0.0f);
    tail[0] = 1.0f, tail[100] = 0.5f, tail[600] = 0.001f;  // the last is below the floor
    AudioDsp::trimTail(tail, 0.01f, 10.0 / 44100);
    EXPECT_EQ(tail.size(), 111u);
}

TEST(AudioDspMeasure, LevelsOffsetAndHighEnergy) {
    const std::vector<float> low = sine(200, 44100), high = sine(15000, 44100);
    EXPECT_NEAR(AudioDsp::peak(low), 0.5, 0.001);
    EXPECT_NEAR(AudioDsp::rms(low), 0.5 / std::sqrt(2.0), 0.001);
    EXPECT_NEAR(AudioDsp::mean(low), 0.0, 0.001);
    EXPECT_LT(AudioDsp::energyAbove(low, 12000), 0.001);
    EXPECT_GT(AudioDsp::energyAbove(high, 12000), 0.5);
    const std::vector<int16_t> pcm = AudioDsp::toPcm({0.5f, -2.0f, 2.0f}, 1.0);
    EXPECT_EQ(pcm, (std::vector<int16_t>{16384, -32767, 32767}));
}

}  // namespace
