// A node that shows a picture: a whole picture file, an atlas frame, or nothing (empty). A
// missing picture or frame shows as a magenta box so it is seen, not silently skipped.
#pragma once

#include <string>
#include <string_view>

#include "engine/content/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
  public:
    // Side of the box shown for a missing picture or frame, in points.
    static constexpr float kMissingBoxSize = 64;

    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithSpriteFrameName(std::string_view name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(std::string_view name);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture);

    // The content size becomes the frame's original (untrimmed) size. An unknown name is a
    // content error and shows the missing box.
    void setSpriteFrame(std::string_view name);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // Shows a plain region of the current texture (texture pixels, origin top left).
    void setTextureRect(Rect rect);
    bool isShowingMissingBox() const { return missing_; }

    void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

    Sprite() = default;

  private:
    void showMissingBox();
    void buildQuad();

    RefPtr<SpriteFrame> frame_;
    bool missing_ = false;
    // The quad in node space and its texture coordinates, rebuilt when the frame or a flip
    // changes: bottom left, bottom right, top left, top right.
    Vec2 local_[4];
    float u_[4] = {}, v_[4] = {};
    bool quadFlipX_ = false, quadFlipY_ = false;
    bool quadValid_ = false;
};

}  // namespace engine
