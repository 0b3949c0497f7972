// One picture of an atlas: where its pixels sit in the texture, whether they are stored turned,
// and where the trimmed pixels belong inside the untrimmed picture.
#pragma once

#include <string>
#include <utility>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"

namespace engine {

class SpriteFrame : public Ref {
  public:
    // rect: texture pixels, origin top left, size as shown (unrotated). rotated: stored turned
    // 90 degrees clockwise, so the region in the texture is rect.height wide. offset: centre of
    // the trimmed pixels minus centre of the original picture, y up. originalSize: untrimmed.
    static SpriteFrame* create(Texture* texture, Rect rect, bool rotated, Vec2 offset,
                               Size originalSize);
    // The whole texture, or a plain region of it.
    static SpriteFrame* create(Texture* texture, Rect rect);
    bool init(Texture* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize);

    // May be null: the atlas picture was missing (the frame then draws as a magenta box).
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }
    // The trimmed pixels' rectangle inside the original picture, origin bottom left, y up.
    Rect trimmedRectInPicture() const;
    // The name it is known by: its frame name in its atlas, or the picture file it shows whole
    // (empty for a frame made in code). Shown over sprites by FrameNames.
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    SpriteFrame() = default;

  private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine
