// The loose pictures, sounds and font of the pack, and nothing that the manifest does not name.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "content/Manifest.h"
#include "tests/content/PackFiles.h"

namespace {

using content::Manifest;
using content_test::packPath;

// Parsed once on first use and then shared by the tests of this file.
const Manifest& manifest() {
    static const Manifest m = Manifest::load(content_test::manifestPath());
    return m;
}

TEST(PackPictures, EveryLoosePictureIsAPngOfItsManifestSize) {
    for (const content::PictureEntry& p : manifest().pictures) {
        int w = 0, h = 0;
        ASSERT_TRUE(content_test::pngSize(packPath(p.name), w, h)) << p.name;
        EXPECT_EQ(w, p.width) << p.name;
        EXPECT_EQ(h, p.height) << p.name;
    }
}

TEST(PackSounds, EverySoundIsAnMpeg1LayerThreeStreamAt44100Hz) {
    for (const content::SoundEntry& s : manifest().sounds) {
        // The scan works on the raw bytes and needs no open audio device, unlike the decoding test
        // below.
        content_test::Mp3Scan scan =
            content_test::scanMp3(content_test::readBytes(packPath(s.name)));
        EXPECT_GT(scan.frames, 2) << s.name;
        EXPECT_EQ(scan.sampleRate, 44100) << s.name;
        EXPECT_TRUE(scan.wholeFileIsFrames) << s.name << " has bytes that are not MPEG frames";
    }
}

// The decoder is opened once before the suite's first test and closed after its last. SDL_mixer
// needs an open device to load a chunk, so tests that call Mix_LoadWAV belong in this fixture.
class PackSoundsDecode : public testing::Test {
  protected:
    static void SetUpTestSuite() { content_test::openSoundDecoder(); }
    static void TearDownTestSuite() { content_test::closeSoundDecoder(); }
};

// Loops and music last several seconds; one-shot effects are short.
TEST_F(PackSoundsDecode, EverySoundDecodesToALengthThatFitsItsKind) {
    for (const content::SoundEntry& s : manifest().sounds) {
        Mix_Chunk* chunk = Mix_LoadWAV(packPath(s.name).c_str());
        ASSERT_NE(chunk, nullptr) << s.name << ": " << Mix_GetError();
        // alen counts bytes in the format of the opened device. The division holds for 16-bit mono
        // at 44100 Hz, where 88200 bytes make one second, so a change to how the decoder is opened
        // must be matched here.
        double seconds = chunk->alen / 2.0 / 44100.0;
        if (s.kind == content::SoundKind::Effect) {
            EXPECT_GT(seconds, 0.03) << s.name;
            EXPECT_LT(seconds, 2.0) << s.name;
        } else if (s.kind == content::SoundKind::Music) {
            EXPECT_GT(seconds, 4.0) << s.name;
        } else {
            EXPECT_GT(seconds, 0.9) << s.name;
        }
        // The length checks are EXPECTs, which carry on after a failure, so the chunk is freed in
        // that case too.
        Mix_FreeChunk(chunk);
    }
}

TEST(PackSounds, NoTwoSoundsHaveTheSameContent) {
    // Compares whole file contents, so the set holds the bytes of every distinct sound until the
    // test ends. A failure names the later file of the equal pair.
    std::set<std::vector<uint8_t>> seen;
    for (const content::SoundEntry& s : manifest().sounds)
        EXPECT_TRUE(seen.insert(content_test::readBytes(packPath(s.name))).second) << s.name;
}

TEST(PackFont, IsATrueTypeFontWithItsLicenceBesideIt) {
    std::vector<uint8_t> font = content_test::readBytes(packPath(manifest().font.name));
    // Guards the four header reads below. The bytes 00 01 00 00 are the version tag that opens a
    // font file with TrueType outlines.
    ASSERT_GT(font.size(), 4u);
    EXPECT_EQ(font[0], 0x00);
    EXPECT_EQ(font[1], 0x01);
    EXPECT_EQ(font[2], 0x00);
    EXPECT_EQ(font[3], 0x00);
    EXPECT_EQ(manifest().font.name, "Bubblegum.ttf");
    std::vector<uint8_t> licence =
        content_test::readBytes(packPath(manifest().font.name + ".copyright"));
    std::string text(licence.begin(), licence.end());
    EXPECT_NE(text.find("DejaVu"), std::string::npos);
}

TEST(PackFiles, HoldsNothingTheManifestDoesNotName) {
    // Besides the manifest's files, the generator's empty marker of a pack directory.
    std::set<std::string> named{manifest().font.name, manifest().font.name + ".copyright",
                                ".tovan-content-pack"};
    for (const content::AtlasEntry& a : manifest().atlases) {
        named.insert(a.name + ".png");
        named.insert(a.name + ".plist");
    }
    for (const content::PictureEntry& p : manifest().pictures)
        named.insert(p.name);
    for (const content::SoundEntry& s : manifest().sounds)
        named.insert(s.name);
    // Paths are taken relative to the pack, so a sound in a subfolder keeps its snd/ prefix and
    // matches its manifest name. Directories are skipped. Comparing whole sets reports a missing
    // file as well as a stray one.
    std::set<std::string> found;
    const std::string pack = content_test::packDirectory();
    for (const auto& e : std::filesystem::recursive_directory_iterator(pack))
        if (e.is_regular_file()) found.insert(std::filesystem::relative(e.path(), pack).string());
    EXPECT_EQ(found, named);
}

}  // namespace
