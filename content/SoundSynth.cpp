// Effects are a swept oscillator mix with noise under an envelope; loops repeat whole cycles;
// music is a little tune on a pentatonic scale whose notes all end inside the loop.
#include "content/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace content {

namespace {

// A stable 32-bit hash of a name (FNV-1a): each sound's noise is seeded by its name.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

constexpr double kTwoPi = 6.283185307179586;

class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x12345678u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double unit() { return (next() & 0xffffff) / 16777216.0; }  // [0, 1)
    double noise() { return unit() * 2 - 1; }

  private:
    uint32_t state_;
};

bool has(const std::string& name, const char* word) {
    return name.find(word) != std::string::npos;
}

double wave(double phase, double square, double saw) {
    double s = std::sin(phase);
    double sq = s >= 0 ? 1.0 : -1.0;
    double sw = std::fmod(phase / kTwoPi, 1.0) * 2 - 1;
    return s * (1 - square - saw) + sq * square + sw * saw;
}

// One-pole low-pass run twice round the buffer, so the filter has no start-up at the seam.
void lowPassCircular(std::vector<double>& x, double a) {
    double y = 0;
    std::vector<double> out(x.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = y += a * (x[i] - y);
    x.swap(out);
}

std::vector<int16_t> toPcm(const std::vector<double>& x) {
    double peak = 1e-9;
    for (double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(x[i] / peak * 0.7 * 32767));
    return out;
}

std::vector<double> effect(const std::string& name, Random& r) {
    double length = 0.15 + r.unit() * 0.5;
    double f0 = 110 * std::pow(2.0, r.unit() * 3.5);
    double sweep = std::pow(2.0, (r.unit() - 0.5) * 2);
    double square = r.unit() * 0.5, saw = r.unit() * 0.4, noise = r.unit() * 0.3;
    double vibRate = r.unit() * 12, vibDepth = r.unit() * 0.03;
    double attack = 0.003 + r.unit() * 0.03;
    bool arpeggio = false;
    if (has(name, "click")) length = 0.05 + r.unit() * 0.04, noise = 0.1;
    if (has(name, "death") || has(name, "hurt") || has(name, "fall")) sweep = 0.35 + r.unit() * 0.3;
    if (has(name, "death")) length = 0.5 + r.unit() * 0.4;
    if (has(name, "jump") || has(name, "fly_up") || has(name, "appear") || has(name, "open"))
        sweep = 1.6 + r.unit();
    if (has(name, "coin") || has(name, "powerup") || has(name, "popup") || has(name, "button"))
        arpeggio = true, f0 = 440 + r.unit() * 440, length = 0.35 + r.unit() * 0.2;
    if (has(name, "hit") || has(name, "attack") || has(name, "shot") || has(name, "stone") ||
        has(name, "log") || has(name, "shield"))
        noise = 0.5 + r.unit() * 0.3;
    if (has(name, "roar")) length = 0.9 + r.unit() * 0.4, f0 = 70 + r.unit() * 60, noise = 0.5;
    if (has(name, "thunder") || has(name, "massive") || has(name, "geyser"))
        length = 1.0 + r.unit() * 0.4, noise = 0.85, f0 = 60 + r.unit() * 50;

    size_t n = static_cast<size_t>(length * SoundSynth::kSampleRate);
    std::vector<double> tone(n), hiss(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SoundSynth::kSampleRate, u = t / length;
        double f = f0 * std::pow(sweep, u) * (1 + vibDepth * std::sin(kTwoPi * vibRate * t));
        if (arpeggio) f = f0 * std::pow(2.0, std::floor(u * 4) * 4 / 12.0);
        phase += kTwoPi * f / SoundSynth::kSampleRate;
        double env = std::min(1.0, t / attack) * std::pow(1 - u, 1.5);
        tone[i] = wave(phase, square, saw) * env * (1 - noise);
        hiss[i] = r.noise() * env * noise;
    }
    lowPassCircular(hiss, 0.05 + r.unit() * 0.4);
    for (size_t i = 0; i < n; ++i)
        tone[i] += hiss[i] * 2;
    return tone;
}

// A loop of whole cycles: every frequency is a multiple of 1 / length, the pulses repeat a whole
// number of times, and the noise is filtered round the seam.
std::vector<double> loop(const std::string& name, Random& r, double length) {
    size_t n = static_cast<size_t>(length * SoundSynth::kSampleRate);
    length = static_cast<double>(n) / SoundSynth::kSampleRate;
    auto cycles = [&](double f) { return std::max(1.0, std::round(f * length)) / length; };
    bool ambient = has(name, "ambient");
    double f1 = cycles(ambient ? 80 + r.unit() * 120 : 120 + r.unit() * 500);
    double f2 = cycles(f1 * (1.5 + std::floor(r.unit() * 3) * 0.5));
    double pulses = ambient ? 3 : std::floor(2 + r.unit() * 6);
    double noise = ambient ? 0.6 + r.unit() * 0.3 : r.unit() * 0.5;
    double lfo = cycles(0.3 + r.unit() * 1.0);
    std::vector<double> out(n), hiss(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / SoundSynth::kSampleRate;
        double beat = std::fmod(t / length * pulses, 1.0);
        double env = ambient ? 0.6 + 0.4 * std::sin(kTwoPi * lfo * t) : std::exp(-beat * 6);
        out[i] = (std::sin(kTwoPi * f1 * t) + 0.5 * std::sin(kTwoPi * f2 * t)) * env * (1 - noise);
        hiss[i] = r.noise() * env * noise;
    }
    lowPassCircular(hiss, ambient ? 0.03 : 0.2);
    for (size_t i = 0; i < n; ++i)
        out[i] += hiss[i] * 3;
    return out;
}

std::vector<double> music(Random& r) {
    const double bpm = 120, length = 8.0;  // 16 beats
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    size_t n = static_cast<size_t>(length * SoundSynth::kSampleRate);
    std::vector<double> out(n, 0.0);
    double root = 220 * std::pow(2.0, std::floor(r.unit() * 7) / 12);
    double beatLength = 60 / bpm;
    auto note = [&](double start, double dur, double f, double gain, double square) {
        size_t s0 = static_cast<size_t>(start * SoundSynth::kSampleRate);
        size_t len = static_cast<size_t>(dur * SoundSynth::kSampleRate);
        for (size_t i = 0; i < len && s0 + i < n; ++i) {
            double t = static_cast<double>(i) / SoundSynth::kSampleRate;
            // Rises from and falls back to silence inside its slot, so the loop has no click.
            double env = std::min(1.0, t / 0.01) * std::pow(1 - t / dur, 2);
            out[s0 + i] += wave(kTwoPi * f * t, square, 0) * env * gain;
        }
    };
    double square = r.unit() * 0.4;
    for (int beat = 0; beat < 16; ++beat) {
        int degree = scale[r.next() % 8];
        double f = root * std::pow(2.0, degree / 12.0);
        if (r.unit() < 0.85) note(beat * beatLength, beatLength * 0.9, f, 0.5, square);
        if (beat % 4 == 0) {
            int bass[] = {0, 5, 7, 3};
            double fb = root / 2 * std::pow(2.0, bass[(beat / 4 + r.next() % 2) % 4] / 12.0);
            note(beat * beatLength, beatLength * 3.9, fb, 0.4, 0);
        }
        // A soft tick on every beat.
        size_t s0 = static_cast<size_t>(beat * beatLength * SoundSynth::kSampleRate);
        for (size_t i = 0; i < 1500 && s0 + i < n; ++i)
            out[s0 + i] += r.noise() * 0.15 * (1 - i / 1500.0);
    }
    return out;
}

}  // namespace

std::vector<int16_t> SoundSynth::synthesize(const SoundSpec& sound) {
    Random r(nameHash(sound.name));
    switch (sound.kind) {
        case SoundKind::Music:
            return toPcm(music(r));
        case SoundKind::Loop:
            return toPcm(loop(sound.name, r, has(sound.name, "ambient") ? 6.0 : 1.0 + r.unit()));
        case SoundKind::Effect:
            break;
    }
    return toPcm(effect(sound.name, r));
}

}  // namespace content
