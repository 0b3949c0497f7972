// Frame lists: any bytes through the property list reader, then through the frame cache, which
// reads the same file, registers its frames, answers for each of them and takes them all back.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "engine/content/ContentPath.h"
#include "engine/content/PropertyList.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::PropertyList;
using Value = PropertyList::Value;

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

// Same floats, bit for bit (NaN included): the cache must keep what the reader gave.
bool sameBits(const engine::Rect& a, const engine::Rect& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every geometry reading of every string in the tree; only their memory safety is in question.
void readGeometry(const Value& v, int depth) {
    if (depth > 64) return;
    if (v.type == Value::Type::String) {
        engine::Rect r;
        engine::Size s;
        engine::Vec2 p;
        PropertyList::parseRect(v.text, &r);
        PropertyList::parseSize(v.text, &s);
        PropertyList::parseVec2(v.text, &p);
    }
    for (const auto& entry : v.entries)
        readGeometry(entry.second, depth + 1);
    for (const Value& item : v.items)
        readGeometry(item, depth + 1);
}

const Value* rectOf(const Value& frame) {
    const Value* v = frame.find("frame");
    return v ? v : frame.find("textureRect");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSilent(true);
    engine::ContentPath::setSearchPaths({scratch().path().string()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    PropertyList list;
    std::string error;
    const bool read = list.loadString(text, &error);
    fuzz::check(read || !error.empty(), "a refused list says why");
    fuzz::check(read || list.root().type == Value::Type::None, "a refused list leaves no value");
    readGeometry(list.root(), 0);

    fuzz::writeFile(scratch().file("fuzz.plist"), text);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    const bool added = cache.addSpriteFramesWithFile("fuzz.plist");
    const Value* frames = read ? list.root().find("frames") : nullptr;
    fuzz::check(added == (frames && frames->isDictionary()),
                "the cache takes a list exactly when it holds a frames dictionary");

    if (added) {
        // How often each name is given, as a frame's key or as an alias.
        std::map<std::string, int> uses;
        for (const auto& [name, frame] : frames->entries) {
            ++uses[name];
            if (const Value* aliases = frame.find("aliases"))
                for (const Value& alias : aliases->items)
                    if (alias.type == Value::Type::String) ++uses[alias.text];
        }
        fuzz::check(cache.frameCount() <= uses.size(), "no frame the list does not name");
        for (const auto& [name, frame] : frames->entries) {
            engine::SpriteFrame* found = cache.findSpriteFrame(name);
            if (!found) continue;
            found->trimmedRectInPicture();
            if (uses[name] != 1) continue;  // another entry may have given the frame
            const Value* rect = rectOf(frame);
            engine::Rect expected;
            fuzz::check(rect && PropertyList::parseRect(rect->asString(), &expected),
                        "a registered frame has a readable rectangle");
            fuzz::check(sameBits(found->getRect(), expected),
                        "a frame has the rectangle its list gives");
        }
    }

    cache.removeSpriteFramesFromFile("fuzz.plist");
    fuzz::check(cache.frameCount() == 0, "removing the list takes back every frame it gave");
    engine::AutoreleasePool::instance().drain();
    engine::ContentError::reset();
    return 0;
}
