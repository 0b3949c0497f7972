// Where the host finds the content pack, in order: the flag, the environment, beside the
// program, the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "desktop/ContentLocator.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::ContentLocator;
namespace fs = std::filesystem;

// Builds four directories that hold the marker file and one, "notapack", that holds none, so a
// case can tell a directory that merely exists from a real pack. The tree is made anew for each
// test.
class ContentLocatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root / "flag");
        fs::create_directories(root / "env");
        fs::create_directories(root / "bin" / "pack");
        fs::create_directories(root / "build" / "pack");
        fs::create_directories(root / "notapack");
        // The marker for the program's place goes in bin/pack, not in bin: cases pass bin itself
        // and expect bin/pack back, while the build tree's pack is passed by its full path.
        for (const char* pack : {"flag", "env", "bin/pack", "build/pack"})
            std::ofstream(root / pack / ContentLocator::kPackMarker);
    }
    std::string at(const char* p) const { return (root / p).string(); }

    testing_support::TempDir dir;
    // Bound from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    const fs::path& root = dir.path();
};

// An empty string means that a place was not given. In the fourth row the program's directory
// exists but has no pack under it, so the search goes on to the build tree.
TEST_F(ContentLocatorTest, TheFirstPlaceThatAppliesWins) {
    const struct {
        ContentLocator::Candidates candidates;
        std::string expected;
    } cases[] = {
        {{at("flag"), at("env"), at("bin"), at("build/pack")}, at("flag")},
        {{"", at("env"), at("bin"), at("build/pack")}, at("env")},
        {{"", "", at("bin"), at("build/pack")}, at("bin/pack")},
        {{"", "", at("notapack"), at("build/pack")}, at("build/pack")},
        {{"", "", "", at("build/pack")}, at("build/pack")},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ContentLocator::locate(c.candidates, error), c.expected) << error;
    }
}

// A place named by flag or environment gets no fallback: its rows also offer the good packs in bin
// and build/pack, and locate must still return an empty string.
TEST_F(ContentLocatorTest, ANamedDirectoryThatIsNoPackIsAnError) {
    const struct {
        ContentLocator::Candidates candidates;
        std::string error;
    } cases[] = {
        {{at("missing"), "", at("bin"), at("build/pack")},
         "--content: no such directory: " + at("missing")},
        {{"", at("missing"), at("bin"), at("build/pack")},
         "TOVAN_CONTENT names no directory: " + at("missing")},
        // A named directory must be a pack, whatever else it holds.
        {{at("notapack"), "", at("bin"), at("build/pack")},
         "--content: " + at("notapack") + " is not a content pack: it has no " +
             ContentLocator::kPackMarker},
        {{"", at("notapack"), at("bin"), at("build/pack")},
         "TOVAN_CONTENT: " + at("notapack") + " is not a content pack: it has no " +
             ContentLocator::kPackMarker},
        // The automatic places count only with a pack in them.
        {{"", "", at("notapack"), at("notapack")}, "no content pack found"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ContentLocator::locate(c.candidates, error), "");
        // rfind with position 0 can match only at the start, so this is a prefix test and the
        // message may go on after the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// The directory is asked for with a null argument, so it has to be found without the program's own
// path. The check relies on the test executable being called desktop_tests.
TEST(ContentLocator, TheProgramsDirectoryHoldsThisTest) {
    const fs::path dir = ContentLocator::programDirectory(nullptr);
    EXPECT_TRUE(fs::exists(dir / "desktop_tests"));
}

}  // namespace
