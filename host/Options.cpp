// Command-line parsing for the host (the desktop's flags, which every shell takes).
#include "host/Options.h"

#include "host/HostFiles.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "engine/core/DecimalText.h"

namespace host {

namespace {

// Accepts a string of one or more characters '0' to '9' and nothing else, so signs, blanks and
// decimal points all fail. The empty string needs its own test, because the loop below would let
// it through.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Writes out only on success, so a caller's default survives a refused value. Leading zeros are
// allowed but count towards the length: "007" reads as 7, while ten characters fail whatever their
// value.
bool Options::parseInteger(const std::string& text, int low, int high, int& out) {
    // from_chars alone would accept "7abc" as 7 and "-0"; only plain decimal digits pass.
    if (!allDigits(text) || text.size() > 9) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// Splits at the first lower-case 'x': "1363x768" gives "1363" and "768". With "1x2x3" the second
// part is "2x3", which fails as an integer, and so does an empty side as in "800x".
bool Options::parseWindowSize(const std::string& text, engine::Size& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // The sides are bounded first and the area after that. 8192x4050 is exactly 33177600 pixels,
    // the same as 7680x4320, and passes; 8192x4051 has sides in range but too many pixels.
    if (!parseInteger(text.substr(0, x), 1, kMaxWindowSide, w) ||
        !parseInteger(text.substr(x + 1), 1, kMaxWindowSide, h) || !windowFits(w, h))
        return false;
    out = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool Options::parseSeconds(const std::string& text, double& out) {
    // A sign is refused here, so "+5" fails whatever readDecimal would make of it.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    double value = 0;
    if (!engine::readDecimal(text, value, engine::DecimalForm::Fixed)) return false;
    // NaN needs the isfinite test, since both comparisons are false for it. Zero is refused
    // because a value of 0 in Options::seconds means that no time was given; the upper limit
    // itself, 86400, passes.
    if (!std::isfinite(value) || value <= 0 || value > kMaxSeconds) return false;
    out = value;
    return true;
}

// The numbers in this text are written out by hand: the first window size, the routing codes, the
// 5 s of a headless run and the 200 ms reaction time. A change to one of those defaults or ranges
// has to be made here too.
std::string Options::usage() {
    return "usage: tovan [options]\n"
           "  --window WxH        window size in points (default: the last one, first 1363x768;\n"
           "                      a window shrinks, its shape kept, to fit the screen)\n"
           "  --fullscreen        fill the screen (the scene keeps the window size, letterboxed)\n"
           "  --renderer R        opengl, software or auto (default: OpenGL on a GPU, else "
           "software)\n"
           "  --content DIR       the content pack (default: next to the program, $TOVAN_CONTENT,\n"
           "                      or the build tree's pack)\n"
           "  --mute              no sound (the map's sound switch shows off)\n"
           "  --strict            stop with a non-zero status on the first content error\n"
           "  --route N           after start-up, open the scene of routing code N (0..10)\n"
           "  --stats FILE        one line per frame: frame time and draw calls\n"
           "  --data DIR          keep the saved progress in DIR\n"
           "  --seconds S         stop after S seconds (in a window: of wall time, the time in "
           "the\n"
           "                      background too; headless: of game time, default 5)\n"
           "  --screenshot FILE   save the last frame as a PNG\n"
           "  --skip-videos       end every video at once\n"
           "  --physics-debug     draw every physics shape's outline and every joint\n"
           "  --hints             show the first-time hints also headless, for the bot or in a\n"
           "                      replay (a player's window shows them unless turned off)\n"
           "  --script FILE       frame-stamped touches: 'FRAME down|move|up X Y', 'FRAME tilt X Y "
           "Z'\n"
           "  --record FILE       record the run (clock readings, input, time steps) for --replay\n"
           "  --replay FILE       play a recorded run back headless; a replay that leaves the\n"
           "                      recording's state hashes ends with status 4\n"
           "  --state-hash FILE   write the state's hash once per second of game time\n"
           "  --config DIR        the host's settings.ini and keys.ini (default:\n"
           "                      $XDG_CONFIG_HOME/tovan or ~/.config/tovan)\n"
           "  --fps               show the frame rate and frame time (F3 toggles it)\n"
           "  --show-names        show each sprite's frame or picture name over it (F4 toggles)\n"
           "  --headless          no window: software rendering, a manual clock at 1/60 s a frame\n"
           "  --autoplay          the bot plays: the whole game, or with --route N that stage;\n"
           "                      headless, the run ends when it is done (exit 1 if not won)\n"
           "  --autoplay-keys     the bot plays with keys only (through keys.ini), not touches\n"
           "  --autoplay-report FILE  per stage: time to win, kills, hurts, hits, penalties,\n"
           "                      Grum calls, and whether it got stuck\n"
           "  --autoplay-shots DIR    headless: a PNG of each stage's last frame\n"
           "  --reaction MS       the bot's reaction time (default 200)\n"
           "  --verbose           also log the development traces (collisions, loading counts)\n"
           "  --help              this text\n"
           "keys: F11 or Alt+Enter fullscreen, F3 frame rate, F4 frame names, Ctrl+Q quit; the\n"
           "game's keys are in keys.ini in the configuration folder\n";
}

// Works from two tables, one of switches and one of flags with a value, whose entries write
// straight into out. It stops at the first problem, so after an error out may hold the flags read
// before it. A flag given twice is no error: the later value replaces the earlier one.
std::string Options::parse(const std::vector<std::string>& args, Options& out) {
    using Setter = std::function<std::string(const std::string&)>;
    // Makes a setter for a plain text field. The reference captured is to the field in out, not to
    // the lambda's own parameter, so it stays good after this call returns. An empty value is
    // refused because the checks further down take an empty field to mean that the flag was not
    // given.
    auto text = [](std::string& field) -> Setter {
        return [&field](const std::string& v) -> std::string {
            if (v.empty()) return "expected a value";
            field = v;
            return "";
        };
    };
    // Each switch maps to the bool it turns on; there is no form that turns one off.
    const std::map<std::string, bool*> switches = {
        {"--fullscreen", &out.fullscreen},
        {"--mute", &out.mute},
        {"--strict", &out.strict},
        {"--headless", &out.headless},
        {"--skip-videos", &out.skipVideos},
        {"--help", &out.help},
        {"--physics-debug", &out.physicsDebug},
        {"--hints", &out.hints},
        {"--verbose", &out.verbose},
        {"--fps", &out.fps},
        {"--show-names", &out.showNames},
        {"--autoplay", &out.autoplay},
        {"--autoplay-keys", &out.autoplayKeys},
    };
    // A setter returns "" or only what was expected; the loop below adds the flag's name and the
    // value it got.
    const std::map<std::string, Setter> valued = {
        {"--window",
         [&out](const std::string& v) -> std::string {
             // The size alone cannot tell a typed 1363x768 from the default, hence this separate
             // mark. It is set before the value is read, which does no harm as a bad size ends the
             // parse with an error.
             out.windowGiven = true;
             return parseWindowSize(v, out.window) ? ""
                                                   : std::string("expected WIDTHxHEIGHT with ") +
                                                         kWindowLimits + " (e.g. 1363x768)";
         }},
        {"--route",
         [&out](const std::string& v) -> std::string {
             // Code 0 is a valid route, which is why the field uses -1 for none.
             return parseInteger(v, 0, 10, out.route) ? "" : "expected a routing code 0 to 10";
         }},
        {"--seconds",
         [&out](const std::string& v) -> std::string {
             return parseSeconds(v, out.seconds)
                        ? ""
                        : "expected a positive number of seconds up to 86400 (e.g. 5 or 2.5)";
         }},
        {"--renderer",
         [&out](const std::string& v) -> std::string {
             // Built once, on the first use of the flag. The names must match exactly, lower case
             // included.
             static const std::map<std::string, engine::RendererChoice> choices = {
                 {"auto", engine::RendererChoice::Auto},
                 {"opengl", engine::RendererChoice::OpenGL},
                 {"software", engine::RendererChoice::Software}};
             const auto found = choices.find(v);
             if (found == choices.end()) return "expected opengl, software or auto";
             out.renderer = found->second;
             return "";
         }},
        {"--content", text(out.content)},
        {"--stats", text(out.stats)},
        {"--data", text(out.data)},
        {"--screenshot", text(out.screenshot)},
        {"--script", text(out.script)},
        {"--config", text(out.config)},
        {"--record", text(out.record)},
        {"--replay", text(out.replay)},
        {"--state-hash", text(out.stateHash)},
        {"--autoplay-report", text(out.autoplayReport)},
        {"--autoplay-shots", text(out.autoplayShots)},
        {"--reaction",
         [&out](const std::string& v) -> std::string {
             return parseInteger(v, 0, kMaxReactionMs, out.reactionMs)
                        ? ""
                        : "expected whole milliseconds from 0 to " + std::to_string(kMaxReactionMs);
         }},
    };

    // The index also moves inside the loop, when a flag takes the following argument as its value.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--data=a=b" is the flag "--data" with the value "a=b".
        // An argument that does not start with "--" is left whole, and the error message then
        // quotes all of it.
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        if (auto s = switches.find(flag); s != switches.end()) {
            // Without this test "--mute=0" would turn the sound off, the opposite of what it seems
            // to ask.
            if (inlineValue) return flag + ": takes no value";
            *s->second = true;
            continue;
        }
        auto v = valued.find(flag);
        if (v == valued.end())
            return flag.rfind("--", 0) == 0 ? "unknown option " + HostFiles::quote(flag)
                                            : "unexpected argument " + HostFiles::quote(flag);
        // Tests the mark and not whether value is empty: "--data=" has an empty value of its own,
        // which the setter refuses, and must not swallow the next argument.
        if (!inlineValue) {
            if (i + 1 >= args.size()) return flag + ": missing value";
            // The next argument is taken as it stands, even when it begins with "--", and the loop
            // does not look at it again as a flag.
            value = args[++i];
        }
        // For "--route 11" the message starts "--route: expected a routing code 0 to 10, got" and
        // ends with the quoted value.
        if (std::string problem = v->second(value); !problem.empty())
            return flag + ": " + problem + ", got " + HostFiles::quote(value);
    }
    // Rules between flags are checked after the loop, so the order of the flags on the command
    // line does not matter.
    if (!out.autoplay &&
        (!out.autoplayReport.empty() || !out.autoplayShots.empty() || out.autoplayKeys))
        return "--autoplay-keys, --autoplay-report and --autoplay-shots go with --autoplay";
    if (out.autoplay && !out.script.empty()) return "--autoplay and --script both play: choose one";
    if (!out.replay.empty()) {
        // A replay plays what the recording holds: its window, route, videos, progress, input
        // and length, with nobody playing along.
        const std::vector<std::pair<std::string, bool>> fromTheRecording = {
            {"--window", out.windowGiven},     {"--route", out.route >= 0},
            {"--skip-videos", out.skipVideos}, {"--seconds", out.seconds > 0},
            {"--script", !out.script.empty()}, {"--record", !out.record.empty()},
            {"--data", !out.data.empty()},     {"--fullscreen", out.fullscreen},
            {"--autoplay", out.autoplay},
        };
        // The first conflict in the list is the one reported. Flags outside the list, such as
        // --state-hash or --mute, may go with a replay.
        for (const auto& [flag, given] : fromTheRecording)
            if (given) return "--replay: " + flag + " cannot be given; the recording decides";
        // Headless is forced here, and the early return passes by the default run length below, so
        // seconds stays 0 and the recording's own length is not cut to 5 s.
        out.headless = true;
        return "";
    }
    // The bot's run ends when it is done; a scripted or idle one after a few seconds.
    if (out.headless && out.seconds == 0 && !out.autoplay) out.seconds = kHeadlessDefaultSeconds;
    return "";
}

}  // namespace host
