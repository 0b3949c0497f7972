// Debug log formatting, capture and content-error reporting.
#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(LogTest, FormatsAndCapturesLongLines) {
    Log::setSilent(true);
    Log::startCapture();
    log("Checking if everything is loaded, num is now %d", 3);
    std::string longText(2000, 'x');
    log("%s|", longText.c_str());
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
    ContentError::setStrict(false);
    ContentError::setStrictHandler(nullptr);
    EXPECT_EQ(handled, 1);
    ContentError::reset();
}
