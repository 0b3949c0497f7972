// The gamepad mapping file: read only as a regular file of a bounded size, its mappings handed
// to SDL, and a bad file said with its name.
#include "desktop/GamepadMappings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using desktop::GamepadMappings;
namespace fs = std::filesystem;

// One whole line of a mapping file, newline included, so it can follow a comment line as it
// stands. SDL skips a line whose platform field names another system, so the count of 1 expected
// below holds on Linux.
constexpr const char* kMapping =
    "03000000f00d0000beef000001000000,Test Pad,a:b0,b:b1,start:b7,dpup:h0.1,platform:Linux,\n";

TEST(GamepadMappings, TheFileIsReadOnlyWhenItIsARegularFileOfASensibleSize) {
    const struct {
        const char* what;
        // Puts the case's file, pipe or link at the path it is given, inside a directory made
        // fresh for that case.
        std::function<void(const fs::path&)> make;
        int added;
        // A part of the error that must appear; it is looked at only when added is negative.
        const char* said;
    } cases[] = {
        {"a mapping and a comment",
         [](const fs::path& p) { std::ofstream(p) << "# from the community\n"
                                                  << kMapping; }, 1,
         ""},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, -1,
         "is not a regular file"},
        {"an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, -1,
         "is not a regular file"},
        {"a file far larger than the community's",
         [](const fs::path& p) {
             // One byte over the limit, the smallest size that must be refused.
             std::ofstream(p) << std::string(GamepadMappings::kMaxFileBytes + 1, '#');
         },
         -1, "is larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path path = dir.path() / GamepadMappings::kFileName;
        // Opening a pipe to read waits for a writer, and /dev/zero never ends, so a reader that
        // did not look at the kind of file first would hang here instead of failing.
        c.make(path);
        std::string error;
        EXPECT_EQ(GamepadMappings::addFromFile(path.string(), error), c.added) << error;
        if (c.added < 0) {
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

}  // namespace
