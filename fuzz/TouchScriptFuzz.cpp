// Touch scripts: any bytes through the parser. A refused script names its line and leaves the
// caller's events alone; an accepted one keeps every promise of the format, and written out
// again it reads back as the same events.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "host/TouchScript.h"

namespace {

using host::InputEvent;
using host::TouchScript;
using Kind = InputEvent::Kind;

// Shortest fixed-point text that reads back as exactly this double.
std::string fixed(double v) {
    // Fixed notation needs room: the largest doubles have 309 digits before the point, and the
    // tiniest take over 320 characters. to_chars adds no terminating zero, so the string is built
    // up to result.ptr.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    fuzz::check(result.ec == std::errc(), "a reading prints");
    return std::string(buffer, result.ptr);
}

std::string writeOut(const std::vector<InputEvent>& events) {
    // Indexed by the numeric value of Kind, so the words must stay in the order of its
    // enumerators.
    static const char* const verbs[] = {"down", "move", "up", "tilt"};
    std::string text;
    for (const InputEvent& e : events) {
        // A touch at (3.5, 40) by finger 1 going down on frame 12 becomes "12 down 3.5 40 1"; a
        // tilt has three readings and no finger.
        text += std::to_string(e.frame) + " " + verbs[static_cast<int>(e.kind)] + " ";
        if (e.kind == Kind::Tilt)
            text += fixed(e.x) + " " + fixed(e.y) + " " + fixed(e.z);
        else
            text += fixed(e.point.x) + " " + fixed(e.point.y) + " " + std::to_string(e.touchId);
        text += "\n";
    }
    return text;
}

// The limit holds on both sides of zero; NaN and the infinities fail.
bool withinLimit(double v) {
    return std::isfinite(v) && std::fabs(v) <= TouchScript::kMaxCoordinate;
}

void checkEvents(const std::vector<InputEvent>& events) {
    std::map<int, bool> down;
    int64_t last = 0;
    for (const InputEvent& e : events) {
        // Several events may share a frame, but none may go back; starting from 0 also rules out a
        // negative first frame.
        fuzz::check(e.frame >= last && e.frame <= TouchScript::kMaxFrame,
                    "frames rise within range");
        last = e.frame;
        if (e.kind == Kind::Tilt) {
            fuzz::check(withinLimit(e.x) && withinLimit(e.y) && withinLimit(e.z),
                        "tilt readings within range");
            continue;
        }
        fuzz::check(withinLimit(e.point.x) && withinLimit(e.point.y), "points within range");
        fuzz::check(e.touchId >= 1 && e.touchId <= 1000, "finger ids within range");
        // A finger not met before is entered as false, meaning up; the reference lets the line at
        // the end of the loop update the map.
        bool& isDown = down[e.touchId];
        // Down needs the finger up, while move and up need it down. Down, move, up, down passes;
        // two downs in a row fail. A finger still down when the script ends is accepted.
        fuzz::check(isDown == (e.kind != Kind::Down),
                    "a finger goes down before it moves or lifts");
        isDown = e.kind != Kind::Up;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Frame -1 can't come from an accepted script, so the marker shows whether parse touched the
    // list: it must survive a refusal, and if it stayed after a success checkEvents would fail on
    // it.
    InputEvent marker;
    marker.frame = -1;
    std::vector<InputEvent> events{marker};
    std::string error;
    if (!TouchScript::parse(text, events, error)) {
        fuzz::check(error.rfind("line ", 0) == 0, "a refusal names its line");
        fuzz::check(events.size() == 1 && events[0] == marker, "a refusal leaves the events");
        return 0;
    }
    checkEvents(events);
    std::vector<InputEvent> again;
    fuzz::check(TouchScript::parse(writeOut(events), again, error), "written out, it reads back");
    fuzz::check(again == events, "written out, it reads back as the same events");
    return 0;
}
