// The recording format: what is written reads back as the same run, and every way a file can be
// wrong (another version or build, a damaged line, a cut) is refused with its line number.
#include <gtest/gtest.h>

#include <string>

#include "host/Options.h"
#include "host/Recording.h"
#include "tests/support/TempDir.h"

namespace {

using host::Recording;
using Event = Recording::Event;
using Kind = Event::Kind;
using Phase = engine::EventDispatcher::Phase;
using Entry = engine::KeyValueStore::Entry;

// Forty hex digits that stand for the running build. The tests write it into the recording and
// also pass it to parse as the build to expect, so the build check passes unless a case names
// another build.
const std::string kBuild = "0123456789abcdef0123456789abcdef01234567";

std::string header(const std::string& steps = "fixed") {
    return "tovan recording 1 build " + kBuild +
           "\nwindow 1363 768 1\nvideos shown\nroute none\nsteps " + steps + "\n";
}

// Builds a run that parse must accept, so it has to keep the format's own rules: frames never go
// back, and with recordedSteps set there is one Step for each of frames 0, 1 and 2, in that order.
Recording sample() {
    Recording r;
    r.build = kBuild;
    r.window = {800, 480};
    r.pixelScale = 2;
    r.videosSkipped = true;
    r.route = 6;
    r.recordedSteps = true;
    r.store = {{Entry::Kind::Integer, "curLevel", 3}, {Entry::Kind::Bool, "sound", 1}};
    // Takes the event by value, so the caller can go on changing its own e after the call without
    // touching what was stored.
    auto add = [&](Event e) { r.events.push_back(std::move(e)); };
    Event e;
    e.kind = Kind::Clock;
    e.seconds = 1798079960;
    e.micros = 360890;
    add(e);
    // Drops the clock fields and puts the frame back to 0 before e becomes a step. A leftover
    // value has no place in a step's line.
    e = {};
    e.kind = Kind::Step;
    // As a double the sum is 0.30000000000000004. Text rounded to 0.3 would read back as a
    // different number and the events would no longer compare equal.
    e.step = 0.1 + 0.2;  // no short decimal: written exactly all the same
    add(e);
    e = {};
    e.kind = Kind::Touches;
    e.frame = 1;
    e.phase = Phase::Cancelled;
    // Two touches in one event, which the format writes as repeated ID X Y groups on one line. The
    // negative id, the negative coordinate and the small fraction must all survive the text.
    e.touches = {{1, {0.1f, 767.25f}}, {-7, {-3, 1e-3f}}};
    add(e);
    e = {};
    e.kind = Kind::Step;
    e.frame = 1;
    e.step = 1.0 / 60;
    add(e);
    e = {};
    e.frame = 2;
    // These kinds set nothing beyond the frame, so one e serves for all three and only its kind
    // changes.
    for (Kind k : {Kind::Skip, Kind::Background, Kind::Foreground}) {
        e.kind = k;
        add(e);
    }
    // No reset here: the tilt keeps frame 2 from the loop above.
    e.kind = Kind::Tilt;
    // Three axis readings followed by their time. One third has no exact decimal, so this also
    // needs enough digits written to get the same double back.
    e.acceleration = {-0.5, 1.0 / 3, 0.98, 12.345678901234};
    add(e);
    e = {};
    e.kind = Kind::Key;
    e.frame = 2;
    e.key = 0x1001;
    e.pressed = true;
    add(e);
    e = {};
    e.kind = Kind::Step;
    // The third and last step. It comes after the other input of frame 2, and brings the steps to
    // one for each of the run's three frames.
    e.frame = 2;
    e.step = 0.25;
    add(e);
    e = {};
    e.kind = Kind::Hash;
    e.frame = 2;
    e.second = 1;
    // The top bit is set, so the value does not fit a signed 64-bit integer; reading it as one
    // would lose it.
    e.hash = 0xfedcba9876543210ull;
    add(e);
    // The last event is in frame 2 and frames count from 0, so the run has 3. With recorded steps,
    // parse refuses a count that differs from the number of Step events.
    r.frames = 3;
    // A small value that needs fifteen leading zeros to fill the 16 hex digits of a hash.
    r.finalHash = 0x0000000000000001ull;
    return r;
}

TEST(Recording, WhatIsWrittenReadsBackAsTheSameRun) {
    const Recording written = sample();
    Recording read;
    std::string error;
    ASSERT_TRUE(Recording::parse(written.text(), kBuild, read, error)) << error;
    EXPECT_EQ(read.build, written.build);
    EXPECT_EQ(read.window, written.window);
    EXPECT_EQ(read.pixelScale, written.pixelScale);
    EXPECT_EQ(read.videosSkipped, written.videosSkipped);
    EXPECT_EQ(read.route, written.route);
    EXPECT_EQ(read.recordedSteps, written.recordedSteps);
    EXPECT_EQ(read.store, written.store);
    EXPECT_EQ(read.events, written.events);
    EXPECT_EQ(read.frames, 3);
    EXPECT_EQ(read.finalHash, 1u);
    // Writing the parsed run again must give the same text, which also catches a difference that
    // the field comparisons above would miss.
    EXPECT_EQ(read.text(), written.text());
}

TEST(Recording, CommentsBlankLinesAndAnyBuildWhenNoneIsAsked) {
    // The item and its trailing comment share a line, so the comment has to be cut off before the
    // fields are counted. An end at frame 0 is accepted because no item lies in a later frame.
    const std::string text = header() + "# a comment\n\n0 clock 5 0   # the launch\nend 0 " +
                             std::string(16, 'a') + "\n";
    Recording read;
    std::string error;
    // An empty expected build turns the build check off; the text still names kBuild.
    ASSERT_TRUE(Recording::parse(text, "", read, error)) << error;
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].seconds, 5);
    // The header's "route none" reads as -1, which keeps it apart from route 0, a valid number.
    EXPECT_EQ(read.route, -1);
    EXPECT_FALSE(read.videosSkipped);
}

TEST(Recording, ThisProgramHasABuildIdentity) {
    const std::string build = Recording::currentBuild();
    EXPECT_NE(build, "unknown");
    EXPECT_GE(build.size(), 16u);
    // An empty string would pass this check, so the size check before it is needed as well.
    EXPECT_EQ(build.find_first_not_of("0123456789abcdef"), std::string::npos) << build;
    EXPECT_EQ(Recording::currentBuild(), build);
}

// A replay opens the window its recording names: the header takes exactly the windows the
// command line takes.
TEST(Recording, TheHeadersWindowHasTheCommandLinesLimits) {
    // Both the sides and the area are limited. 7680x4320 is 33177600 pixels and passes either way
    // round; 7681x4320 is 33181920 and fails though each side is under 8192. 8193x1 has a tiny
    // area but fails on its side.
    const struct {
        int width, height;
        bool taken;
    } sizes[] = {{1, 1, true},        {7680, 4320, true},  {8192, 100, true}, {4320, 7680, true},
                 {8192, 8192, false}, {7681, 4320, false}, {8193, 1, false},  {0, 768, false}};
    for (const auto& size : sizes) {
        const std::string wide = std::to_string(size.width), high = std::to_string(size.height);
        engine::Size window;
        EXPECT_EQ(host::Options::parseWindowSize(wide + "x" + high, window), size.taken)
            << wide << "x" << high;
        Recording read;
        std::string error;
        // The text is put together by hand because header() has a fixed window size.
        const bool parsed = Recording::parse(
            "tovan recording 1 build " + kBuild + "\nwindow " + wide + " " + high +
                " 1\nvideos shown\nroute none\nsteps fixed\nend 0 " + std::string(16, 'a') + "\n",
            kBuild, read, error);
        EXPECT_EQ(parsed, size.taken) << wide << "x" << high << ": " << error;
        if (!size.taken) {
            EXPECT_NE(error.find("line 2: expected 'window W H SCALE' with sides of 1 to 8192 and "
                                 "at most 7680x4320 pixels in all"),
                      std::string::npos)
                << error;
        }
    }
}

TEST(Recording, BadRecordingsAreRefusedWithTheirLine) {
    // A well-formed end line for cases whose fault lies before it, so that its absence is not what
    // gets reported.
    const std::string end = "end 2 0000000000000000\n";
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"empty", "", "line 1: not a recording of this game"},
        {"a touch script", "0 down 5 5\n", "line 1: not a recording of this game"},
        {"another version", "tovan recording 2 build " + kBuild + "\n",
         "line 1: a recording of format version 2; this build reads 1 only"},
        {"another build", "tovan recording 1 build 00ff\n",
         "line 1: recorded by another build of the game (build 00ff, this is build " + kBuild},
        {"no window", "tovan recording 1 build " + kBuild + "\nvideos shown\n",
         "line 2: expected 'window W H SCALE'"},
        {"a window of no size",
         "tovan recording 1 build " + kBuild + "\nwindow 0 768 1\nvideos shown\n",
         "line 2: expected 'window W H SCALE'"},
        {"a route out of range",
         "tovan recording 1 build " + kBuild + "\nwindow 10 10 1\nvideos shown\nroute 11\n",
         "line 4: expected 'route N' (0..10)"},
        {"a store value of the wrong kind", header() + "store bool sound 2\n" + end,
         "line 6: the value of 'sound' is not 0 or 1"},
        {"a key twice", header() + "store integer a 1\nstore integer a 2\n" + end,
         "line 7: the key 'a' twice"},
        {"frames going back", header() + "5 skip\n4 skip\n" + end,
         "line 7: frame 4 comes before the previous line's frame 5"},
        {"an unknown item", header() + "1 jump\n" + end, "line 6: unknown item 'jump'"},
        {"a touch without its place", header() + "1 began 1 5\n" + end,
         "line 6: expected 'FRAME began ID X Y [ID X Y ...]'"},
        {"a touch far off", header() + "1 ended 1 5 1e9\n" + end,
         "line 6: expected 'FRAME ended ID X Y"},
        {"a clock reading of no time", header() + "1 clock 5 1000000\n" + end,
         "line 6: expected clock seconds"},
        {"a tilt that is not a number", header() + "1 tilt 0 nan 0 1\n" + end,
         "line 6: tilt readings and their time must be plain numbers"},
        {"a damaged hash", header() + "1 hash 1 12345\n" + end,
         "line 6: expected a whole second and a hash of 16 lower-case hex digits"},
        {"a step in a headless run", header() + "0 step 0.016\n" + end,
         "line 6: a time step in a recording of fixed steps"},
        {"a frame without its step",
         header("recorded") + "0 step 0.016\n2 step 0.016\n" + "end 3 0000000000000000\n",
         "line 7: the time step of frame 2 where frame 1's was due"},
        {"fewer steps than frames", header("recorded") + "0 step 0.016\n" + end,
         "line 7: the run has 2 frames but 1 time steps"},
        {"cut short between lines", header() + "0 clock 5 0\n1 skip\n",
         "line 8: the recording is cut short: no end line"},
        {"cut short in a line", header() + "0 clock 5 0\n1 hash 1 00000000", "line 7: expected"},
        {"an end before the last frame", header() + "3 skip\nend 2 0000000000000000\n",
         "line 7: the end comes before frame 3"},
        {"more after the end", header() + end + "3 skip\n", "line 7: more after the end line"},
        {"binary bytes", header() + "1 \x1b[2J\n" + end, "unknown item '\\x1b[2J'"},
    };
    for (const auto& c : cases) {
        Recording out;
        // A mark that no case's text contains. If parse filled the output before it had accepted
        // the whole text, 77 would be gone.
        out.frames = 77;
        std::string error;
        EXPECT_FALSE(Recording::parse(c.text, kBuild, out, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.frames, 77) << c.what << ": a refusal leaves the recording";
    }
}

TEST(Recording, AFileIsReadWithItsNameInTheError) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "run.txt").string();
    Recording r = sample();
    host::RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, error)) << error;
    // Items before the header wait for it.
    writer.write(r.events[0]);
    writer.writeHeader(r);
    // Starts at 1 because event 0 has already been given to the writer; writing it again would put
    // it in the file twice.
    for (size_t i = 1; i < r.events.size(); ++i)
        writer.write(r.events[i]);
    ASSERT_TRUE(writer.finish(r.frames, r.finalHash, error)) << error;
    Recording read;
    ASSERT_TRUE(Recording::load(path, kBuild, read, error)) << error;
    EXPECT_EQ(read.events, r.events);

    EXPECT_FALSE(Recording::load(path, "another", read, error));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // error begins with the path.
    EXPECT_EQ(error.rfind(path + ": line 1: recorded by another build", 0), 0u) << error;
    EXPECT_FALSE(Recording::load((dir.path() / "none.txt").string(), kBuild, read, error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;
}

TEST(Recording, AWriteThatFailsIsReported) {
    host::RecordingWriter writer;
    std::string error;
    // On Linux this device opens normally and fails every write for lack of space, so open has to
    // succeed here.
    ASSERT_TRUE(writer.open("/dev/full", error)) << error;
    writer.writeHeader(sample());
    // Neither open nor writeHeader shows the failure to the caller, so finish is where a lost
    // recording must come to light.
    EXPECT_FALSE(writer.finish(1, 0, error));
    EXPECT_NE(error.find("cannot write /dev/full"), std::string::npos) << error;
}

}  // namespace
