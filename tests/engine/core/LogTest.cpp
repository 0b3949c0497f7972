// Log formatting, levels, the bounded capture and content-error reporting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(LogTest, FormatsAndCapturesLongLines) {
    Log::setSilent(true);
    Log::startCapture();
    log("Checking if everything is loaded, num is now %d", 3);
    std::string longText(2000, 'x');
    log("%s|", longText.c_str());
    // The lines are copied into a local and the shared log state is put back before the first
    // assertion. A failing ASSERT leaves the test at once, so with the opposite order the log
    // would stay silent and capturing for the tests that follow.
    auto lines = Log::captured();
    Log::stopCapture();
    Log::setSilent(false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Checking if everything is loaded, num is now 3");
    EXPECT_EQ(lines[1], longText + "|");
}

TEST(LogTest, ContentErrorIsLoggedOnceByNameAndCountedEachTime) {
    ContentError::reset();
    Log::setSilent(true);
    Log::startCapture();
    ContentError::report("picture", "sky.png");
    ContentError::report("picture", "sky.png");
    ContentError::report("frame", "sky.png");
    auto lines = Log::captured();
    Log::stopCapture();
    Log::setSilent(false);
    EXPECT_EQ(ContentError::count(), 3);
    // Three reports give two lines because the kind and the name together decide what is a repeat:
    // the second picture "sky.png" is only counted, while the frame of the same name gets its own
    // line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("picture \"sky.png\""), std::string::npos);
    EXPECT_NE(lines[1].find("frame \"sky.png\""), std::string::npos);

    int handled = 0;
    ContentError::setStrict(true);
    ContentError::setStrictHandler(
        [&](const std::string&, const std::string&, const std::string&) { ++handled; });
    Log::setSilent(true);
    ContentError::report("sound", "snd/click.mp3");
    Log::setSilent(false);
    // The handler captures a local by reference and is held in static state, so it has to be
    // cleared before this test returns.
    ContentError::setStrict(false);
    ContentError::setStrictHandler(nullptr);
    EXPECT_EQ(handled, 1);
    ContentError::reset();
}

TEST(LogTest, EachLevelIsEchoedFromTheEchoLevelUpAndAlwaysCaptured) {
    const struct {
        LogLevel echoFrom;
        bool debugEchoed, infoEchoed;
    } cases[] = {
        {LogLevel::Debug, true, true},
        {LogLevel::Info, false, true},
        {LogLevel::Error, false, false},
    };
    for (const auto& c : cases) {
        // The level filters the stderr echo, not the capture. With Info, the debug line is missing
        // from the echo yet still stands first among the three captured lines.
        Log::setLevel(c.echoFrom);
        Log::startCapture();
        ::testing::internal::CaptureStderr();
        logDebug("block bump at %d", 7);
        log("content from %s", "pack");
        logError("cannot read %s", "sky.png");
        const std::string echoed = ::testing::internal::GetCapturedStderr();
        const auto lines = Log::captured();
        Log::stopCapture();
        Log::setLevel(LogLevel::Info);
        EXPECT_EQ(lines, (std::vector<std::string>{"block bump at 7", "content from pack",
                                                   "cannot read sky.png"}));
        EXPECT_EQ(echoed.find("block bump at 7") != std::string::npos, c.debugEchoed);
        EXPECT_EQ(echoed.find("content from pack") != std::string::npos, c.infoEchoed);
        EXPECT_NE(echoed.find("cannot read sky.png"), std::string::npos);
    }
}

TEST(LogTest, TheCaptureKeepsOnlyTheNewestLines) {
    Log::setSilent(true);
    Log::startCapture();
    const size_t extra = 5;
    for (size_t i = 0; i < Log::kCaptureLimit + extra; ++i)
        logDebug("line %zu", i);
    const auto lines = Log::captured();
    const size_t dropped = Log::droppedLines();
    Log::stopCapture();
    Log::setSilent(false);
    ASSERT_EQ(lines.size(), Log::kCaptureLimit);
    EXPECT_EQ(lines.front(), "line " + std::to_string(extra));
    EXPECT_EQ(lines.back(), "line " + std::to_string(Log::kCaptureLimit + extra - 1));
    EXPECT_EQ(dropped, extra);
}
