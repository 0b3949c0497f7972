// The host's own files: safe quoting, whole writes, the settings file and the key bindings,
// with their bad lines reported by number and the defaults kept for them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "desktop/KeyBindings.h"
#include "host/HostFiles.h"
#include "host/HostSettings.h"
#include "tests/support/TempDir.h"

namespace {

using desktop::KeyBindings;
using host::HostFiles;
using host::HostSettings;
namespace fs = std::filesystem;

// Checks the host's file helpers, settings and key bindings against literal text and against files
// in a temporary folder. The parsers take text plus a list that gathers problems, so table rows
// pair one bad input with the start of its message, and the tests look at the parsed value as well
// as at the list. Tests that touch the disk make their own TempDir, so none depends on what
// another left behind. This helper reads a file back byte for byte, without newline translation,
// and gives an empty string when the file cannot be opened.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Escaping works byte by byte: a two-byte UTF-8 letter comes out as two \x groups. The quote mark
// and the backslash are escaped too, so neither can be mistaken for the closing quote or the start
// of an escape.
TEST(HostFiles, QuotesTextWithUnprintableBytesEscapedAndCutShort) {
    const struct {
        // Held as std::string, not as a char pointer, so that the last row can carry a NUL: built
        // with an explicit length of 3, it keeps the byte after the NUL as well.
        std::string text;
        // The surrounding quotes and the dots do not count towards this limit: at 5, "abcde" stays
        // whole, while "abcdefgh" keeps its first five letters and gains three dots.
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
    // Neither "a" nor "b" exists yet, so the first write has to make two levels of folder.
    const fs::path file = dir.path() / "a" / "b" / "settings.ini";
    std::string error;
    ASSERT_TRUE(HostFiles::writeWhole(file.string(), "one\n", error)) << error;
    // Writing again over an existing file must replace it: appending would leave "one" in front of
    // "two".
    ASSERT_TRUE(HostFiles::writeWhole(file.string(), "two\n", error)) << error;
    EXPECT_EQ(read(file), "two\n");
    // Counts the entries in the folder; a temporary left by either write would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
    // Below a plain file nothing can be made: an error, the plain file untouched.
    std::ofstream(dir.path() / "plain") << "x";
    // The stream that made "plain" was an unnamed temporary, closed at the end of its own
    // statement, so the "x" is on disk before this attempt to use the file as a folder.
    EXPECT_FALSE(HostFiles::writeWhole((dir.path() / "plain" / "f").string(), "y", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(read(dir.path() / "plain"), "x");
}

// The environment belongs to the whole process, so both variables are saved first and put back at
// the end for the tests that run later.
TEST(HostFiles, ConfigurationFolderFollowsTheBaseDirectoryRules) {
    // Copied into a string because setenv may invalidate the pointer getenv gave; the null check
    // is needed because a std::string cannot be built from a null pointer.
    const std::string savedXdg =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const struct {
        // Null stands for an unset variable. A relative path is passed over just as an unset one
        // is: both rows fall back to .config below HOME.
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
        // EXPECT rather than ASSERT: a failed row must not leave the test before the variables are
        // restored.
        EXPECT_EQ(HostFiles::configDirectory(), c.expected);
    }
    // An unset variable was saved as an empty string, so empty is put back by unsetting it.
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
    // A folder with the file's name makes the path exist without being readable as settings, which
    // must be told apart from a path that is missing.
    fs::create_directories(dir.path() / "folder.ini");
    EXPECT_EQ(HostSettings::load((dir.path() / "folder.ini").string(), problems), HostSettings{});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not a regular file"), std::string::npos) << problems[0];
}

using Bound = std::optional<KeyAction>;

TEST(KeyBindings, TheDefaultsBindEveryActionToAKey) {
    const KeyBindings b = KeyBindings::defaults();
    const struct {
        SDL_Keycode key;
        Bound action;
    } keys[] = {
        {SDLK_LEFT, KeyAction::Left},
        {SDLK_a, KeyAction::Left},
        {SDLK_RIGHT, KeyAction::Right},
        {SDLK_d, KeyAction::Right},
        {SDLK_UP, KeyAction::Up},
        {SDLK_w, KeyAction::Up},
        {SDLK_DOWN, KeyAction::Down},
        {SDLK_s, KeyAction::Down},
        {SDLK_RETURN, KeyAction::Confirm},
        {SDLK_SPACE, KeyAction::Confirm},
        {SDLK_KP_ENTER, KeyAction::Confirm},
        {SDLK_x, KeyAction::Action},
        {SDLK_j, KeyAction::Action},
        {SDLK_c, KeyAction::Combo},
        {SDLK_g, KeyAction::Grum},
        {SDLK_ESCAPE, KeyAction::Pause},
        {SDLK_p, KeyAction::Pause},
        {SDLK_m, KeyAction::Menu},
        {SDLK_r, KeyAction::Restart},
        {SDLK_v, KeyAction::Sound},
        {SDLK_b, KeyAction::Boss},
        {SDLK_1, KeyAction::Lane1},
        {SDLK_2, KeyAction::Lane2},
        {SDLK_3, KeyAction::Lane3},
        {SDLK_o, KeyAction::Options},
        {SDLK_q, std::nullopt},
        {SDLK_F3, std::nullopt},
    };
    for (const auto& k : keys)
        EXPECT_EQ(b.forKey(k.key), k.action) << SDL_GetKeyName(k.key);
    const struct {
        SDL_GameControllerButton button;
        Bound action;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyAction::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyAction::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyAction::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyAction::Down},
        {SDL_CONTROLLER_BUTTON_A, KeyAction::Confirm},
        {SDL_CONTROLLER_BUTTON_B, KeyAction::Action},
        {SDL_CONTROLLER_BUTTON_X, KeyAction::Combo},
        {SDL_CONTROLLER_BUTTON_Y, KeyAction::Grum},
        {SDL_CONTROLLER_BUTTON_START, KeyAction::Pause},
        {SDL_CONTROLLER_BUTTON_BACK, KeyAction::Sound},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyAction::Boss},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyAction::Options},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::nullopt},
    };
    for (const auto& c : buttons)
        EXPECT_EQ(b.forButton(c.button), c.action)
            << SDL_GameControllerGetStringForButton(c.button);
    // Every action has a key, so a player with keys only can do everything.
    for (int a = 0; a < kKeyActionCount; ++a)
        EXPECT_TRUE(b.keyFor(static_cast<KeyAction>(a)))
            << KeyBindings::nameOf(static_cast<KeyAction>(a));
    EXPECT_STREQ(KeyBindings::nameOf(KeyAction::Lane2), "lane_2");
    // The file documents every action it binds.
    const std::string text = KeyBindings::defaultFileText();
    for (const char* name :
         {"left", "right", "up", "down", "confirm", "action", "combo", "grum", "pause", "menu",
          "restart", "sound", "boss", "lane_1", "lane_2", "lane_3", "options"}) {
        EXPECT_NE(text.find(std::string("\n") + name + " = "), std::string::npos) << name;
        EXPECT_NE(text.find(std::string("\npad_") + name + " = "), std::string::npos) << name;
    }
}

TEST(KeyBindings, AFileLineReplacesThatActionsKeysOnly) {
    std::vector<std::string> problems;
    const KeyBindings b = KeyBindings::parse(
        "# mine\naction = K, Left Shift, Return\nup =\npad_pause = back\n", problems);
    EXPECT_TRUE(problems.empty());
    const struct {
        SDL_Keycode key;
        Bound action;
    } keys[] = {
        {SDLK_k, KeyAction::Action},
        {SDLK_LSHIFT, KeyAction::Action},
        {SDLK_x, std::nullopt},
        {SDLK_UP, std::nullopt},
        {SDLK_w, std::nullopt},
        {SDLK_ESCAPE, KeyAction::Pause},
        {SDLK_LEFT, KeyAction::Left},
        // A key named for another action does that one now; its old action keeps the rest.
        {SDLK_RETURN, KeyAction::Action},
        {SDLK_SPACE, KeyAction::Confirm},
    };
    for (const auto& k : keys)
        EXPECT_EQ(b.forKey(k.key), k.action) << SDL_GetKeyName(k.key);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_BACK), KeyAction::Pause);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_START), std::nullopt);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_A), KeyAction::Confirm);
    EXPECT_EQ(b.keyFor(KeyAction::Up), std::nullopt);
    EXPECT_EQ(b.keyFor(KeyAction::Action), SDLK_RETURN) << "the lowest key code";
}

TEST(KeyBindings, AnOlderFilesNamesStillBind) {
    std::vector<std::string> problems;
    const KeyBindings b = KeyBindings::parse(
        "jump = Up, W, Space\npunch = X, J\ntilt_left = Left\ntilt_right = Right\n"
        "pad_jump = a\npad_punch = b, x\n",
        problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(b.forKey(SDLK_SPACE), KeyAction::Up);
    EXPECT_EQ(b.forKey(SDLK_j), KeyAction::Action);
    EXPECT_EQ(b.forKey(SDLK_LEFT), KeyAction::Left);
    EXPECT_EQ(b.forKey(SDLK_a), std::nullopt);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_A), KeyAction::Up);
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_X), KeyAction::Action);
}

TEST(KeyBindings, BadLinesAreReportedWithTheirNumberAndSkipped) {
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"kick = K\n", "line 1: unknown action 'kick'"},
        {"action = NoSuchKey\n", "line 1: unknown key 'NoSuchKey'"},
        {"\npad_up = z\n", "line 2: unknown gamepad button 'z'"},
        {"pause = F11\n", "line 1: 'F11' is kept by the game"},
        {"up = F3, W\n", "line 1: 'F3' is kept by the game"},
        {"# a comment\n\naction\n", "line 3: expected 'name = value'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        KeyBindings::parse(c.text, problems);
        ASSERT_EQ(problems.size(), 1u) << c.text;
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
    std::vector<std::string> problems;
    EXPECT_EQ(KeyBindings::parse("up = F3, W\n", problems).forKey(SDLK_w), KeyAction::Up)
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
    EXPECT_EQ(KeyBindings::loadOrCreate(path, problems).forKey(SDLK_RETURN), KeyAction::Confirm);
    EXPECT_TRUE(problems.empty());
    std::ofstream(path) << "action = K\nbogus\n";
    EXPECT_EQ(KeyBindings::loadOrCreate(path, problems).forKey(SDLK_k), KeyAction::Action);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(path + ": line 2:", 0), 0u) << problems[0];
    EXPECT_EQ(read(path), "action = K\nbogus\n") << "the player's file is never rewritten";
}

TEST(KeyBindings, ANewKeyOrButtonReplacesTheActionsOwnAndMovesFromAnother) {
    KeyBindings b = KeyBindings::defaults();
    const struct {
        bool button;
        KeyAction action;
        int code;
        bool done;
        Bound movedFrom;
    } cases[] = {
        {false, KeyAction::Action, SDLK_k, true, KeyAction::Combo},  // K was the combo's
        {false, KeyAction::Sound, SDLK_n, true, std::nullopt},       // a free key
        {false, KeyAction::Sound, SDLK_n, true, std::nullopt},       // the one it has
        {false, KeyAction::Grum, SDLK_F3, false, std::nullopt},      // the host's
        {false, KeyAction::Grum, SDLK_COMMA, false, std::nullopt},   // no name in a list
        {false, KeyAction::Grum, SDLK_HASH, false, std::nullopt},    // read as a comment
        {true, KeyAction::Sound, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, KeyAction::Options},
        {true, KeyAction::Menu, SDL_CONTROLLER_BUTTON_A, true, KeyAction::Confirm},
        {true, KeyAction::Menu, SDL_CONTROLLER_BUTTON_INVALID, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const KeyBindings::Change change =
            c.button ? b.bindButton(c.action, c.code) : b.bindKey(c.action, c.code);
        const std::string what =
            std::string(KeyBindings::nameOf(c.action)) + " " + std::to_string(c.code);
        EXPECT_EQ(change.done, c.done) << what;
        EXPECT_EQ(change.movedFrom, c.movedFrom) << what;
        EXPECT_EQ(change.refused.empty(), c.done) << what;
    }
    EXPECT_EQ(b.keyNames(KeyAction::Action), "K");
    EXPECT_EQ(b.keyNames(KeyAction::Combo), "C") << "the other keeps its other key";
    EXPECT_EQ(b.keyNames(KeyAction::Sound), "N");
    EXPECT_EQ(b.forKey(SDLK_v), std::nullopt) << "the old key is free";
    EXPECT_EQ(b.keyNames(KeyAction::Grum), "G, L") << "a refused key changes nothing";
    EXPECT_EQ(b.buttonNames(KeyAction::Sound), "leftshoulder");
    EXPECT_EQ(b.buttonNames(KeyAction::Menu), "a");
    EXPECT_EQ(b.buttonNames(KeyAction::Confirm), "") << "its only button moved";

    // Written out and read back, the file gives the same bindings.
    std::vector<std::string> problems;
    const KeyBindings read = KeyBindings::parse(b.fileText(), problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (int a = 0; a < kKeyActionCount; ++a) {
        const auto action = static_cast<KeyAction>(a);
        EXPECT_EQ(read.keyNames(action), b.keyNames(action)) << KeyBindings::nameOf(action);
        EXPECT_EQ(read.buttonNames(action), b.buttonNames(action)) << KeyBindings::nameOf(action);
    }
    EXPECT_EQ(b.fileText().rfind(KeyBindings::defaultFileText().substr(0, 200), 0), 0u)
        << "the same header";
}

}  // namespace
