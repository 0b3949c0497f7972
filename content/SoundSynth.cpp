// Effects are chosen by the words of their names (a click, a punch, a coin, a roar...); the
// number or the rest of the name varies pitch and instrument, so no two sound alike. Every
// sound is finished the same way: no DC, nothing above kTopHz, fades at the ends of one-shots,
// and a peak level by kind.
#include "content/SoundSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/AudioDsp.h"
#include "content/Composer.h"
#include "content/FluidRenderer.h"

namespace content {

namespace {

// Builds one sound from its entry in three ways, by kind. Music asks Composer for phrases, renders
// each once and lays it into a loop buffer. Loops and one-shots run a recipe that fills two things
// side by side: a Design, whose score FluidRenderer plays, and a Layer, into which noise and tones
// are written sample by sample. synthesize then adds the two together and passes the sum through
// finish to 16-bit samples. A recipe shares one seeded Random between its steps, so an added or
// moved draw changes what comes after it in that sound.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = SoundSynth::kSampleRate;

class Random {
  public:
    // A xorshift state of zero stays zero for ever, so a zero seed is swapped for a fixed non-zero
    // one.
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x12345678u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uses the low 24 bits, so the largest result is 16777215/16777216 and a time scaled by it
    // stays short of the full length.
    double unit() { return (next() & 0xffffff) / 16777216.0; }  // [0, 1)
    double noise() { return unit() * 2 - 1; }
    // Gives 0 to n - 1. n must be above zero, since it is the divisor of a remainder.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

  private:
    uint32_t state_;
};

// FNV-1a: a sound's seed and the pick of its voice come from its name.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // The loop variable is unsigned so that bytes above 127 hash alike whether or not plain char
    // is signed; the product wraps at 32 bits.
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// Matches the word anywhere in the name and minds its case. "missclick" therefore also has
// "click", which is why the order of tests in the recipes matters.
bool has(const std::string& name, const char* word) {
    return name.find(word) != std::string::npos;
}

// The number a name ends in ("character_hurt2.mp3" -> 2), or 0.
int variant(const std::string& name) {
    // Only the one digit just before the last dot is read, so the result is 0 to 9, and a name
    // without an extension gives 0.
    size_t dot = name.rfind('.');
    int v = 0;
    if (dot != std::string::npos && dot > 0 &&
        std::isdigit(static_cast<unsigned char>(name[dot - 1])))
        v = name[dot - 1] - '0';
    return v;
}

// A buffer the synthesised layers are written into; in a loop, positions wrap round its end.
class Layer {
  public:
    // The length is cut to whole samples: 6 seconds make 264600. A wrapping layer must not be
    // empty, because add() takes positions modulo its size.
    Layer(double seconds, bool wraps)
        : x_(static_cast<size_t>(seconds * kRate), 0.0f), wraps_(wraps) {}

    std::vector<float>& samples() { return x_; }
    size_t size() const { return x_.size(); }

    // Adds to what is there, so overlapping sounds mix. Nothing is clipped here; finish() scales
    // the whole sound at the end.
    void add(size_t i, double v) {
        if (wraps_) {
            x_[i % x_.size()] += static_cast<float>(v);
            return;
        }
        if (i >= x_.size()) x_.resize(i + 1, 0.0f);  // a one-shot grows with what is written
        x_[i] += static_cast<float>(v);
    }

    // Noise through a band-pass whose centre glides from `fromHz` to `toHz`, under an envelope
    // that rises over `attack` seconds and decays to nothing by the end.
    void noise(Random& r, double start, double seconds, double fromHz, double toHz, double gain,
               double attack = 0.005, double q = 1.2) {
        const size_t s0 = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(seconds * kRate);
        // The factor per sample that takes the pitch from one end to the other in equal ratios, so
        // the glide sounds even. Both frequencies must be above zero. With n at 0 the loop below
        // does not run and the factor goes unused.
        const double glide = std::pow(toHz / fromHz, 1.0 / static_cast<double>(n));
        // low and band are the filter's memory and start at rest. The cap of 8000 Hz keeps f at
        // about 1.08 or less, since this kind of filter turns unstable when tuned too high for the
        // sample rate.
        double hz = fromHz, low = 0, band = 0, f = 0;
        for (size_t i = 0; i < n; ++i, hz *= glide) {
            // The filter's tuning moves slowly: set it every few samples.
            if (i % 16 == 0) f = 2 * std::sin(3.141592653589793 * std::min(hz, 8000.0) / kRate);
            const double u = static_cast<double>(i) / static_cast<double>(n);
            // One step of a state-variable filter: high is the noise less what the other two
            // outputs already hold, band gathers high, and low gathers the band just updated, so
            // these three lines must keep their order. A larger q damps the band less and makes
            // the noise narrower and more whistling.
            const double high = r.noise() - low - band / q;
            band += f * high;
            low += f * band;
            const double t = static_cast<double>(i) / kRate;
            // A straight rise times a squared fall. Halfway through a 0.1 second burst with a 5 ms
            // attack, the rise is complete and the level is 0.5 * 0.5 = 0.25. At the end it
            // reaches zero, so bursts stop without a click.
            const double env = std::min(1.0, t / attack) * (1 - u) * (1 - u);
            add(s0 + i, band * env * gain);
        }
    }

    // A soft tone gliding in pitch (a sine with a little second and third harmonic).
    void tone(double start, double seconds, double fromHz, double toHz, double gain,
              double attack = 0.01, double vibrato = 0) {
        const size_t s0 = static_cast<size_t>(start * kRate);
        const size_t n = static_cast<size_t>(seconds * kRate);
        // The same equal-ratio glide as in noise(), with the same need for frequencies above zero.
        const double glide = std::pow(toHz / fromHz, 1.0 / static_cast<double>(n));
        double hz = fromHz, phase = 0;
        for (size_t i = 0; i < n; ++i, hz *= glide) {
            const double u = static_cast<double>(i) / static_cast<double>(n);
            const double t = static_cast<double>(i) / kRate;
            // The phase is summed step by step instead of being worked out from time, so a
            // changing pitch never makes the wave jump. Vibrato is a fraction of the pitch: 0.02
            // swings it 2 percent each way, six times a second.
            phase += kTwoPi * hz * (1 + vibrato * std::sin(kTwoPi * 6 * t)) / kRate;
            const double sine = std::sin(phase), cosine = std::cos(phase);
            // The second and third harmonics from the first: sin 2p = 2 sin p cos p,
            // sin 3p = 3 sin p - 4 sin^3 p.
            const double voice =
                sine + 0.25 * 2 * sine * cosine + 0.1 * (3 * sine - 4 * sine * sine * sine);
            const double env = std::min(1.0, t / attack) * (1 - u) * (1 - u);
            add(s0 + i, voice * env * gain);
        }
    }

  private:
    std::vector<float> x_;
    bool wraps_;
};

// What a recipe makes: a score for the synthesiser and a synthesised layer, over `seconds`
// (one-shots ring on for `tail` more; loops fold it onto their start).
struct Design {
    Score score{60};  // a beat a second: recipes write their times in seconds
    // Set by play(), drum() and call(). synthesize skips the renderer while it is false, so a
    // recipe that writes to the score directly must set it too.
    bool usesScore = false;
    // For loops this is set before the recipe runs, because the layer is sized from it. For
    // one-shots the recipe sets it, and it bounds only the rendered score; the layer grows by
    // itself.
    double seconds = 0.5;
    // Read for one-shots only; loops render a fixed 0.8 or 2 seconds past their end instead.
    double tail = 0.4;
    double level = SoundSynth::kEffectPeak;
    double reverb = 0;  // the room's size, 0 (dry) to 1
};

// Sets the channel's instrument again for each note. Recipes that mix two melodic instruments put
// them on channels 0 and 1, so neither changes the other's program.
void play(Design& d, int channel, int program, double at, double seconds, int key, int velocity,
          int reverb = 30) {
    d.score.instrument(channel, program, 110, 64, reverb);
    d.score.note(channel, at, seconds, key, velocity);
    d.usesScore = true;
}

// Percussion has its own channel, where the key picks the drum rather than a pitch, so drums can
// be mixed freely with notes on channels 0 and 1.
void drum(Design& d, double at, int key, int velocity) {
    d.score.instrument(Score::kDrums, 0, 110, 64, 20);
    d.score.note(Score::kDrums, at, 0.2, key, velocity);
    d.usesScore = true;
}

// General MIDI programs (0-based) and percussion keys the effects use.
enum Program {
    kCelesta = 8,
    kGlockenspiel = 9,
    kMusicBox = 10,
    kVibraphone = 11,
    kMarimba = 12,
    kXylophone = 13,
    kTubularBells = 14,
    kPizzicato = 45,
    kHarp = 46,
    kTimpani = 47,
    kVoiceOohs = 53,
    kTrumpet = 56,
    kTrombone = 57,
    kTuba = 58,
    kFrenchHorn = 60,
    kBrass = 61,
    kBariSax = 67,
    kOboe = 68,
    kBassoon = 70,
    kClarinet = 71,
    kPiccolo = 72,
    kFlute = 73,
    kOcarina = 79,
    kKalimba = 108,
    kSteelDrums = 114,
    kWoodblock = 115,
    kTaiko = 116,
    kMelodicTom = 117,
    kCrystal = 98,
    kSeashore = 122,
    kBirdTweet = 123,
};
enum Percussion {
    kKick = 36,
    kSnare = 38,
    kClap = 39,
    kElectricSnare = 40,
    kLowFloorTom = 41,
    kLowTom = 45,
    kHighTom = 50,
    kRideBell = 53,
    kHighBlock = 76,
    kLowBlock = 77,
};

// Plays notes one after another on channel 0, each step being semitones above the root. Root 72
// with steps 0, 4, 7, 12, 16 and a gap of 0.07 gives keys 72, 76, 79, 84, 88 at 0, 0.07, 0.14,
// 0.21 and 0.28 seconds. A hold longer than the gap makes them ring over one another.
void arpeggio(Design& d, int program, int root, const std::vector<int>& steps, double gap,
              int velocity, double hold) {
    for (size_t i = 0; i < steps.size(); ++i)
        play(d, 0, program, static_cast<double>(i) * gap, hold, root + steps[i], velocity, 40);
}

// One voice sliding in pitch, for calls, cries and roars.
void call(Design& d, int channel, int program, double at, double seconds, int key, double from,
          double to, int velocity) {
    d.score.instrument(channel, program, 110, 64, 30);
    d.score.glide(channel, at, seconds, from, to);
    d.score.note(channel, at, seconds, key, velocity);
    // Brings the channel back to its plain pitch, or a later note there would keep the bend. The
    // 0.3 seconds let the note die away first, so its release is not heard jumping.
    d.score.glide(channel, at + seconds + 0.3, 0.01, 0, 0);
    d.usesScore = true;
}

// A monster's own voice: an instrument and a register from its name.
struct Voice {
    int program, key;
};

Voice voiceOf(const std::string& name) {
    const uint32_t h = nameHash(name.substr(0, name.find("_death")));
    static const int programs[] = {kTuba,     kBassoon,    kBariSax, kTrombone, kOcarina,
                                   kClarinet, kFrenchHorn, kOboe,    kKalimba,  kMarimba};
    // The last digit of the hash picks the instrument and the digits above it pick the key, so the
    // two vary separately. A hash of 1234 gives entry 4, the ocarina, and key 48 + 123 % 20 = 51.
    // Keys run from 48 to 67 before the shifts below, which can both apply to one name.
    Voice v{programs[h % 10], 48 + static_cast<int>((h / 10) % 20)};
    if (has(name, "bird") || has(name, "bee") || has(name, "insect") || has(name, "pink"))
        v.key += 14;
    if (has(name, "gray") || has(name, "wolf") || has(name, "man") || has(name, "octopus"))
        v.key -= 10;
    return v;
}

// Each boss's voice: a lead instrument, one under it an octave down, and the breath or noise
// around it.
struct BossVoice {
    int program, under, key;
    double noiseHz;
};

BossVoice bossVoice(const std::string& name) {
    const size_t at = name.find("Boss_");
    // Takes the single digit after "Boss_". A name without the mark counts as boss 1, and that,
    // like any digit outside 2 to 5, falls to the default voice.
    const int boss = at == std::string::npos ? 1 : name[at + 5] - '0';
    switch (boss) {
        case 2:  // the ice dragon: colder, higher
            return {kFrenchHorn, kBrass, 55, 900};
        case 3:  // the bird
            return {kTrumpet, kOboe, 74, 1800};
        case 4:  // the fire dragon: the deepest
            return {kTuba, kBrass, 41, 300};
        case 5:  // the sea monster: a gurgling bassoon
            return {kBassoon, kTuba, 50, 600};
        default:  // the forest dragon
            return {kBrass, kTuba, 46, 400};
    }
}

// Each step is a low thud with a brighter, quieter scuff 5 ms behind it, and the steps are evenly
// spaced so the walk stays regular across the loop's seam. weight multiplies the thud's
// frequencies: 0.8 gives 144 falling to 72 Hz, 1.3 gives 234 falling to 117 Hz.
void footsteps(Layer& layer, Random& r, double period, int steps, double weight) {
    for (int i = 0; i < steps; ++i) {
        const double at = period * i / steps;
        layer.noise(r, at, 0.09, 180 * weight, 90 * weight, 0.9, 0.003, 0.9);
        layer.noise(r, at + 0.005, 0.05, 1400, 900, 0.25, 0.002, 1.5);
    }
}

void wingFlaps(Layer& layer, Random& r, double period, int flaps) {
    for (int i = 0; i < flaps; ++i)
        layer.noise(r, period * i / flaps, period / flaps * 0.9, 300, 700, 0.7, 0.03, 0.8);
}

void wind(Layer& layer, Random& r, double hz, double gain, int gusts) {
    // Noise whose brightness and level swell a whole number of times round the loop; the first
    // pass only settles the filter, so the loop's end leads into its start.
    const size_t n = layer.size();
    double low = 0, band = 0, swell = 0, f = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            if (i % 32 == 0) {
                const double u = static_cast<double>(i) / static_cast<double>(n);
                // Swings between 0.1 and 1. The inner sine makes the gusts uneven in length but is
                // back at zero when u reaches 1, so the swell still meets itself at the seam. This
                // holds only for a whole number of gusts.
                swell = 0.55 + 0.45 * std::sin(kTwoPi * gusts * u + 1.3 * std::sin(kTwoPi * u));
                // The band's centre follows the swell from 0.68 to 1.4 times hz, so louder gusts
                // are also brighter.
                f = 2 * std::sin(3.141592653589793 * hz * (0.6 + 0.8 * swell) / kRate);
            }
            const double high = r.noise() - low - band / 2.5;
            band += f * high;
            low += f * band;
            if (pass == 1) layer.add(i, band * swell * gain);
        }
}

// Soft notes of a pentatonic set, spread round a loop of `length` seconds: wind chimes.
void chimes(Design& d, Random& r, int program, const std::vector<int>& notes, int count,
            double length, double ring, int velocity) {
    // Each note has a slot of length / count and is late by at most half of it, so notes keep
    // their order and stay at least half a slot apart: seven in 6 seconds are never closer than
    // about 0.43 seconds.
    for (int i = 0; i < count; ++i)
        play(d, 1, program, length * (i + r.unit() * 0.5) / count, ring,
             notes[static_cast<size_t>(r.below(static_cast<int>(notes.size())))],
             velocity + r.below(14), 100);
}

// The ambient beds of the worlds: each its own weather and creatures.
void ambience(const std::string& name, Design& d, Layer& layer, Random& r) {
    // Taken from the sample count, so that events are placed over exactly the buffer that wraps.
    const double length = layer.size() / kRate;
    d.level = 0.45;
    // A reverb above zero also makes synthesize render 2 seconds past the loop's end instead of
    // 0.8, so the room's ring can be folded in.
    d.reverb = 0.6;
    if (has(name, "forest")) {
        wind(layer, r, 500, 0.35, 2);
        for (int i = 0; i < 9; ++i) {
            // Calls alternate between two channels so that one's pitch reset does not bend the
            // next. In a 6 second loop two calls on one channel start at least 0.93 seconds apart,
            // while a call and its reset are over within 0.71. More or longer calls would need
            // this checked again.
            const double at = length * (i + r.unit() * 0.6) / 9;
            call(d, i % 2, kBirdTweet, at, 0.15 + r.unit() * 0.25, 72 + r.below(16), 0,
                 r.unit() * 4 - 2, 50 + r.below(30));
        }
    } else if (has(name, "winter")) {
        wind(layer, r, 700, 0.8, 3);
        chimes(d, r, kCelesta, {84, 86, 88, 91, 93, 96}, 5, length, 0.8, 28);
    } else if (has(name, "pinkclouds")) {
        wind(layer, r, 350, 0.4, 2);
        chimes(d, r, kTubularBells, {79, 81, 84, 86, 88, 91}, 7, length, 1.5, 22);
    } else if (has(name, "desert")) {
        wind(layer, r, 260, 0.9, 3);
        // Forty grains of 10 to 30 ms at random places; one that starts near the end runs on at
        // the start because the layer wraps.
        for (int i = 0; i < 40; ++i)
            layer.noise(r, r.unit() * length, 0.01 + r.unit() * 0.02, 2500, 1200,
                        0.05 + r.unit() * 0.08, 0.001, 2);
    } else {  // the sea
        // Each wash lasts half a second longer than its third of the loop, so it overlaps the
        // next, and the last one overlaps the first once its end is folded round.
        for (int i = 0; i < 3; ++i)
            play(d, 0, kSeashore, length * i / 3, length / 3 + 0.5, 60 + r.below(5), 70, 50);
        wind(layer, r, 400, 0.25, 3);
        // Two falling cries, starting within 1.2 to 2.2 and 4.2 to 5.2 seconds of a 6 second loop,
        // so they never meet.
        for (int i = 0; i < 2; ++i)
            layer.tone(length * (0.2 + 0.5 * i) + r.unit(), 0.35, 1500 + r.unit() * 300, 1100, 0.12,
                       0.05, 0.02);
    }
}

// Loops that are not weather: footsteps, buzzing wings, engines, slime, water.
void effectLoop(const std::string& name, Design& d, Layer& layer, Random& r) {
    const double length = layer.size() / kRate;
    d.level = 0.45;
    // Used only by the flyers in the last branch.
    const Voice v = voiceOf(name);
    if (has(name, "step")) {
        footsteps(layer, r, length, 4, has(name, "wolf") ? 0.8 : has(name, "goblin") ? 1.3 : 1.0);
        d.level = 0.4;
    } else if (has(name, "bee") || has(name, "insect")) {
        // Rounds the pitch to a whole number of cycles in the loop, or the wave would break at the
        // seam. At 1.6 seconds, 200.3 Hz would be 320.48 cycles; it becomes 320, which is 200 Hz.
        const double hz = std::round((170 + r.unit() * 80) * length) / length;
        for (size_t i = 0; i < layer.size(); ++i) {
            const double t = i / kRate;
            // The flutter is rounded in the same way: 9 Hz over 1.6 seconds is 14.4 cycles, made
            // 14, or 8.75 Hz. It moves the level between 0.4 and 1.
            const double am = 0.7 + 0.3 * std::sin(kTwoPi * std::round(9 * length) / length * t);
            double s = 0;
            // Six harmonics, each weaker by its number, give a buzzing tone close to a sawtooth.
            for (int k = 1; k <= 6; ++k)
                s += std::sin(kTwoPi * hz * k * t) / k;
            layer.add(i, s * am * 0.25);
        }
        d.level = 0.3;
    } else if (has(name, "rocket") || has(name, "airship")) {
        // At 1.6 seconds both pitches already fit, with 144 and 88 whole cycles; the rounding
        // keeps the seam smooth if the loop's length is changed.
        const double hz = std::round((has(name, "rocket") ? 90 : 55) * length) / length;
        for (size_t i = 0; i < layer.size(); ++i) {
            const double t = i / kRate;
            layer.add(i, (std::sin(kTwoPi * hz * t) + 0.4 * std::sin(kTwoPi * hz * 2 * t)) * 0.3);
        }
        wind(layer, r, has(name, "rocket") ? 1800 : 600, 0.5, 2);
        d.level = 0.35;
    } else if (has(name, "vortex") || has(name, "wave") || has(name, "cloud")) {
        wind(layer, r, has(name, "wave") ? 450 : 900, 0.9, 2);
        if (has(name, "wave")) play(d, 0, kSeashore, 0, length, 62, 60, 40);
        d.level = 0.35;
    } else if (has(name, "slug")) {
        // Slow wet squelches, lower for the bigger purple one.
        const double low = has(name, "purple") ? 80 : 130;
        for (int i = 0; i < 5; ++i) {
            const double at = length * (i + r.unit() * 0.5) / 5;
            layer.tone(at, 0.12, low + r.unit() * 60, 3 * low + r.unit() * 200, 0.5, 0.01);
        }
        // One noise over the whole loop. Its envelope is zero at both ends, so it adds no step at
        // the seam.
        layer.noise(r, 0, length, 300, 500, 0.15, 0.2, 0.7);
        d.level = 0.3;
    } else if (has(name, "stingray") || has(name, "snake")) {
        // Gliding through water: swishes of the tail and a few small bubbles.
        const int swishes = has(name, "snake") ? 3 : 2;
        for (int i = 0; i < swishes; ++i)
            layer.noise(r, length * i / swishes, length / swishes, 350, 1100, 0.6, 0.15, 1.5);
        for (int i = 0; i < 3; ++i)
            layer.tone(length * (i + r.unit()) / 3, 0.05, 500 + r.unit() * 300, 1200, 0.2);
        d.level = 0.3;
    } else {  // flyers: wings, and now and then the creature's voice
        // Any loop name that no earlier test caught ends here, so a new kind of loop needs its own
        // branch above.
        wingFlaps(layer, r, length, has(name, "bird") ? 4 : 3);
        play(d, 0, has(name, "bird") ? kBirdTweet : v.program, length * 0.4, 0.25, v.key + 12, 60,
             30);
        d.level = 0.35;
    }
}

// The first matching branch wins, so narrower words must stay above wider ones: "missclick" before
// "click", "attack_hit" before "character_attack", "character_hurt" before "hurt", "dragon_death"
// before "death". Each branch sets its length and level; the score is rendered for that length
// plus the tail, and finish() trims the quiet end.
void effect(const std::string& name, Design& d, Layer& layer, Random& r) {
    const int n = variant(name);
    const Voice v = voiceOf(name);
    d.level = 0.6;
    if (has(name, "missclick")) {
        drum(d, 0, kLowBlock, 80);
        drum(d, 0.07, kLowBlock, 60);
        d.seconds = 0.15, d.level = 0.35;
    } else if (has(name, "click")) {
        drum(d, 0, kHighBlock, 96);
        play(d, 0, kMarimba, 0, 0.08, 84, 70);
        d.seconds = 0.1, d.level = 0.4;
    } else if (has(name, "window_open")) {
        // The last note starts at 0.175 seconds and is held to 0.575, past the 0.35 set below; the
        // tail takes the render to 0.75, so it is not cut off.
        arpeggio(d, kHarp, 67, {0, 2, 4, 7, 9, 12}, 0.035, 80, 0.4);
        d.seconds = 0.35, d.level = 0.4;
    } else if (has(name, "dragon_stage_button")) {
        play(d, 1, kTimpani, 0, 0.5, 43, 110);
        for (int k : {55, 60, 64, 67})
            play(d, 0, kBrass, 0.02, 0.35, k, 100);
        d.seconds = 0.5, d.level = 0.55;
    } else if (has(name, "new_stage_popup")) {
        arpeggio(d, kGlockenspiel, 72, {0, 4, 7, 12, 16}, 0.07, 90, 0.5);
        d.seconds = 0.5, d.level = 0.45, d.reverb = 0.3;
    } else if (has(name, "stage_line_appear")) {
        arpeggio(d, kCelesta, 79, {0, 7}, 0.06, 70, 0.3);
        d.seconds = 0.25, d.level = 0.35;
    } else if (has(name, "multiple_hit")) {
        for (int i = 0; i < 3; ++i) {
            drum(d, i * 0.09, kKick, 110);
            drum(d, i * 0.09, i == 1 ? kClap : kSnare, 90);
            layer.noise(r, i * 0.09, 0.06, 2000, 700, 0.6, 0.001);
        }
        d.seconds = 0.35, d.level = SoundSynth::kEffectPeak;
    } else if (has(name, "attack_hit") || has(name, "stone_hit") || has(name, "anchor_hit")) {
        drum(d, 0, kKick, 120);
        // The variant turns through four different strikes over the same kick: 1 takes the
        // electric snare, and 4 comes back to the plain one.
        const int top[] = {kSnare, kElectricSnare, kClap, kLowFloorTom};
        drum(d, 0, top[n % 4], 100);
        // Higher variants start duller. The glide needs a start above zero, which this gives for n
        // up to 7.
        layer.noise(r, 0, 0.08, 2400 - 300 * n, 600, 0.7, 0.001);
        if (has(name, "stone")) layer.noise(r, 0.01, 0.3, 900, 300, 0.5, 0.002);
        if (has(name, "anchor")) play(d, 0, kTubularBells, 0, 0.6, 50 + 3 * n, 100);
        d.seconds = has(name, "character") ? 0.2 : 0.45, d.level = SoundSynth::kEffectPeak;
    } else if (has(name, "character_attack") || has(name, "launch") || has(name, "throw") ||
               has(name, "character_shot")) {
        // A swing through the air.
        layer.noise(r, 0, 0.2 + 0.03 * n, 500 + 150 * n, 2600 + 300 * n, 0.9, 0.06, 2.5);
        // These extras are separate tests, not alternatives: a thrown anchor gets the swing and a
        // faint bell under it.
        if (has(name, "shot")) drum(d, 0.02, kHighTom, 70);
        if (has(name, "launch")) drum(d, 0, kLowBlock, 90);
        if (has(name, "anchor")) play(d, 0, kTubularBells, 0.05, 0.3, 62, 50);
        d.seconds = 0.3, d.level = 0.5;
    } else if (has(name, "character_hurt")) {
        call(d, 0, kVoiceOohs, 0, 0.28, 64 + 3 * n, 0, -5, 110);
        drum(d, 0, kLowFloorTom, 90);
        d.seconds = 0.35, d.level = 0.6;
    } else if (has(name, "jump")) {
        const bool hero = has(name, "character");
        // Each variant is four semitones higher, for the hero and for the monsters alike.
        call(d, 0, hero ? kPiccolo : kOcarina, 0, 0.16, (hero ? 74 : 62) + 4 * n, -5, 3, 90);
        layer.noise(r, 0, 0.15, 400, 1600, 0.3, 0.02);
        d.seconds = 0.25, d.level = 0.45;
    } else if (has(name, "BigBro_attack")) {
        // Grum breathes fire: a roaring gust and a low growl under it.
        layer.noise(r, 0, 0.5 + 0.1 * n, 300, 1500 - 200 * n, 1.0, 0.05, 0.8);
        call(d, 0, kTuba, 0, 0.45, 40 + 3 * n, 2, -4, 110);
        d.seconds = 0.6, d.level = 0.6;
    } else if (has(name, "fly_up")) {
        for (int i = 0; i < 3; ++i)
            layer.noise(r, i * 0.14, 0.13, 250 + 80 * i, 600 + 120 * i, 0.8, 0.02, 0.8);
        arpeggio(d, kHarp, 60, {0, 4, 7, 12, 16, 19}, 0.06, 70, 0.3);
        d.seconds = 0.5, d.level = 0.5;
    } else if (has(name, "powerup")) {
        arpeggio(d, kVibraphone, 65, {0, 4, 7, 11, 12, 16, 19, 24}, 0.05, 90, 0.5);
        d.seconds = 0.6, d.level = 0.5, d.reverb = 0.3;
    } else if (has(name, "coin")) {
        const bool green = has(name, "green");
        // Two notes five semitones apart, rising: 83 to 88 for green coins, 88 to 93 for the
        // others.
        arpeggio(d, green ? kMusicBox : kCelesta, green ? 83 : 88, {0, 5}, 0.07, 100, 0.4);
        d.seconds = 0.45, d.level = 0.45, d.reverb = 0.3;
    } else if (has(name, "bush")) {
        for (int i = 0; i < 6; ++i)
            layer.noise(r, i * 0.04 + r.unit() * 0.02, 0.08, 3000, 1800, 0.5, 0.003, 2);
        play(d, 0, kPizzicato, 0.05, 0.2, 48, 90);
        d.seconds = 0.4, d.level = 0.45;
    } else if (has(name, "crystal")) {
        play(d, 0, kCrystal, 0, 0.6, 84, 90);
        for (int k : {91, 96, 98})
            play(d, 1, kCelesta, 0.03, 0.5, k, 70);
        d.seconds = 0.7, d.level = 0.45, d.reverb = 0.3;
    } else if (has(name, "thunder")) {
        // A short bright crack first, then a long rumble sinking from 160 to 60 Hz that starts
        // 0.05 seconds later.
        layer.noise(r, 0, 0.15, 3000, 800, 0.8, 0.001, 0.8);
        layer.noise(r, 0.05, 1.3, 160, 60, 1.6, 0.08, 0.6);
        play(d, 0, kTimpani, 0.05, 1.0, 36, 100);
        d.seconds = 1.4, d.level = 0.6;
    } else if (has(name, "fire_geyser")) {
        layer.noise(r, 0, 0.9, 400, 1200, 1.0, 0.15, 0.7);
        for (int i = 0; i < 12; ++i)
            layer.noise(r, r.unit() * 0.8, 0.02, 2500, 1500, 0.2, 0.001, 2);
        d.seconds = 0.9, d.level = 0.5;
    } else if (has(name, "water_geyser") || has(name, "monster_appear")) {
        layer.noise(r, 0, 0.8, 600, 1500, 0.8, 0.1, 0.9);
        for (int i = 0; i < 10; ++i)
            layer.tone(r.unit() * 0.7, 0.06, 300 + r.unit() * 300, 700 + r.unit() * 500, 0.25);
        if (has(name, "appear")) play(d, 0, kTimpani, 0, 0.8, 38 + 2 * n, 110);
        d.seconds = 0.9, d.level = 0.55;
    } else if (has(name, "log")) {
        // Knocks come every 0.12 seconds, each late by less than 0.05, so they sound loose but
        // stay in order. Three knocks give 0.65 seconds, seven give 1.25.
        const int knocks = has(name, "massive") ? 7 : 3;
        for (int i = 0; i < knocks; ++i) {
            drum(d, i * 0.12 + r.unit() * 0.05, i % 2 ? kLowBlock : kLowFloorTom, 80 + r.below(30));
        }
        layer.noise(r, 0, knocks * 0.15, 200, 90, 0.8, 0.05, 0.7);
        d.seconds = knocks * 0.15 + 0.2, d.level = 0.6;
    } else if (has(name, "ball")) {
        layer.noise(r, 0, 1.0, 90, 200, 1.4, 0.2, 0.6);
        drum(d, 0, kLowTom, 90);
        d.seconds = 1.0, d.level = 0.6;
    } else if (has(name, "shield")) {
        drum(d, 0, kRideBell, 100);
        play(d, 0, kVibraphone, 0, 0.5, 76, 90);
        play(d, 1, kSteelDrums, 0, 0.3, 64, 80);
        d.seconds = 0.5, d.level = 0.5;
    } else if (has(name, "spit")) {
        layer.noise(r, 0, 0.25, 3000, 1200, 0.7, 0.01, 1.5);
        play(d, 0, kCrystal, 0.05, 0.3, 88 + 2 * n, 70);
        d.seconds = 0.4, d.level = 0.5;
    } else if (has(name, "dragon_death")) {
        call(d, 0, kBrass, 0, 1.4, 45, 3, -12, 120);
        call(d, 1, kTuba, 0, 1.4, 33, 0, -7, 120);
        layer.noise(r, 0.2, 1.5, 200, 70, 1.2, 0.1, 0.6);
        d.seconds = 1.8, d.level = SoundSynth::kEffectPeak, d.reverb = 0.3;
    } else if (has(name, "roar") || has(name, "scream")) {
        const BossVoice b = bossVoice(name);
        call(d, 0, b.program, 0, 0.8, b.key + 2 * n, -3, 2, 120);
        // The second instrument sits an octave lower, enters 20 ms late and bends down while the
        // lead bends up, so the two are heard as one rough voice.
        call(d, 1, b.under, 0.02, 0.75, b.key - 12 + 2 * n, 2, -5, 110);
        layer.noise(r, 0, 0.8, b.noiseHz, b.noiseHz / 2, 0.6, 0.1, 0.9);
        d.seconds = 0.95, d.level = 0.65, d.reverb = 0.3;
    } else if (has(name, "hurt")) {  // the bosses
        const BossVoice b = bossVoice(name);
        call(d, 0, b.program, 0, 0.4, b.key + 4 + 3 * n, 4, -6, 120);
        drum(d, 0, kKick, 110);
        if (has(name, "Boss_5")) layer.noise(r, 0.05, 0.4, 700, 1400, 0.4, 0.05, 0.9);
        d.seconds = 0.5, d.level = 0.65;
    } else if (has(name, "death")) {
        // A monster goes: its voice falls away in a puff.
        call(d, 0, v.program, 0, 0.35, v.key, 0, -12, 110);
        layer.noise(r, 0.05, 0.3, 1200, 400, 0.5, 0.02, 0.9);
        drum(d, 0, kHighTom, 60);
        d.seconds = 0.45, d.level = 0.5;
    } else {  // a monster's call
        // A whole number from -3 to 3 out of the name's hash: it decides whether the call rises,
        // falls or, at 0, stays level. With 2 the bend goes from -2 to 2.
        const double up = static_cast<double>(nameHash(name) % 7) - 3;
        call(d, 0, v.program, 0, 0.22 + 0.15 * r.unit(), v.key + 2 * n, -up, up, 90 + r.below(30));
        // Variant 2 is answered by a second voice five semitones higher that bends the other way.
        // It needs its own channel, because the two overlap.
        if (n == 2) call(d, 1, v.program, 0.18, 0.2, v.key + 5, up, -up, 90);
        d.seconds = 0.45, d.level = 0.45;
    }
}

}  // namespace

namespace {

const FluidRenderer& renderer() {
    // Built at the first sound that needs notes and shared from then on. If building it throws,
    // the next call tries again.
    static const FluidRenderer r;
    return r;
}

// The level comes last because filtering and fading both change the peak. Loops are neither
// trimmed nor faded, as either would break the join of end and start.
std::vector<float> finish(std::vector<float> x, bool loop, double level) {
    AudioDsp::bandLimit(x, 30, SoundSynth::kTopHz, loop);
    if (!loop) {
        AudioDsp::trimTail(x, 0.015f, 0.02);
        // The closing fade is 40 ms, or a quarter of the sound if that is shorter: 0.1 seconds of
        // sound gets 25 ms.
        AudioDsp::fadeEnds(x, 0.003, std::min(0.04, x.size() / kRate / 4));
    }
    const float peak = AudioDsp::peak(x);
    // A silent sound has no peak to scale by and is left silent.
    if (peak > 0)
        for (float& v : x)
            v *= static_cast<float>(level / peak);
    return x;
}

}  // namespace

std::vector<int16_t> SoundSynth::synthesize(const SoundEntry& sound) {
    Random r(nameHash(sound.name));
    if (sound.kind == SoundKind::Music) {
        const Composition c = Composer::theme(sound.name);
        std::vector<float> loop(static_cast<size_t>(std::llround(c.loopSeconds * kRate)), 0.0f);
        // Each phrase is rendered once and added at every one of its starts, so repeats cost no
        // further rendering.
        for (const Composition::Phrase& p : c.phrases) {
            // What rings on past the loop's end is heard again at its start.
            const std::vector<float> played = renderer().render(p.score, p.seconds + 2.0, 0.6);
            for (double start : p.starts) {
                AudioDsp::addIntoLoop(loop, played,
                                      static_cast<size_t>(std::llround(start * kRate)));
            }
        }
        return AudioDsp::toPcm(finish(std::move(loop), true, kMusicPeak), 1);
    }
    const bool loop = sound.kind == SoundKind::Loop;
    Design d;
    std::vector<float> x;
    if (loop) {
        const bool ambient = has(sound.name, "ambient");
        // The length is fixed here because the layer needs it when it is made. "ambient" is tested
        // first and wins over "step".
        d.seconds = ambient ? 6.0 : has(sound.name, "step") ? 1.2 : 1.6;
        Layer layer(d.seconds, true);
        if (ambient)
            ambience(sound.name, d, layer, r);
        else
            effectLoop(sound.name, d, layer, r);
        x = layer.samples();
        // The notes are rendered longer than the loop, and what exceeds its length is added from
        // its start.
        if (d.usesScore)
            AudioDsp::addIntoLoop(
                x, renderer().render(d.score, d.seconds + (d.reverb > 0 ? 2.0 : 0.8), d.reverb), 0);
    } else {
        // Starts empty and grows to the last sample a recipe writes, so noise may outlast
        // d.seconds without being cut.
        Layer layer(0, false);
        effect(sound.name, d, layer, r);
        x = layer.samples();
        if (d.usesScore) {
            std::vector<float> notes = renderer().render(d.score, d.seconds + d.tail, d.reverb);
            // Either part may be the longer one. The buffer is only ever lengthened, so a layer
            // that outlasts the notes keeps its end.
            if (notes.size() > x.size()) x.resize(notes.size(), 0.0f);
            for (size_t i = 0; i < notes.size(); ++i)
                x[i] += notes[i];
        }
    }
    return AudioDsp::toPcm(finish(std::move(x), loop, d.level), 1);
}

}  // namespace content
