// Small signal tools for the generated sounds: loops folded from a longer render, filters that
// run round a loop without a seam, ends that fade, and the measurements the sounds are held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content {

struct AudioDsp {
    static constexpr int kRate = 44100;

    // Adds a sound into a loop from sample `at` on: what runs past the loop's end (release
    // tails, reverb) wraps round onto its start, as it is heard when the loop repeats.
    static void addIntoLoop(std::vector<float>& loop, const std::vector<float>& sound, size_t at);

    // Second-order sections (Butterworth). A circular filter runs round the buffer once before
    // the pass that is kept, so a loop's end and start are filtered as neighbours.
    static void lowPass(std::vector<float>& x, double hz, bool circular);
    static void highPass(std::vector<float>& x, double hz, bool circular);
    // A high-pass at `lowHz` and a steeper (two-section) low-pass at `highHz`, in one pass.
    static void bandLimit(std::vector<float>& x, double lowHz, double highHz, bool circular);
    // Linear fades over the first and last samples.
    static void fadeEnds(std::vector<float>& x, double inSeconds, double outSeconds);
    // Cuts what follows the last sample louder than `floor` of the peak, keeping `keep` seconds.
    static void trimTail(std::vector<float>& x, float floor, double keep);

    static float peak(const std::vector<float>& x);
    static double rms(const std::vector<float>& x);
    static double mean(const std::vector<float>& x);
    // The share of the signal's energy above `hz` (0..1), measured with a steep high-pass.
    static double energyAbove(const std::vector<float>& x, double hz);

    // Scaled and rounded to 16 bits, clamped at full scale.
    static std::vector<int16_t> toPcm(const std::vector<float>& x, double gain);
    static std::vector<float> fromPcm(const int16_t* samples, size_t count);
};

}  // namespace content
