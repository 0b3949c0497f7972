// Form: four-bar phrases A A' B A. The melody of a phrase is made once and repeated, so the
// tune can be remembered; A' closes on the tonic, the last A ends on the dominant that leads
// back to the first bar. Melody notes on strong beats are chord tones, between them it moves by
// scale steps; the bass and the accompaniment follow the chord of each bar.
#include "content/Composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace content {

namespace {

enum class Comping { Pad, Arpeggio, Stabs };
enum class BassLine { RootFifth, Eighths, Ostinato };
enum class Groove { Light, Drive, Battle };

// Instruments are General MIDI programs, 0-based.
struct ThemeRow {
    const char* name;
    double bpm;
    int tonic;                            // MIDI key of the tonic near the melody's range
    bool minor;                           // natural minor with a major dominant
    std::array<int, 4> phraseA, phraseB;  // scale degrees (0 = tonic chord) per bar
    int lead, leadVolume;
    int harmony, harmonyVolume;
    Comping comping;
    int pad;  // a sustained second accompaniment, or -1
    int bass;
    BassLine bassLine;
    Groove groove;
    uint32_t seed;
    // Shares of eighth-note melody steps that rest, run on or change pitch.
    double rest, sustain;
};

const ThemeRow kThemes[] = {
    // The world map: a bright, unhurried walking tune.
    {"snd/Rvx_menu_looped.mp3",
     104,
     65,
     false,
     {0, 5, 3, 4},
     {3, 4, 2, 5},
     73,
     96,  // flute
     24,
     84,
     Comping::Arpeggio,  // nylon guitar
     48,                 // strings
     32,
     BassLine::RootFifth,
     Groove::Light,
     17,
     0.2,
     0.35},
    // The runner stages: quick and bouncing, to run and jump to.
    {"snd/Rvx_gameplay_looped.mp3",
     138,
     67,
     false,
     {0, 3, 5, 4},
     {5, 3, 1, 4},
     80,
     78,  // square lead
     4,
     76,
     Comping::Stabs,  // electric piano
     -1,
     33,
     BassLine::Eighths,
     Groove::Drive,
     29,
     0.15,
     0.25},
    // The bosses: minor, driving, brass over pizzicato strings.
    {"snd/Rvx_boss_fight_looped(fixed).mp3",
     152,
     62,
     true,
     {0, 5, 6, 4},
     {3, 0, 5, 4},
     61,
     90,  // brass section
     45,
     92,
     Comping::Arpeggio,  // pizzicato strings
     -1,
     38,
     BassLine::Ostinato,
     Groove::Battle,
     41,
     0.1,
     0.3},
};

class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double unit() { return (next() & 0xffffff) / 16777216.0; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

  private:
    uint32_t state_;
};

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

enum Channel { kLead = 0, kHarmony = 1, kPad = 2, kBass = 3 };

class Writer {
  public:
    explicit Writer(const ThemeRow& t) : t_(t), random_(t.seed) {}

    Composition compose() {
        std::array<int, 4> closing = t_.phraseA;
        closing[3] = 0;  // A' comes home to the tonic
        std::vector<Step> melodyA = melody(t_.phraseA, false);
        std::vector<Step> melodyA2 = melodyA;
        // The last bar of A' lands on the tonic and holds it.
        melodyA2.erase(std::remove_if(melodyA2.begin(), melodyA2.end(),
                                      [](const Step& s) { return s.beat >= 12; }),
                       melodyA2.end());
        int home = tonicKey();  // the tonic nearest to where the line has got to
        if (!melodyA2.empty())
            while (melodyA2.back().key - home > 6)
                home += 12;
        melodyA2.push_back({12, 3.5, home, 100});
        std::vector<Step> melodyB = melody(t_.phraseB, true);

        // A phrase sounds the same wherever it stands, so each is written (and played) once.
        // The bass of a phrase's last bar steps toward the chord that follows: B's first after
        // A', A's first after every other.
        struct Plan {
            const std::vector<Step>* tune;
            std::array<int, 4> chords;
            int next;
            std::vector<int> bars;
        };
        const Plan plans[] = {{&melodyA, t_.phraseA, t_.phraseA[0], {0, 12}},
                              {&melodyA2, closing, t_.phraseB[0], {4}},
                              {&melodyB, t_.phraseB, t_.phraseA[0], {8}}};
        Composition c;
        c.loopSeconds = Score(t_.bpm).secondsOf(64);
        for (const Plan& plan : plans) {
            Score score(t_.bpm);
            out_ = &score;
            setUp();
            for (const Step& s : *plan.tune)
                score.note(kLead, s.beat, s.beats, s.key, s.velocity);
            for (int bar = 0; bar < 4; ++bar) {
                const int chord = plan.chords[static_cast<size_t>(bar)];
                accompany(bar, chord);
                bassLine(bar, chord,
                         bar < 3 ? plan.chords[static_cast<size_t>(bar + 1)] : plan.next);
                drums(bar);
            }
            Composition::Phrase phrase{score, score.secondsOf(16), {}};
            for (int bar : plan.bars)
                phrase.starts.push_back(score.secondsOf(bar * 4));
            c.phrases.push_back(std::move(phrase));
        }
        out_ = nullptr;
        return c;
    }

  private:
    void setUp() {
        out_->instrument(kLead, t_.lead, t_.leadVolume, 64, 50);
        out_->instrument(kHarmony, t_.harmony, t_.harmonyVolume, 50, 40);
        if (t_.pad >= 0) out_->instrument(kPad, t_.pad, 62, 78, 70);
        out_->instrument(kBass, t_.bass, 100, 64, 15);
        out_->instrument(Score::kDrums, 0, t_.groove == Groove::Light ? 70 : 88, 64, 25);
    }

    struct Step {
        double beat, beats;
        int key, velocity;
    };

    int degreeKey(int degree, int octaveBase) const {
        const int* scale = t_.minor ? kMinor : kMajor;
        int octave = static_cast<int>(std::floor(degree / 7.0));
        int d = degree - octave * 7;
        return octaveBase + octave * 12 + scale[d];
    }
    int tonicKey() const { return t_.tonic; }

    // The chord of a scale degree as keys around `base`: root, third, fifth (a major dominant
    // in minor keys: its third is raised).
    std::vector<int> chord(int degree, int base) const {
        std::vector<int> keys = {degreeKey(degree, base), degreeKey(degree + 2, base),
                                 degreeKey(degree + 4, base)};
        if (t_.minor && degree == 4) keys[1] += 1;
        return keys;
    }

    // A melody over four bars. Its rhythm is a pattern of eighths made for the first two bars
    // and heard again in the third, so the phrase has a motif; its line follows a contour (an
    // arch that rises to the middle of the phrase, or for the answering phrase a fall from a
    // higher start): chord tones near the contour on the beats, steps toward it between them.
    std::vector<Step> melody(const std::array<int, 4>& chords, bool answer) {
        // Per eighth: 0 rest, 1 a new note, 2 the note before runs on.
        std::array<std::array<int, 8>, 2> motif{};
        for (auto& bar : motif)
            for (int e = 0; e < 8; ++e) {
                const double u = random_.unit();
                bar[static_cast<size_t>(e)] = e == 0                     ? 1
                                              : u < t_.rest              ? 0
                                              : u < t_.rest + t_.sustain ? 2
                                                                         : 1;
            }
        std::vector<Step> steps;
        int degree = answer ? 4 : 2;  // scale degrees from the tonic
        for (int bar = 0; bar < 4; ++bar) {
            const int chord = chords[static_cast<size_t>(bar)];
            const std::array<int, 8>& rhythm = motif[static_cast<size_t>(bar == 2 ? 0 : bar % 2)];
            for (int eighth = 0; eighth < 8; ++eighth) {
                const int what = bar == 3 && eighth >= 4 ? (eighth == 4 ? 1 : 2)  // a held close
                                                         : rhythm[static_cast<size_t>(eighth)];
                const double beat = bar * 4 + eighth * 0.5;
                const double u = beat / 16;
                const double contour = answer ? 6 - 4 * u : 2 + 4 * std::sin(3.14159 * u);
                if (what == 0) continue;
                if (what == 2 && !steps.empty()) {
                    steps.back().beats += 0.5;
                    continue;
                }
                if (eighth % 2 == 0) {
                    // The chord tone nearest the contour, not far from where the line is, and
                    // seldom the same note again.
                    double best = 1e9;
                    int pick = degree;
                    for (int tone : {chord, chord + 2, chord + 4})
                        for (int octave = -7; octave <= 7; octave += 7) {
                            const int t = tone + octave;
                            const double cost = std::abs(t - contour) + 0.6 * std::abs(t - degree) +
                                                (t == degree ? 1.5 : 0) + random_.unit() * 0.8;
                            if (cost < best) best = cost, pick = t;
                        }
                    degree = pick;
                } else {
                    const int toward = contour > degree ? 1 : -1;
                    degree += random_.unit() < 0.75 ? toward : -toward;
                }
                degree = std::clamp(degree, -2, 11);
                const int velocity = (eighth % 4 == 0   ? 104
                                      : eighth % 2 == 0 ? 92
                                                        : 80) +
                                     random_.below(8);
                int key = degreeKey(degree, tonicKey());
                // Over the major dominant of a minor key, the seventh is the raised leading tone.
                if (t_.minor && chord == 4 && (degree % 7 + 7) % 7 == 6) ++key;
                steps.push_back({beat, 0.5, key, velocity});
            }
        }
        for (Step& s : steps)
            s.beats = std::min(s.beats * 0.92, s.beats - 0.04);  // a little air between notes
        return steps;
    }

    void accompany(int bar, int degree) {
        const double at = bar * 4;
        std::vector<int> keys = chord(degree, tonicKey() - 12);
        // Voiced close to the middle of the keyboard, so the chords move little.
        for (int& k : keys)
            while (k > tonicKey() - 2)
                k -= 12;
        for (int& k : keys)
            while (k < tonicKey() - 14)
                k += 12;
        std::sort(keys.begin(), keys.end());
        switch (t_.comping) {
            case Comping::Pad:
                for (int k : keys)
                    out_->note(kHarmony, at, 3.9, k, 70);
                break;
            case Comping::Arpeggio: {
                const int order[8] = {0, 1, 2, 1, 0, 1, 2, 1};
                for (int i = 0; i < 8; ++i)
                    out_->note(kHarmony, at + i * 0.5, 0.5, keys[order[i]] + (i == 2 ? 12 : 0),
                               i % 2 ? 62 : 76);
                break;
            }
            case Comping::Stabs:
                for (int beat = 0; beat < 4; ++beat)
                    for (int k : keys)
                        out_->note(kHarmony, at + beat + 0.5, 0.3, k, beat % 2 ? 78 : 70);
                break;
        }
        // The pad holds the chord's root and third: enough to colour it, and each string voice
        // rings on for a while after its bar.
        if (t_.pad >= 0)
            for (size_t i = 0; i < 2; ++i)
                out_->note(kPad, at, 3.8, keys[i] + 12, 56);
    }

    void bassLine(int bar, int degree, int nextDegree) {
        const double at = bar * 4;
        const int root = degreeKey(degree, tonicKey() - 24);
        const int fifth = root + 7;
        switch (t_.bassLine) {
            case BassLine::RootFifth:
                out_->note(kBass, at, 1.8, root, 100);
                out_->note(kBass, at + 2, 1.3, fifth, 88);
                // A scale step up into the next chord's root.
                out_->note(kBass, at + 3.5, 0.45, degreeKey(nextDegree - 1, tonicKey() - 24), 80);
                break;
            case BassLine::Eighths:
                for (int i = 0; i < 8; ++i)
                    out_->note(kBass, at + i * 0.5, 0.4, i == 3 || i == 7 ? root + 12 : root,
                               i % 2 ? 84 : 104);
                break;
            case BassLine::Ostinato: {
                const int pattern[8] = {0, 0, 12, 0, 0, 1, 0, 7};
                for (int i = 0; i < 8; ++i)
                    out_->note(kBass, at + i * 0.5, 0.42, root + pattern[i], i % 2 ? 88 : 108);
                break;
            }
        }
    }

    // General MIDI percussion keys.
    enum Drum {
        kKick = 36,
        kSideStick = 37,
        kSnare = 38,
        kClosedHat = 42,
        kLowTom = 45,
        kMidTom = 47,
        kHighTom = 50,
        kPedalHat = 44,
        kCrash = 49,
        kShaker = 70,
    };

    void hit(double beat, int key, int velocity) {
        out_->note(Score::kDrums, beat, 0.25, key, velocity);
    }

    void drums(int bar) {
        const double at = bar * 4;
        const bool fill = bar % 4 == 3;
        if (bar % 4 == 0 && t_.groove != Groove::Light) hit(at, kCrash, 70);
        switch (t_.groove) {
            case Groove::Light:
                hit(at, kKick, 84);
                hit(at + 2, kKick, 76);
                hit(at + 1, kSideStick, 70);
                hit(at + 3, kSideStick, 74);
                for (int i = 0; i < 8; ++i)
                    hit(at + i * 0.5, kShaker, i % 2 ? 40 : 56);
                break;
            case Groove::Drive:
                hit(at, kKick, 100);
                hit(at + 2, kKick, 96);
                hit(at + 2.5, kKick, 80);
                hit(at + 1, kSnare, 92);
                if (!fill) hit(at + 3, kSnare, 96);
                for (int i = 0; i < 8; ++i)
                    hit(at + i * 0.5, kClosedHat, i % 2 ? 50 : 66);
                break;
            case Groove::Battle:
                for (int beat = 0; beat < 4; ++beat)
                    hit(at + beat, kKick, 100);
                hit(at + 1.75, kKick, 76);
                hit(at + 1, kSnare, 96);
                if (!fill) hit(at + 3, kSnare, 100);
                for (int i = 0; i < 4; ++i)
                    hit(at + i + 0.5, kPedalHat, 58);
                break;
        }
        if (fill) {
            const int toms[4] = {kHighTom, kHighTom, kMidTom, kLowTom};
            for (int i = 0; i < 4; ++i)
                hit(at + 3 + i * 0.25, t_.groove == Groove::Light ? kSideStick : toms[i],
                    t_.groove == Groove::Light ? 50 + i * 6 : 78 + i * 6);
        }
    }

    const ThemeRow& t_;
    Score* out_ = nullptr;  // the phrase being written
    Random random_;
};

}  // namespace

Composition Composer::theme(const std::string& soundName) {
    for (const ThemeRow& t : kThemes)
        if (soundName == t.name) return Writer(t).compose();
    throw std::runtime_error("sound: no music theme for " + soundName);
}

}  // namespace content
