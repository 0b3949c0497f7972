/*
 * Edits and measures whole buffers of float samples, turning seconds and hertz into sample terms
 * through kRate. The filters build second-order sections from a cutoff and step the samples
 * through them in order; that filter state lives for one call only. Editing methods change the
 * vector in place, while the measurements leave it untouched and serve trimTail and energyAbove.
 * The PCM conversions map 1.0 to 32767 and back.
 */
#include "content/AudioDsp.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr double kPi = 3.141592653589793;

// Coefficients are already divided by a0. The x and y fields hold the last two inputs and outputs,
// so samples must be fed in order.
struct Biquad {
    float b0, b1, b2, a1, a2;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float step(float in) {
        const float out = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value of each pair is moved first, or the previous sample would be lost.
        x2 = x1, x1 = in, y2 = y1, y1 = out;
        return out;
    }
};

// The audio cookbook's low- and high-pass sections at Q = 1/sqrt(2).
Biquad section(double hz, bool high) {
    // The cap, 19845 Hz at this rate, keeps w below pi, where alpha would fall to zero.
    const double w = 2 * kPi * std::min(hz, 0.45 * AudioDsp::kRate) / AudioDsp::kRate;
    const double alpha = std::sin(w) / (2 * 0.7071067811865476), c = std::cos(w);
    const double a0 = 1 + alpha, k = high ? 1 + c : 1 - c;
    auto f = [](double v) { return static_cast<float>(v); };
    Biquad q{};
    q.b0 = f(k / 2 / a0), q.b1 = f((high ? -k : k) / a0), q.b2 = f(k / 2 / a0);
    q.a1 = f(-2 * c / a0), q.a2 = f((1 - alpha) / a0);
    return q;
}

void run(std::vector<float>& x, Biquad q, bool circular) {
    // This lap's output is dropped; it only leaves q holding the history of the loop's end for the
    // first kept sample.
    if (circular)
        for (float v : x)
            q.step(v);
    for (float& v : x)
        v = q.step(v);
}

}  // namespace

void AudioDsp::addIntoLoop(std::vector<float>& loop, const std::vector<float>& sound, size_t at) {
    if (loop.empty()) return;
    for (size_t i = 0; i < sound.size(); ++i)
        loop[(at + i) % loop.size()] += sound[i];
}

void AudioDsp::lowPass(std::vector<float>& x, double hz, bool circular) {
    run(x, section(hz, false), circular);
}

void AudioDsp::highPass(std::vector<float>& x, double hz, bool circular) {
    run(x, section(hz, true), circular);
}

void AudioDsp::bandLimit(std::vector<float>& x, double lowHz, double highHz, bool circular) {
    Biquad high = section(lowHz, true), low1 = section(highHz, false), low2 = low1;
    if (circular)
        for (float v : x)
            low2.step(low1.step(high.step(v)));
    for (float& v : x)
        v = low2.step(low1.step(high.step(v)));
}

void AudioDsp::fadeEnds(std::vector<float>& x, double inSeconds, double outSeconds) {
    const size_t n = x.size();
    // Both lengths are limited to the buffer, so on a short sound the fades overlap and their
    // gains multiply. A four-sample fade-in scales by 0, 0.25, 0.5 and 0.75.
    const size_t in = std::min(n, static_cast<size_t>(inSeconds * kRate));
    const size_t out = std::min(n, static_cast<size_t>(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i)
        x[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        x[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void AudioDsp::trimTail(std::vector<float>& x, float floor, double keep) {
    const float limit = peak(x) * floor;
    size_t last = 0;
    // In a silent buffer nothing exceeds the limit of 0, so last stays 0 and one sample plus the
    // kept time remains.
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > limit) last = i;
    x.resize(std::min(x.size(), last + 1 + static_cast<size_t>(keep * kRate)));
}

float AudioDsp::peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x)
        p = std::max(p, std::abs(v));
    return p;
}

double AudioDsp::rms(const std::vector<float>& x) {
    if (x.empty()) return 0;
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double AudioDsp::mean(const std::vector<float>& x) {
    if (x.empty()) return 0;
    double sum = 0;
    for (float v : x)
        sum += v;
    return sum / static_cast<double>(x.size());
}

double AudioDsp::energyAbove(const std::vector<float>& x, double hz) {
    const double all = rms(x);
    if (all <= 0) return 0;
    std::vector<float> high = x;
    // Repeated passes steepen the slope; squaring the rms ratio below turns amplitude into energy.
    for (int i = 0; i < 4; ++i)
        highPass(high, hz, false);
    const double part = rms(high);
    return part * part / (all * all);
}

std::vector<int16_t> AudioDsp::toPcm(const std::vector<float>& x, double gain) {
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] =
            static_cast<int16_t>(std::clamp(std::lround(x[i] * gain * 32767), -32767L, 32767L));
    return out;
}

std::vector<float> AudioDsp::fromPcm(const int16_t* samples, size_t count) {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(samples[i]) / 32767.0f;
    return out;
}

}  // namespace content
