// A text label in a TrueType font: the text is rendered to a picture when it changes, and the
// label's content size (and so its bounding box) is the size of that picture.
#pragma once

#include <string>

#include "engine/core/Renderer.h"
#include "engine/scene/Node.h"

struct _TTF_Font;

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class Label : public Node {
  public:
    // dimensions {0, 0}: no fixed box, the label is as large as its text. With a box, the text
    // is wrapped at its width and placed in it by the alignments. Lines are aligned among
    // themselves by the horizontal alignment either way.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, Size dimensions = {},
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    using Node::init;
    bool init(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
              TextHAlignment hAlignment, TextVAlignment vAlignment);

    // Re-renders only when the text differs.
    void setString(const std::string& text);
    // Renders the text as this label would show it and keeps the picture, so that a later
    // setString() of it takes the kept one: a label that counts can have its values ready
    // before play asks for them. Every label shares the kept pictures (up to kKeptTexts).
    void keepRendered(const std::string& text);
    static constexpr size_t kKeptTexts = 256;
    // Drops the kept pictures (their fonts are being closed).
    static void forgetRendered();
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    bool hasFont() const { return font_ != nullptr; }
    // The rendered text (null for empty text or a missing font) and how often it was rendered.
    Texture* getTexture() const { return texture_.get(); }
    int getRenderCount() const { return renders_; }

    void draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) override;

    Label() = default;

  private:
    void render();

    std::string text_;
    std::string fontFile_;
    _TTF_Font* font_ = nullptr;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    RefPtr<Texture> texture_;
    Rect textRect_;  // where the rendered picture sits in the content box
    int renders_ = 0;
};

}  // namespace engine
