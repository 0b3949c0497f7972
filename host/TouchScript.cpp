// Touch script parsing.
#include "host/TouchScript.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/DecimalText.h"
#include "host/HostFiles.h"

namespace host {

namespace {

// Accepts bare digits only, so a sign, a space or a decimal point is refused, while leading zeros
// pass: "007" reads as 7. out is written only on success.
bool toInteger(const std::string& s, long long low, long long high, long long& out) {
    // Twelve digits always fit in a long long, so the conversion below cannot overflow.
    if (s.empty() || s.size() > 12) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// The limit holds for both signs: with 100000, "-100000" passes and "100000.5" does not. Like
// toInteger, it leaves out alone on failure.
bool toNumber(const std::string& s, double limit, double& out) {
    double v = 0;
    if (!engine::readDecimal(s, v, engine::DecimalForm::Fixed) || !std::isfinite(v) ||
        std::fabs(v) > limit)
        return false;
    out = v;
    return true;
}

}  // namespace

bool TouchScript::parse(const std::string& text, std::vector<InputEvent>& out, std::string& error) {
    // Events gather here and reach out only once the whole script has passed, so a failed parse
    // leaves the caller's list as it was.
    std::vector<InputEvent> events;
    std::map<int, bool> down;  // finger id -> currently down
    long long lastFrame = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++number;
        // A comment may also follow an event: "10 up 5 5 # lift" keeps its four fields.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> w;
        // Extraction splits on any run of whitespace, so tabs, repeated spaces and the carriage
        // return of a Windows line ending do no harm.
        for (std::string f; fields >> f;)
            w.push_back(f);
        if (w.empty()) continue;

        long long frame = 0;
        if (!toInteger(w[0], 0, kMaxFrame, frame))
            return fail("expected a frame number 0.." + std::to_string(kMaxFrame) + ", got " +
                        HostFiles::quote(w[0]));
        // Equal frames are allowed: several events may share a frame, and they keep the order of
        // their lines.
        if (frame < lastFrame)
            return fail("frame " + w[0] + " comes before the previous line's frame " +
                        std::to_string(lastFrame));
        lastFrame = frame;
        if (w.size() < 2) return fail("expected down, move, up or tilt after the frame");

        InputEvent e;
        e.frame = frame;
        const std::string& verb = w[1];
        // A tilt belongs to no finger, so it is stored here and skips the finger checks below.
        if (verb == "tilt") {
            if (w.size() != 5) return fail("expected 'FRAME tilt X Y Z'");
            if (!toNumber(w[2], kMaxCoordinate, e.x) || !toNumber(w[3], kMaxCoordinate, e.y) ||
                !toNumber(w[4], kMaxCoordinate, e.z))
                return fail("tilt readings must be plain decimal numbers");
            e.kind = InputEvent::Kind::Tilt;
            events.push_back(e);
            continue;
        }
        if (verb == "down")
            e.kind = InputEvent::Kind::Down;
        else if (verb == "move")
            e.kind = InputEvent::Kind::Move;
        else if (verb == "up")
            e.kind = InputEvent::Kind::Up;
        else
            return fail("unknown event " + HostFiles::quote(verb) +
                        " (expected down, move, up or tilt)");
        if (w.size() != 4 && w.size() != 5) return fail("expected 'FRAME " + verb + " X Y [ID]'");
        double x = 0, y = 0;
        if (!toNumber(w[2], kMaxCoordinate, x) || !toNumber(w[3], kMaxCoordinate, y))
            return fail("coordinates must be plain decimal numbers, got " +
                        HostFiles::quote(w[2] + " " + w[3]));
        e.point = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
        // Without a fifth field the event keeps the touchId that InputEvent starts with.
        if (w.size() == 5) {
            long long id = 0;
            if (!toInteger(w[4], 1, 1000, id))
                return fail("expected a finger id 1..1000, got " + HostFiles::quote(w[4]));
            e.touchId = static_cast<int>(id);
        }
        // A finger not seen before is inserted as false, so its first event must be a down. The
        // reference lets the line after the checks update the map: down, move, up leaves true,
        // true, false, and a second up is then refused.
        bool& isDown = down[e.touchId];
        if (e.kind == InputEvent::Kind::Down && isDown)
            return fail("finger " + std::to_string(e.touchId) + " is already down");
        if (e.kind != InputEvent::Kind::Down && !isDown)
            return fail("finger " + std::to_string(e.touchId) + " is not down");
        isDown = e.kind != InputEvent::Kind::Up;
        events.push_back(e);
    }
    // Fingers still down at the end of the script are accepted.
    out = std::move(events);
    return true;
}

bool TouchScript::load(const std::string& path, std::vector<InputEvent>& out, std::string& error) {
    std::string text;
    if (!HostFiles::readSmall(path, kMaxBytes, text, error)) return false;
    if (!parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace host
