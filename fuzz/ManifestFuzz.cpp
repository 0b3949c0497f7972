// The content manifest: any bytes through its reader. A refusal is a std::runtime_error that
// says it comes from the manifest; an accepted manifest keeps the rules the generator relies on.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "content/Manifest.h"
#include "fuzz/FuzzSupport.h"

namespace {

using content::IntRect;

// An empty box fails, and so does one that only touches the picture from outside. The far edges
// are compared by subtraction, since a sum like x + w could overflow for a large x. A box 10 wide
// in a picture 32 wide may start at 0 to 22.
bool inside(const IntRect& box, int width, int height) {
    return box.w > 0 && box.h > 0 && box.x >= 0 && box.y >= 0 && box.x <= width - box.w &&
           box.y <= height - box.h;
}

// The text must be longer than its ending, so a bare ".png" is refused; checking the length first
// also keeps the subtraction from wrapping round.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void checkManifest(const content::Manifest& m) {
    // One set serves all the atlases, so a name repeated in another atlas fails just like one
    // repeated in its own.
    std::set<std::string> frames;
    for (const content::AtlasEntry& atlas : m.atlases) {
        fuzz::check(!atlas.name.empty() && !atlas.groups.empty() && !atlas.frames.empty(),
                    "an atlas has a name, groups and frames");
        fuzz::check(atlas.format == 2 || atlas.format == 3, "frame-list format 2 or 3");
        for (const content::FrameEntry& f : atlas.frames) {
            fuzz::check(frames.insert(f.name).second, "frame names are unique");
            fuzz::check(endsWith(f.name, ".png"), "frame names end in .png");
            fuzz::check(inside(f.box, f.width, f.height), "a frame's box lies inside it");
            // Places count from 1: with a count of 8 they run from 1 to 8, and a count of 0 leaves
            // no valid place.
            fuzz::check(f.index >= 1 && f.index <= f.count, "a frame's place in its animation");
            fuzz::check(!f.uses.empty(), "a frame names its stages");
            for (int u : f.uses)
                fuzz::check(u >= 0 && u <= 10, "stage codes 0..10");
        }
    }
    for (const content::PictureEntry& p : m.pictures)
        fuzz::check(inside(p.box, p.width, p.height), "a picture's box lies inside it");
    for (const content::SoundEntry& s : m.sounds)
        fuzz::check(s.name.rfind("snd/", 0) == 0 && endsWith(s.name, ".mp3"),
                    "sounds are snd/....mp3");
    // Every file of the pack is fetched with some screen.
    for (const content::PackFileUse& use : m.fileUses()) {
        fuzz::check(!use.path.empty() && !use.screens.empty(), "a file has its screens");
        for (int u : use.screens)
            fuzz::check(u >= 0 && u <= 10, "screens are routing codes 0..10");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // A broken rule aborts inside check instead of throwing, so the handler below can't
        // mistake it for a refusal. An exception that isn't a std::runtime_error isn't caught here
        // and ends the run as a crash.
        checkManifest(content::Manifest::loadString(text));
    } catch (const std::runtime_error& e) {
        fuzz::check(std::string(e.what()).rfind("manifest: ", 0) == 0,
                    "a refusal comes from the manifest");
    }
    return 0;
}
