// The host's own files: safe quoting, whole writes, the settings file and the key bindings,
// with their bad lines reported by number and the defaults kept for them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/KeyBindings.h"
#include "host/HostFiles.h"
#include "host/HostSettings.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::Gesture;
using desktop::KeyBindings;
using host::HostFiles;
using host::HostSettings;
namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HostFiles, QuotesTextWithUnprintableBytesEscapedAndCutShort) {
    const struct {
        std::string text;
        size_t max;
        std::string quoted;
    } cases[] = {
        {"tap", 40, "'tap'"},
        {"", 40, "''"},
        {"\x1b[2J", 40, "'\\x1b[2J'"},
        {"a'b\\c", 40, "'a\\x27b\\x5cc'"},
        {"\xc3\xa9t\xc3\xa9", 40, "'\\xc3\\xa9t\\xc3\\xa9'"},
        {"abcdefgh", 5, "'abcde...'"},
        {"abcde", 5, "'abcde'"},
        {std::string("a\0b", 3), 40, "'a\\x00b'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostFiles::quote(c.text, c.max), c.quoted);
}

TEST(HostFiles, WritesAWholeFileMakingItsFolderAndLeavingNoTemporary) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "a" / "b" / "settings.ini";
    std::string error;
    ASSERT_TRUE(HostFiles::writeWhole(file.string(), "one\n", error)) << error;
    ASSERT_TRUE(HostFiles::writeWhole(file.string(), "two\n", error)) << error;
    EXPECT_EQ(read(file), "two\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
    // Below a plain file nothing can be made: an error, the plain file untouched.
    std::ofstream(dir.path() / "plain") << "x";
    EXPECT_FALSE(HostFiles::writeWhole((dir.path() / "plain" / "f").string(), "y", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(read(dir.path() / "plain"), "x");
}

TEST(HostFiles, ConfigurationFolderFollowsTheBaseDirectoryRules) {
    const std::string savedXdg =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/x/conf", "/home/p", "/x/conf/tovan"},
        {"relative", "/home/p", "/home/p/.config/tovan"},
        {nullptr, "/home/p", "/home/p/.config/tovan"},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(HostFiles::configDirectory(), c.expected);
    }
    if (savedXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(HostSettings, ReadsWhatItWritesAndKeepsDefaultsForBadLines) {
    HostSettings s;
    s.window = {900, 500};
    s.fullscreen = true;
    s.sound = false;
    s.musicVolume = 40;
    s.effectsVolume = 0;
    std::vector<std::string> problems;
    EXPECT_EQ(HostSettings::parse(s.text(), problems), s);
    EXPECT_TRUE(problems.empty());

    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"window = 0x500\n", "line 1: bad value '0x500' for window"},
        {"window = 16384x16384\n", "line 1: bad value '16384x16384' for window"},
        {"fullscreen = maybe\n", "line 1: bad value 'maybe' for fullscreen"},
        {"sound = loud\n", "line 1: bad value 'loud' for sound"},
        {"# c\nmusic_volume = 101\n", "line 2: bad value '101' for music_volume"},
        {"effects_volume = -1\n", "line 1: bad value '-1' for effects_volume"},
        {"colour = red\n", "line 1: unknown setting 'colour'"},
        {"window\n", "line 1: expected 'name = value', got 'window'"},
        {"\x1b[31m = 1\n", "line 1: unknown setting '\\x1b[31m'"},
    };
    for (const auto& c : cases) {
        problems.clear();
        EXPECT_EQ(HostSettings::parse(c.text, problems), HostSettings{}) << c.text;
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
}

TEST(HostSettings, AMissingFileIsTheDefaultsAndAnUnreadableOneAProblem) {
    testing_support::TempDir dir;
    std::vector<std::string> problems;
    EXPECT_EQ(HostSettings::load((dir.path() / "none.ini").string(), problems), HostSettings{});
    EXPECT_TRUE(problems.empty());
    fs::create_directories(dir.path() / "folder.ini");
    EXPECT_EQ(HostSettings::load((dir.path() / "folder.ini").string(), problems), HostSettings{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not a regular file"), std::string::npos) << problems[0];
}

TEST(KeyBindings, AFileLineReplacesThatGesturesKeysOnly) {
    std::vector<std::string> problems;
    const KeyBindings b =
        KeyBindings::parse("# mine\npunch = K, Left Shift\njump =\npad_pause = back\n", problems);
    EXPECT_TRUE(problems.empty());
    const struct {
        SDL_Keycode key;
        Gesture gesture;
    } keys[] = {
        {SDLK_k, Gesture::Punch},      {SDLK_LSHIFT, Gesture::Punch},  {SDLK_x, Gesture::None},
        {SDLK_RETURN, Gesture::None},  {SDLK_UP, Gesture::None},       {SDLK_SPACE, Gesture::None},
        {SDLK_ESCAPE, Gesture::Pause}, {SDLK_LEFT, Gesture::TiltLeft},
    };
    for (const auto& k : keys)
        EXPECT_EQ(b.forKey(k.key), k.gesture) << SDL_GetKeyName(k.key);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_BACK), Gesture::Pause);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_START), Gesture::None);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_A), Gesture::Jump);
}

TEST(KeyBindings, BadLinesAreReportedAndSkipped) {
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"kick = K\n", "line 1: unknown gesture 'kick'"},
        {"punch = NoSuchKey\n", "line 1: unknown key 'NoSuchKey'"},
        {"\npad_jump = z\n", "line 2: unknown gamepad button 'z'"},
        {"pause = F11\n", "line 1: 'F11' is kept by the game"},
        {"jump = F3, W\n", "line 1: 'F3' is kept by the game"},
        {"punch\n", "line 1: expected 'name = value'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        KeyBindings::parse(c.text, problems);
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
    std::vector<std::string> problems;
    EXPECT_EQ(KeyBindings::parse("jump = F3, W\n", problems).forKey(SDLK_w), Gesture::Jump)
        << "the good names of a line still count";
}

TEST(KeyBindings, TheFirstRunWritesTheDefaultsOutAndLaterRunsReadThem) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "keys.ini").string();
    std::vector<std::string> problems;
    KeyBindings::loadOrCreate(path, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(read(path), KeyBindings::defaultFileText());
    // The file as written reads back as the defaults, with no problem.
    EXPECT_EQ(KeyBindings::loadOrCreate(path, problems).forKey(SDLK_RETURN), Gesture::Punch);
    EXPECT_TRUE(problems.empty());
    std::ofstream(path) << "punch = K\nbogus\n";
    EXPECT_EQ(KeyBindings::loadOrCreate(path, problems).forKey(SDLK_k), Gesture::Punch);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(path + ": line 2:", 0), 0u) << problems[0];
    EXPECT_EQ(read(path), "punch = K\nbogus\n") << "the player's file is never rewritten";
}

}  // namespace
