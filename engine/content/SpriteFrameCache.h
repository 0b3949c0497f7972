// The atlas frames by name, filled from frame lists (XML property lists in either of the two key
// sets texture packers write) and emptied per frame list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
  public:
    static SpriteFrameCache& instance();

    // Registers every frame of the list, on the picture its metadata names (looked up next to
    // the list first, then on the content path, through the texture cache). A missing or
    // broken list is a content error and registers nothing; false then.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the picture given by the caller.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Removes the frames this list registered (frames replaced since by another list stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();

    // nullptr and a content error when the name is unknown.
    SpriteFrame* getSpriteFrameByName(std::string_view name) const;
    // The same without the error, for callers that only ask.
    SpriteFrame* findSpriteFrame(std::string_view name) const;
    size_t frameCount() const { return frames_.size(); }

  private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& plist, const std::string* textureFile);

    // Looked up by any string type without making a std::string of the name.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, RefPtr<SpriteFrame>, NameHash, std::equal_to<>> frames_;
    // What each frame list registered, to remove exactly that with it.
    std::unordered_map<std::string, std::unordered_map<std::string, RefPtr<SpriteFrame>>>
        registeredByList_;
};

}  // namespace engine
