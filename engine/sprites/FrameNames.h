// The names of the pictures the sprites show, drawn over them at run time, so that a screenshot
// tells which frame is where (the pictures themselves carry no names). Off unless a host turns it
// on: the desktop host's --show-names and its N key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"

namespace engine {

class Label;
class LayerColor;

class FrameNames {
  public:
    static constexpr float kFontSize = 13;  // points, at the design height of 768

    static FrameNames& instance();

    // Hiding the names also lets go of their labels (the host hides them as it shuts down).
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    void toggle() { setShown(!shown_); }

    struct Entry {
        std::string name;
        Rect box;  // around the sprite's quad, window points
    };
    // Sprites call this as they draw while the names are shown: the frame's name and the
    // corners of its quad.
    void note(const std::string& name, const Vec2 (&corners)[4]);
    // The sprites drawn since the frame began, in drawing order.
    const std::vector<Entry>& noted() const { return noted_; }
    // The director forgets the last frame's sprites as each frame begins.
    void beginFrame() { noted_.clear(); }
    // Each noted name on a dark backing, centred on its sprite and moved down out of the way of
    // the names drawn before it, over everything; fontFile is the TrueType font of the labels.
    void draw(Renderer& renderer, Size screen, const std::string& fontFile);

  private:
    FrameNames() = default;

    bool shown_ = false;
    std::vector<Entry> noted_;
    std::map<std::string, RefPtr<Label>> labels_;
    RefPtr<LayerColor> backing_;
    float labelScale_ = 0;
};

}  // namespace engine
