// Touch scripts: the format, the order of events, and malformed lines reported by number.
#include <gtest/gtest.h>

#include <fstream>

#include "host/InputQueue.h"
#include "host/TouchScript.h"
#include "tests/support/TempDir.h"

namespace {

using host::InputEvent;
using host::InputQueue;
using host::TouchScript;
using Kind = InputEvent::Kind;

// The default id of 1 matches the finger parse assumes when a line names none. The tilt fields
// keep their defaults, so the result can be compared whole with a parsed touch.
InputEvent touch(int64_t frame, Kind kind, float x, float y, int id = 1) {
    InputEvent e;
    e.frame = frame;
    e.kind = kind;
    e.point = {x, y};
    e.touchId = id;
    return e;
}

TEST(TouchScript, ReadsTouchesTiltsCommentsAndFingerIds) {
    // One line ends in a carriage return and newline, and the return must not become part of the
    // last number. The tilt line has extra spaces before and between its fields.
    const std::string text =
        "# a tap on the forest icon, then a second finger and a tilt\n"
        "\n"
        "10 down 300 250   # finger goes down\n"
        "10 move 301.5 250\r\n"
        "12 up 302 -4.25\n"
        "12 down 10 20 2\n"
        "  40   tilt 0.5 -0.25 1\n"
        "41 up 10 20 2\n";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(TouchScript::parse(text, events, error)) << error;
    // Filled in by hand because touch() sets a point and a finger rather than tilt readings. The
    // fractions used here are exact in binary, so comparing with == is sound.
    InputEvent tilt;
    tilt.frame = 40;
    tilt.kind = Kind::Tilt;
    tilt.x = 0.5;
    tilt.y = -0.25;
    tilt.z = 1;
    const std::vector<InputEvent> expected = {
        touch(10, Kind::Down, 300, 250),
        touch(10, Kind::Move, 301.5f, 250),
        touch(12, Kind::Up, 302, -4.25f),
        touch(12, Kind::Down, 10, 20, 2),
        tilt,
        touch(41, Kind::Up, 10, 20, 2),
    };
    EXPECT_EQ(events, expected);
}

TEST(TouchScript, AnEmptyScriptHasNoEvents) {
    // Starts with an event in it, so the test fails if parse adds to the list instead of replacing
    // it.
    std::vector<InputEvent> events = {touch(1, Kind::Down, 0, 0)};
    std::string error;
    EXPECT_TRUE(TouchScript::parse("# nothing\n\n   \n", events, error));
    EXPECT_TRUE(events.empty());
}

TEST(TouchScript, MalformedLinesAreReportedWithTheirNumber) {
    // Finger state is followed through the script: "1 down 1 2 2" puts finger 2 down at 1, 2, so a
    // later "up" without an id means finger 1 and is refused. A coordinate may be refused for its
    // form, as 1e9 is, or for its size, as 200000 is.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"down 1 2\n", "line 1: expected a frame number"},
        {"-1 down 1 2\n", "line 1: expected a frame number"},
        {"1.5 down 1 2\n", "line 1: expected a frame number"},
        {"999999999999 down 1 2\n", "line 1: expected a frame number"},
        {"# c\n5\n", "line 2: expected down, move, up or tilt"},
        {"1 tap 1 2\n", "line 1: unknown event 'tap'"},
        {"1 down 1\n", "line 1: expected 'FRAME down X Y [ID]'"},
        {"1 down 1 2 3 4\n", "line 1: expected 'FRAME down X Y [ID]'"},
        {"1 down one 2\n", "line 1: coordinates must be plain decimal numbers"},
        {"1 down nan 2\n", "line 1: coordinates must be plain decimal numbers"},
        {"1 down 1e9 2\n", "line 1: coordinates must be plain decimal numbers"},
        {"1 down 200000 2\n", "line 1: coordinates must be plain decimal numbers"},
        {"1 down 1 2 0\n", "line 1: expected a finger id 1..1000"},
        {"1 down 1 2 x\n", "line 1: expected a finger id 1..1000"},
        {"1 tilt 1 2\n", "line 1: expected 'FRAME tilt X Y Z'"},
        {"1 tilt a 2 3\n", "line 1: tilt readings must be plain decimal numbers"},
        {"5 down 1 2\n4 up 1 2\n", "line 2: frame 4 comes before the previous line's frame 5"},
        {"1 down 1 2\n2 down 1 2\n", "line 2: finger 1 is already down"},
        {"1 move 1 2\n", "line 1: finger 1 is not down"},
        {"1 down 1 2\n2 up 1 2\n3 up 1 2\n", "line 3: finger 1 is not down"},
        {"1 down 1 2 2\n2 up 1 2\n", "line 2: finger 1 is not down"},
    };
    for (const auto& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(TouchScript::parse(c.text, events, error)) << c.text;
        // Matches at the start of the error only, so a case can leave out the end of a longer
        // message but not its line number.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave \"" << error << "\"";
    }
}

TEST(TouchScript, LoadTakesOnlyARegularFileOfBoundedSizeAndNamesItInErrors) {
    testing_support::TempDir dir;
    auto file = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // One byte over the limit of 1048576; the file of exactly that size further down must load.
    // Both hold only newlines, so size is the one thing that can go wrong with them.
    const std::string tooBig = file("big.txt", std::string(TouchScript::kMaxBytes + 1, '\n'));
    const std::string bad = file("bad.txt", "1 down 5 5\n2 up 5\n");
    // A terminal's escape sequence and a long run of bytes, as a binary file would hold.
    const std::string binary =
        file("binary.txt", "1 \x1b]0;owned\x07" + std::string(500, '\xff') + " 1 2\n");
    const std::string justRight = file("ok.txt", std::string(TouchScript::kMaxBytes, '\n'));
    // /dev/zero never reaches an end, so it has to be turned down for its type before any attempt
    // to read it whole.
    const struct {
        std::string path;
        std::string error;  // "": loads
    } cases[] = {
        {(dir.path() / "missing.txt").string(),
         "cannot read " + dir.path().string() + "/missing.txt: No such file or directory"},
        {dir.path().string(), dir.path().string() + " is not a regular file"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {tooBig, tooBig + " is larger than 1048576 bytes"},
        {bad, bad + ": line 2: expected 'FRAME up X Y [ID]'"},
        {binary, binary + ": line 1: unknown event '\\x1b]0;owned\\x07" +
                     [] {
                         std::string s;
                         // The quoted word is cut after 40 bytes: the escape sequence takes 10
                         // (the escape byte, "]0;owned" and the bell), which leaves 30 of the 500
                         // 0xff bytes before the dots. Unprintable bytes appear as escapes, so the
                         // error cannot drive a terminal.
                         for (int i = 0; i < 30; ++i)
                             s += "\\xff";
                         return s;
                     }() +
                     "...' (expected down, move, up or tilt)"},
        {justRight, ""},
    };
    for (const auto& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_EQ(TouchScript::load(c.path, events, error), c.error.empty()) << c.path;
        // Compared in full, unlike the parse errors above. For the file that loads, this also
        // requires the error to stay empty.
        EXPECT_EQ(error, c.error);
    }
}

// Events are pushed out of frame order. takeDue hands over and removes what is due up to the given
// frame, so the call for 3 returns frames 2 and 3 and the call for 5 returns only the rest. The
// two events of frame 5 keep their push order, Up before Down, although another push came between
// them.
TEST(InputQueue, EventsComeOutByFrameKeepingTheOrderOfOneFrame) {
    InputQueue queue;
    queue.push(touch(5, Kind::Up, 1, 1));
    queue.push(touch(2, Kind::Down, 1, 1));
    queue.push(touch(5, Kind::Down, 2, 2, 2));
    queue.push(touch(3, Kind::Move, 1, 1));
    EXPECT_TRUE(queue.takeDue(1).empty());
    EXPECT_EQ(queue.takeDue(3),
              (std::vector<InputEvent>{touch(2, Kind::Down, 1, 1), touch(3, Kind::Move, 1, 1)}));
    EXPECT_EQ(queue.takeDue(5),
              (std::vector<InputEvent>{touch(5, Kind::Up, 1, 1), touch(5, Kind::Down, 2, 2, 2)}));
    EXPECT_TRUE(queue.empty());
}

}  // namespace
