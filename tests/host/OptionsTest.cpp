// The command line: every flag, its defaults, and bad values turned into messages.
#include <gtest/gtest.h>

#include "host/Options.h"

namespace {

using host::Options;

// Checks Options::parse and Options::usage on command lines held as string vectors. parse fills an
// Options and returns a message, which is empty on success. Good input goes through parsed(),
// which fails the test on a message and hands back the options to compare; tests of bad input call
// parse themselves and look at the message. Between them they cover defaults, both spellings of a
// value, options that exclude or imply others, and limits.
Options parsed(const std::vector<std::string>& args) {
    Options o;
    const std::string problem = Options::parse(args, o);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a void function.
    EXPECT_EQ(problem, "") << "for " << ::testing::PrintToString(args);
    return o;
}

TEST(Options, DefaultsAreAWindowOfTheDesignSizeWithNothingElse) {
    const Options o = parsed({});
    EXPECT_EQ(o.window, engine::Size(1363, 768));
    // Joined with ||, so a single flag that is on fails the line. windowGiven is false although
    // window has a size: it marks a size that was asked for.
    EXPECT_FALSE(o.fullscreen || o.mute || o.strict || o.headless || o.skipVideos || o.help ||
                 o.physicsDebug || o.verbose || o.fps || o.showNames || o.windowGiven);
    // -1 lies outside the accepted codes 0 to 10, so it can stand for no route given.
    EXPECT_EQ(o.route, -1);
    // Zero cannot be typed, as --seconds 0 is refused, so it means that no length was set.
    EXPECT_EQ(o.seconds, 0);
    EXPECT_TRUE(o.content.empty() && o.stats.empty() && o.data.empty() && o.screenshot.empty() &&
                o.script.empty());
}

TEST(Options, EveryFlagIsReadInBothSpellings) {
    // The first round passes a value as its own argument, as in --route 7, and the second joins
    // it, as in --route=7. The flags without a value are the same in both rounds.
    for (bool inlineValues : {false, true}) {
        std::vector<std::string> args = {"--fullscreen", "--mute",        "--strict",
                                         "--headless",   "--skip-videos", "--physics-debug",
                                         "--verbose",    "--fps",         "--show-names"};
        const std::vector<std::pair<std::string, std::string>> valued = {
            {"--window", "1280x720"},   {"--route", "7"},       {"--seconds", "2.5"},
            {"--content", "/c"},        {"--stats", "/s.txt"},  {"--data", "/d"},
            {"--screenshot", "/x.png"}, {"--script", "/t.txt"}, {"--config", "/k"},
            {"--renderer", "software"}, {"--record", "/r.txt"}, {"--state-hash", "/h.txt"},
        };
        for (const auto& [flag, value] : valued) {
            if (inlineValues) {
                args.push_back(flag + "=" + value);
            } else {
                args.push_back(flag);
                args.push_back(value);
            }
        }
        const Options o = parsed(args);
        EXPECT_TRUE(o.fullscreen && o.mute && o.strict && o.headless && o.skipVideos &&
                    o.physicsDebug && o.verbose && o.fps && o.showNames);
        EXPECT_EQ(o.window, engine::Size(1280, 720));
        EXPECT_TRUE(o.windowGiven);
        EXPECT_EQ(o.config, "/k");
        EXPECT_EQ(o.route, 7);
        EXPECT_DOUBLE_EQ(o.seconds, 2.5);
        EXPECT_EQ(o.content, "/c");
        EXPECT_EQ(o.stats, "/s.txt");
        EXPECT_EQ(o.data, "/d");
        EXPECT_EQ(o.screenshot, "/x.png");
        EXPECT_EQ(o.script, "/t.txt");
        EXPECT_EQ(o.renderer, engine::RendererChoice::Software);
        EXPECT_EQ(o.record, "/r.txt");
        EXPECT_EQ(o.stateHash, "/h.txt");
    }
}

TEST(Options, AReplayRunsHeadlessOnWhatItsRecordingHolds) {
    const Options o = parsed({"--replay", "/r.txt", "--state-hash", "/h.txt", "--strict"});
    EXPECT_EQ(o.replay, "/r.txt");
    // Nothing here asked for --headless; --replay turns it on.
    EXPECT_TRUE(o.headless);
    // --headless alone would bring its default length; a replay leaves the length at 0.
    EXPECT_EQ(o.seconds, 0) << "the recording's length";
    // Each entry is one extra option, with its value if it takes one; the first string is the name
    // the message must quote.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--window", "800x480"},
                                                  {"--route", "3"},
                                                  {"--skip-videos"},
                                                  {"--seconds", "2"},
                                                  {"--script", "/t.txt"},
                                                  {"--record", "/r2.txt"},
                                                  {"--data", "/d"},
                                                  {"--fullscreen"},
                                                  {"--autoplay"}}) {
        std::vector<std::string> args = {"--replay", "/r.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        Options bad;
        // The whole message is compared, not a part of it: for --route 3 it is "--replay: --route
        // cannot be given; the recording decides".
        EXPECT_EQ(Options::parse(args, bad),
                  "--replay: " + extra[0] + " cannot be given; the recording decides");
    }
}

// The sizes sit at the edges of two rules: a width of at most 8192, and at most 7680 x 4320 =
// 33,177,600 pixels in all. The first size meets the total exactly; 8192x100 has the full width
// but only 819,200 pixels. Among the bad cases, 8193x768 breaks the first rule and 8192x8192, with
// 67,108,864 pixels, the second.
TEST(Options, WindowsUpToAnEightKScreenAreTaken) {
    for (const auto& [text, size] : std::vector<std::pair<std::string, engine::Size>>{
             {"7680x4320", {7680, 4320}}, {"8192x100", {8192, 100}}, {"1x1", {1, 1}}})
        EXPECT_EQ(parsed({"--window", text}).window, size) << text;
}

TEST(Options, TheRendererIsChosenByName) {
    EXPECT_EQ(parsed({}).renderer, engine::RendererChoice::Auto);
    // Naming auto gives the same choice as leaving the option out.
    EXPECT_EQ(parsed({"--renderer", "auto"}).renderer, engine::RendererChoice::Auto);
    EXPECT_EQ(parsed({"--renderer", "opengl"}).renderer, engine::RendererChoice::OpenGL);
    EXPECT_EQ(parsed({"--renderer=software"}).renderer, engine::RendererChoice::Software);
}

TEST(Options, HeadlessRunsFiveSecondsUnlessTold) {
    EXPECT_EQ(parsed({"--headless"}).seconds, Options::kHeadlessDefaultSeconds);
    EXPECT_EQ(parsed({"--headless", "--seconds", "1"}).seconds, 1);
    // The other order: the headless default must not overwrite a length that was read before it.
    EXPECT_EQ(parsed({"--seconds", "1", "--headless"}).seconds, 1);
}

TEST(Options, TheBotPlaysUntilItIsDoneWithItsReportShotsAndReactionTime) {
    const Options plain = parsed({"--autoplay"});
    EXPECT_TRUE(plain.autoplay);
    // In milliseconds, accepted from 0 to 2000; the end of this test tries both limits, and the
    // bad cases hold 2001 and -5.
    EXPECT_EQ(plain.reactionMs, 200);
    EXPECT_TRUE(plain.autoplayReport.empty() && plain.autoplayShots.empty());
    EXPECT_FALSE(plain.autoplayKeys) << "touches unless told";
    EXPECT_TRUE(parsed({"--autoplay", "--autoplay-keys"}).autoplayKeys);
    // Headless, no --seconds: the bot's run has no time of its own.
    EXPECT_EQ(parsed({"--headless", "--autoplay"}).seconds, 0);
    EXPECT_EQ(parsed({"--headless", "--autoplay", "--seconds", "9"}).seconds, 9);
    const Options full = parsed(
        {"--autoplay", "--autoplay-report=/r.txt", "--autoplay-shots", "/s", "--reaction", "0"});
    EXPECT_EQ(full.autoplayReport, "/r.txt");
    EXPECT_EQ(full.autoplayShots, "/s");
    EXPECT_EQ(full.reactionMs, 0);
    EXPECT_EQ(parsed({"--autoplay", "--reaction", "2000"}).reactionMs, 2000);
}

TEST(Options, RouteCodesZeroToTenAreAccepted) {
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(parsed({"--route", std::to_string(code)}).route, code);
}

TEST(Options, BadCommandLinesAreExplained) {
    // The 20-digit width is beyond a 64-bit integer, 1e3 and nan are refused although they are
    // common spellings of floating-point values, and 90000 shows that --seconds has an upper
    // bound.
    const struct {
        std::vector<std::string> args;
        // A part of the expected message, so a row may give only its start or its end. The row
        // with an escape character and a line feed expects them written out as \x1b and \x0a, and
        // 200 z's must come back cut short, with dots before the closing quote.
        std::string message;
    } cases[] = {
        {{"--window", "1363"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "0x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "1363x"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "-5x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "+5x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "1363x768x2"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "8193x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "8192x8192"}, "at most 7680x4320 pixels in all"},
        {{"--window", "16384x16384"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "99999999999999999999x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", " 1363x768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--window", "1363X768"}, "--window: expected WIDTHxHEIGHT"},
        {{"--route", "11"}, "--route: expected a routing code 0 to 10, got '11'"},
        {{"--route", "-1"}, "--route: expected a routing code"},
        {{"--route", "3a"}, "--route: expected a routing code"},
        {{"--route", "0x3"}, "--route: expected a routing code"},
        {{"--route", ""}, "--route: expected a routing code"},
        {{"--route=100"}, "--route: expected a routing code"},
        {{"--seconds", "0"}, "--seconds: expected a positive number"},
        {{"--seconds", "-1"}, "--seconds: expected a positive number"},
        {{"--seconds", "nan"}, "--seconds: expected a positive number"},
        {{"--seconds", "inf"}, "--seconds: expected a positive number"},
        {{"--seconds", "1e3"}, "--seconds: expected a positive number"},
        {{"--seconds", "90000"}, "--seconds: expected a positive number"},
        {{"--seconds", "5s"}, "--seconds: expected a positive number"},
        {{"--route"}, "--route: missing value"},
        {{"--renderer", "gpu"}, "--renderer: expected opengl, software or auto, got 'gpu'"},
        {{"--renderer", "OpenGL"}, "--renderer: expected opengl, software or auto"},
        {{"--window"}, "--window: missing value"},
        {{"--content", ""}, "--content: expected a value"},
        {{"--mute=yes"}, "--mute: takes no value"},
        {{"--volume", "3"}, "unknown option '--volume'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--route", "1\x1b[2J\n"}, "got '1\\x1b[2J\\x0a'"},
        {{std::string(200, 'z')}, "zzz...'"},
        {{"--autoplay", "--reaction", "2001"}, "--reaction: expected whole milliseconds from 0"},
        {{"--autoplay", "--reaction", "-5"}, "--reaction: expected whole milliseconds"},
        {{"--autoplay", "--reaction", "0.2"}, "--reaction: expected whole milliseconds"},
        {{"--autoplay-report", "/r.txt"},
         "--autoplay-keys, --autoplay-report and --autoplay-shots go with"},
        {{"--autoplay-keys"}, "go with --autoplay"},
        {{"--autoplay-shots", "/s"}, "go with --autoplay"},
        {{"--autoplay", "--script", "/t.txt"}, "--autoplay and --script both play"},
        {{"--autoplay=1"}, "--autoplay: takes no value"},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so that nothing read from an earlier one can cause or hide a
        // message.
        Options o;
        const std::string problem = Options::parse(c.args, o);
        // An accepted command line gives an empty message, in which the expected text is not
        // found, so it fails here too.
        EXPECT_NE(problem.find(c.message), std::string::npos)
            << ::testing::PrintToString(c.args) << " gave \"" << problem << "\"";
    }
}

TEST(Options, UsageNamesEveryFlag) {
    const std::string usage = Options::usage();
    // The names are written out by hand, so a new flag is checked only after it is added here.
    for (const char* flag :
         {"--window",     "--fullscreen",    "--content",         "--mute",
          "--strict",     "--route",         "--stats",           "--data",
          "--seconds",    "--screenshot",    "--skip-videos",     "--script",
          "--headless",   "--physics-debug", "--verbose",         "--help",
          "--fps",        "--config",        "--record",          "--replay",
          "--state-hash", "--autoplay",      "--autoplay-report", "--autoplay-shots",
          "--reaction",   "--show-names"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

}  // namespace
