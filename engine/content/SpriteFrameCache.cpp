// Frame lists into frames.
#include "engine/content/SpriteFrameCache.h"

#include <cmath>
#include <string>

#include "engine/content/ContentPath.h"
#include "engine/content/PropertyList.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ContentError.h"
#include "engine/render/SdlTexture.h"

namespace engine {

namespace {

using Value = PropertyList::Value;

// The first of the keys present: the two key sets name the same fields differently.
const Value* findEither(const Value& dict, const char* older, const char* newer) {
    // When a dictionary carries both keys, the value under the older one is used.
    const Value* v = dict.find(older);
    return v ? v : dict.find(newer);
}

struct FrameFields {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// On failure *error holds only the end of a sentence, such as "has an unreadable offset";
// addFrames puts the frame's name in front of it. Rectangle, source size and offset are refused
// when present but malformed, and only the rectangle must be present.
bool readFrame(const Value& dict, FrameFields* out, std::string* error) {
    const Value* rect = findEither(dict, "frame", "textureRect");
    if (!rect || !PropertyList::parseRect(rect->asString(), &out->rect)) {
        *error = "has no readable frame rectangle";
        return false;
    }
    if (const Value* r = findEither(dict, "rotated", "textureRotated")) out->rotated = r->asBool();
    // Without a source size the picture counts as untrimmed. This is settled before the offset is
    // read, because the sourceColorRect branch measures against originalSize.
    out->originalSize = out->rect.size;
    if (const Value* s = findEither(dict, "sourceSize", "spriteSourceSize")) {
        if (!PropertyList::parseSize(s->asString(), &out->originalSize)) {
            *error = "has an unreadable source size";
            return false;
        }
    }
    const Value* offset = findEither(dict, "offset", "spriteOffset");
    if (offset) {
        if (!PropertyList::parseVec2(offset->asString(), &out->offset)) {
            *error = "has an unreadable offset";
            return false;
        }
    } else if (const Value* colorRect = dict.find("sourceColorRect")) {
        // Only the trimmed rectangle is given (y down): its centre against the source's.
        Rect r;
        if (!PropertyList::parseRect(colorRect->asString(), &r)) {
            *error = "has an unreadable source colour rectangle";
            return false;
        }
        // The vertical term is subtracted the other way round to turn y down into y up. For a 100
        // x 80 source and a trimmed rectangle at (10, 20) sized 40 x 30, the centre is (30, 35)
        // and the offset is (30 - 50, 40 - 35) = (-20, 5).
        const float w = out->originalSize.width, h = out->originalSize.height;
        out->offset = {r.midX() - w * 0.5f, h * 0.5f - r.midY()};
    }
    return true;
}

// A frame lies inside its picture, and its other numbers are within the largest picture's
// size, so nothing that draws or measures it meets a number beyond what a picture can have.
// With the picture missing the frame is checked against the largest one there may be.
bool fitsPicture(const FrameFields& f, const Texture* texture, std::string* error) {
    const float limit = static_cast<float>(SdlTexture::kMaxPictureSide);
    const float width = texture ? static_cast<float>(texture->pixelsWide()) : limit;
    const float height = texture ? static_cast<float>(texture->pixelsHigh()) : limit;
    const Rect& r = f.rect;
    // A turned frame is stored on its side.
    const float across = f.rotated ? r.size.height : r.size.width;
    // A turned frame shown as 30 x 50 takes up 50 across and 30 down in the texture, so those are
    // the sizes held against the picture's edges.
    const float down = f.rotated ? r.size.width : r.size.height;
    // Written so that NaN fails every test.
    if (!(r.origin.x >= 0 && r.origin.y >= 0 && across >= 0 && down >= 0 &&
          r.origin.x + across <= width && r.origin.y + down <= height)) {
        *error = "lies outside its picture (" + std::to_string(r.origin.x) + ", " +
                 std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) + " x " +
                 std::to_string(r.size.height) + " in " + std::to_string(static_cast<int>(width)) +
                 " x " + std::to_string(static_cast<int>(height)) + ")";
        return false;
    }
    // The offset is tested by magnitude since it may point either way from the centre, while a
    // source size may not be negative.
    if (!(f.originalSize.width >= 0 && f.originalSize.width <= limit &&
          f.originalSize.height >= 0 && f.originalSize.height <= limit &&
          std::fabs(f.offset.x) <= limit && std::fabs(f.offset.y) <= limit)) {
        *error = "has a source size or offset beyond the " +
                 std::to_string(static_cast<int>(limit)) + " pixels a picture may have on a side";
        return false;
    }
    return true;
}

// For ui/menu.plist, a metadata name of sheet.png gives ui/sheet.png, and no metadata name gives
// ui/menu.png. The second case returns early because the list's own name already carries the
// directory.
std::string textureNameFor(const std::string& plist, const Value& root) {
    std::string name;
    if (const Value* meta = root.find("metadata")) {
        if (const Value* t = meta->find("textureFileName")) name = t->asString();
        if (name.empty())
            if (const Value* t = meta->find("realTextureFileName")) name = t->asString();
    }
    if (name.empty()) {
        const size_t dot = plist.find_last_of('.');
        name = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        return name;
    }
    // The metadata names the picture relative to the list.
    return ContentPath::directoryOf(plist) + name;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFrames(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    return addFrames(plist, &textureFile);
}

// Failures of the list as a whole return false before either map is touched. A bad frame is only
// reported and skipped, so true does not mean that every frame was registered.
bool SpriteFrameCache::addFrames(const std::string& plist, const std::string* textureFile) {
    const std::string path = ContentPath::fullPath(plist);
    if (path.empty()) {
        ContentError::report("frame list", plist, "not found");
        return false;
    }
    PropertyList list;
    std::string error;
    if (!list.loadFile(path, &error)) {
        ContentError::report("frame list", plist, error);
        return false;
    }
    const Value* frames = list.root().find("frames");
    if (!frames || !frames->isDictionary()) {
        ContentError::report("frame list", plist, "no frames dictionary");
        return false;
    }
    // A picture named by the caller is used as it stands, not taken relative to the list. The
    // texture is fetched before the loop so that fitsPicture can check each frame against its real
    // size.
    const std::string textureName = textureFile ? *textureFile : textureNameFor(plist, list.root());
    // A missing picture is its own content error; the frames still register and draw as boxes.
    Texture* texture = TextureCache::instance().addImage(textureName);

    // Keyed by the list's name as the caller wrote it, not by the resolved path, so removal has to
    // use the same spelling. Loading a list again adds to the same record.
    auto& registered = registeredByList_[plist];
    for (const auto& [name, dict] : frames->entries) {
        FrameFields fields;
        if (!dict.isDictionary() || !readFrame(dict, &fields, &error) ||
            !fitsPicture(fields, texture, &error)) {
            ContentError::report("frame list", plist, "frame " + name + " " + error);
            continue;
        }
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, fields.rect, fields.rotated,
                                                        fields.offset, fields.originalSize);
        frame->setName(name);
        frames_[name] = frame;
        registered[name] = frame;
        // An alias maps to the same SpriteFrame object, so a frame found by its alias still
        // returns its main name from getName. Aliases are recorded under the list too, and so
        // leave with it.
        if (const Value* aliases = dict.find("aliases")) {
            for (const Value& alias : aliases->items) {
                if (alias.type != Value::Type::String) continue;
                frames_[alias.text] = frame;
                registered[alias.text] = frame;
            }
        }
    }
    return true;
}

// A frame that already has a name keeps it, even when it is cached here under another. Nothing is
// recorded in registeredByList_, so the entry belongs to no list.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    if (frame->getName().empty()) frame->setName(name);
    frames_[name] = frame;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto found = registeredByList_.find(plist);
    if (found == registeredByList_.end()) return;
    // A name is erased only while it still points at the very frame this list put there. Comparing
    // addresses is reliable because the list's record holds a reference to each frame, so no newer
    // frame can have taken over the address.
    for (const auto& [name, frame] : found->second) {
        auto current = frames_.find(name);
        if (current != frames_.end() && current->second.get() == frame.get())
            frames_.erase(current);
    }
    // Erased last, since the loop above reads from this record and its references.
    registeredByList_.erase(found);
}

// The record of the list that registered the frame keeps its reference, so the frame itself can
// live on until that list is removed.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

// Both maps hold references, so both must be emptied for the cache to let go of its frames.
void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    registeredByList_.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(std::string_view name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) ContentError::report("frame", std::string(name), "not in the frame cache");
    return frame;
}

// The pointer is borrowed from the cache: a caller that keeps the frame past a removal needs a
// reference of its own.
SpriteFrame* SpriteFrameCache::findSpriteFrame(std::string_view name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second.get();
}

}  // namespace engine
