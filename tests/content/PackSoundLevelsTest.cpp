// The pack's sounds as a player hears them, decoded as the game decodes them: levels with room
// below full scale, no offset, nothing sharp at the top, one-shots that fade in and out, loops
// whose end joins their start, and music that sits under the effects. (That a release running
// past a loop's end is laid onto its start is shown where loops are made.)
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/AudioDsp.h"
#include "content/Manifest.h"
#include "tests/content/PackFiles.h"

namespace {

using content::AudioDsp;
using content::SoundKind;

struct Decoded {
    content::SoundEntry entry;
    std::vector<float> samples;
};

class PackSoundLevels : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        content_test::openSoundDecoder();
        const content::Manifest m = content::Manifest::load(content_test::manifestPath());
        sounds_ = new std::vector<Decoded>;
        for (const content::SoundEntry& s : m.sounds) {
            Mix_Chunk* chunk = Mix_LoadWAV(content_test::packPath(s.name).c_str());
            ASSERT_NE(chunk, nullptr) << s.name << ": " << Mix_GetError();
            sounds_->push_back({s, AudioDsp::fromPcm(reinterpret_cast<const int16_t*>(chunk->abuf),
                                                     chunk->alen / sizeof(int16_t))});
            Mix_FreeChunk(chunk);
        }
    }
    static void TearDownTestSuite() {
        delete sounds_;
        sounds_ = nullptr;
        content_test::closeSoundDecoder();
    }
    static const std::vector<Decoded>& sounds() { return *sounds_; }

  private:
    static std::vector<Decoded>* sounds_;
};

std::vector<Decoded>* PackSoundLevels::sounds_ = nullptr;

double decibels(double level) {
    return 20 * std::log10(std::max(level, 1e-9));
}

// The largest step between neighbouring samples, leaving out the rarest thousandth.
double usualLargestStep(const std::vector<float>& x) {
    std::vector<float> steps;
    for (size_t i = 1; i < x.size(); ++i)
        steps.push_back(std::abs(x[i] - x[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    return steps[steps.size() * 999 / 1000];
}

double rmsOf(const std::vector<float>& x, size_t from, size_t count) {
    return AudioDsp::rms(std::vector<float>(x.begin() + from, x.begin() + from + count));
}

TEST_F(PackSoundLevels, EverySoundIsClearOfFullScaleOffsetAndSharpHighs) {
    for (const Decoded& d : sounds()) {
        const std::string& name = d.entry.name;
        ASSERT_GT(d.samples.size(), 1000u) << name;
        const double peak = decibels(AudioDsp::peak(d.samples));
        EXPECT_LT(peak, -2.0) << name << " peaks at " << peak << " dBFS";
        EXPECT_GT(peak, -14.0) << name << " is too quiet: " << peak << " dBFS";
        EXPECT_LT(std::abs(AudioDsp::mean(d.samples)), 0.002) << name << " has an offset";
        // Above 12 kHz the ear hears hiss and bite: less than a thousandth of the energy.
        EXPECT_LT(AudioDsp::energyAbove(d.samples, 12000), 0.001) << name;
    }
}

TEST_F(PackSoundLevels, OneShotsFadeInAndOut) {
    for (const Decoded& d : sounds()) {
        if (d.entry.kind != SoundKind::Effect) continue;
        const std::vector<float>& x = d.samples;
        const double peak = AudioDsp::peak(x);
        // The first and last millisecond are far below the sound's peak: no click as it
        // starts or stops.
        const size_t ms = 44;
        EXPECT_LT(rmsOf(x, 0, ms), 0.1 * peak) << d.entry.name << " starts abruptly";
        EXPECT_LT(rmsOf(x, x.size() - ms, ms), 0.02 * peak) << d.entry.name << " stops abruptly";
    }
}

TEST_F(PackSoundLevels, LoopsAndMusicJoinTheirEndToTheirStart) {
    for (const Decoded& d : sounds()) {
        if (d.entry.kind == SoundKind::Effect) continue;
        const std::vector<float>& x = d.samples;
        // Across the seam the wave steps no further than it does inside the loop.
        const double seam = std::abs(x.front() - x.back());
        EXPECT_LE(seam, std::max(0.003, usualLargestStep(x)))
            << d.entry.name << " clicks where it repeats";
    }
}

TEST_F(PackSoundLevels, MusicSitsUnderTheEffects) {
    std::vector<double> effects;
    std::map<std::string, double> music;
    for (const Decoded& d : sounds()) {
        const double rms = decibels(AudioDsp::rms(d.samples));
        if (d.entry.kind == SoundKind::Effect) effects.push_back(rms);
        if (d.entry.kind == SoundKind::Music) music[d.entry.name] = rms;
    }
    ASSERT_FALSE(effects.empty());
    ASSERT_EQ(music.size(), 3u);
    std::nth_element(effects.begin(), effects.begin() + effects.size() / 2, effects.end());
    const double typicalEffect = effects[effects.size() / 2];
    for (const auto& [name, rms] : music) {
        EXPECT_LT(rms, typicalEffect + 1.0) << name << " would cover the effects";
        EXPECT_GT(rms, typicalEffect - 8.0) << name << " would be lost under them";
    }
}

}  // namespace
