// The music's composition: every theme a loop of whole bars, in its key, with all four voices.
#include "content/Composer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "content/Manifest.h"
#include "tests/content/PackFiles.h"

namespace {

using content::Composer;
using content::Composition;
using content::MidiEvent;
using content::Score;

std::vector<std::string> musicNames() {
    std::vector<std::string> names;
    for (const content::SoundEntry& s :
         content::Manifest::load(content_test::manifestPath()).sounds)
        if (s.kind == content::SoundKind::Music) names.push_back(s.name);
    return names;
}

TEST(Composer, EveryTrackOfThePackHasAThemeOfSixteenBarsMadeOfItsPhrases) {
    const std::vector<std::string> names = musicNames();
    ASSERT_EQ(names.size(), 3u);
    std::set<double> tempi;
    for (const std::string& name : names) {
        const Composition c = Composer::theme(name);
        ASSERT_FALSE(c.phrases.empty()) << name;
        const double bar = c.phrases[0].score.secondsOf(4);
        EXPECT_NEAR(c.loopSeconds, 16 * bar, 1e-9) << name;
        tempi.insert(c.phrases[0].score.bpm());
        // The phrases tile the loop: every four-bar slot is filled exactly once.
        std::multiset<long> slots;
        for (const Composition::Phrase& p : c.phrases) {
            EXPECT_NEAR(p.seconds, 4 * bar, 1e-9) << name;
            for (double start : p.starts)
                slots.insert(std::lround(start / (4 * bar)));
        }
        EXPECT_EQ(slots, (std::multiset<long>{0, 1, 2, 3})) << name;
    }
    EXPECT_EQ(tempi.size(), names.size()) << "each theme has its own tempo";
}

TEST(Composer, EachPhraseHasMelodyHarmonyBassAndDrumsInTheThemesKey) {
    for (const std::string& name : musicNames()) {
        const Composition c = Composer::theme(name);
        for (const Composition::Phrase& p : c.phrases) {
            std::map<int, int> notesPerChannel;
            std::set<int> pitchClasses;
            for (const MidiEvent& e : p.score.events()) {
                if (e.type != MidiEvent::Type::NoteOn) continue;
                ++notesPerChannel[e.channel];
                EXPECT_GE(e.seconds, 0.0);
                EXPECT_LT(e.seconds, p.seconds) << name << ": a note starts past its phrase";
                // The bass may lean on a note from outside; melody and chords keep to the key.
                if (e.channel <= 2) pitchClasses.insert(e.a % 12);
            }
            for (int channel : {0, 1, 3, Score::kDrums})
                EXPECT_GE(notesPerChannel[channel], 4) << name << ", channel " << channel;
            // A diatonic key and, in minor, its raised leading tone: eight pitch classes at most.
            EXPECT_LE(pitchClasses.size(), 8u) << name;
            EXPECT_GE(pitchClasses.size(), 5u) << name;
        }
    }
}

TEST(Composer, ANameWithoutAThemeIsRefused) {
    EXPECT_THROW(Composer::theme("snd/no_such_music.mp3"), std::runtime_error);
}

}  // namespace
