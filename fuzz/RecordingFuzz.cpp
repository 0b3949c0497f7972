// Recorded games: any bytes through the parser. A refused recording names its line and leaves
// the caller's recording alone; an accepted one keeps every promise of the format (frames never
// go back, a windowed run has one time step per frame), and written out again it reads back as
// the same run, byte for byte. A build it was not made by is refused.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "host/Recording.h"

namespace {

using host::Recording;
using Kind = Recording::Event::Kind;

void checkRun(const Recording& r) {
    int64_t last = 0, steps = 0;
    for (const Recording::Event& e : r.events) {
        fuzz::check(e.frame >= last && e.frame <= r.frames, "frames rise up to the end");
        last = e.frame;
        if (e.kind == Kind::Step) {
            fuzz::check(r.recordedSteps && e.frame == steps, "one step a frame, in order");
            fuzz::check(e.step >= 0 && e.step <= Recording::kMaxStep, "steps within range");
            ++steps;
        }
        if (e.kind == Kind::Touches)
            fuzz::check(!e.touches.empty() &&
                            e.touches.size() <= static_cast<size_t>(Recording::kMaxTouches),
                        "one to ten touches an event");
    }
    fuzz::check(!r.recordedSteps || steps == r.frames, "a step for every frame");
    fuzz::check(r.route >= -1 && r.route <= 10, "routes within range");
    fuzz::check(r.window.width >= 1 && r.window.height >= 1, "a window of some size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Recording marker;
    marker.frames = -1;
    Recording r = marker;
    std::string error;
    if (!Recording::parse(text, "", r, error)) {
        fuzz::check(error.rfind("line ", 0) == 0, "a refusal names its line");
        fuzz::check(r.frames == -1 && r.events.empty(), "a refusal leaves the recording");
        return 0;
    }
    checkRun(r);
    const std::string written = r.text();
    Recording again;
    fuzz::check(Recording::parse(written, r.build, again, error), "written out, it reads back");
    fuzz::check(again.events == r.events && again.store == r.store && again.frames == r.frames &&
                    again.finalHash == r.finalHash,
                "written out, it reads back as the same run");
    fuzz::check(again.text() == written, "written out twice, the same text");
    Recording other;
    fuzz::check(!Recording::parse(text, r.build + "0", other, error) &&
                    error.find("another build") != std::string::npos,
                "another build is refused");
    return 0;
}
