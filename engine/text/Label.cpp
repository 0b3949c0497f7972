// TrueType labels.
#include "engine/text/Label.h"

#include <SDL2/SDL_ttf.h>

#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/render/SdlTexture.h"
#include "engine/text/FontCache.h"

namespace engine {
namespace {

// A rendered text: its picture (null when there is none) and the picture's size.
struct Rendered {
    RefPtr<Texture> texture;
    Size size;
};

// Together with std::equal_to<>, is_transparent lets find() take a string_view without building a
// std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

// The pictures of texts rendered before, by font, wrap width, line alignment and text.
std::unordered_map<std::string, Rendered, KeyHash, std::equal_to<>>& kept() {
    // Never deleted, so no static destructor releases the pictures at process exit.
    static auto* texts = new std::unordered_map<std::string, Rendered, KeyHash, std::equal_to<>>();
    return *texts;
}

// The key of a text in kept(), written into one kept string so that looking up allocates
// nothing.
std::string_view keyOf(_TTF_Font* font, Uint32 wrap, int align, const std::string& text) {
    // The returned view points into this string, so the next call overwrites it; renderedText()
    // copies it before storing.
    static std::string key;
    key.clear();
    // The font goes in by address, which stands for file and size because FontCache keeps one font
    // for each pair. An address can be reused after a font is closed, hence forgetRendered().
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
    key.append(reinterpret_cast<const char*>(&wrap), sizeof wrap);
    key.push_back(static_cast<char>(align));
    key.append(text);
    return key;
}

Rendered renderText(_TTF_Font* font, Uint32 wrap, int align, const std::string& text) {
    // Indexed by TextHAlignment's value, so the order must stay Left, Center, Right.
    static const int wrapAlign[] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                    TTF_WRAPPED_ALIGN_RIGHT};
    // The alignment is state of the font, which labels share, so it is set before each render.
    TTF_SetFontWrappedAlign(font, wrapAlign[align]);
    // Rendered white so the node's colour tints it at draw time without a re-render.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface =
        text.empty() ? nullptr : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrap);
    Rendered out;
    // Without a surface the size is zero wide and one font height tall, so an empty label still
    // has a line's height.
    out.size = Size(
        0, surface ? static_cast<float>(surface->h) : static_cast<float>(TTF_FontHeight(font)));
    if (surface) {
        out.size.width = static_cast<float>(surface->w);
        out.texture = SdlTexture::create(surface);
    }
    return out;
}

// The kept picture of the text, rendered and kept first if it is not.
const Rendered& renderedText(_TTF_Font* font, Uint32 wrap, int align, const std::string& text) {
    auto& texts = kept();
    const std::string_view key = keyOf(font, wrap, align, text);
    if (auto found = texts.find(key); found != texts.end()) return found->second;
    // At the limit the whole map goes, not just the oldest entry. Labels hold their own reference
    // to their picture, but a Rendered reference from an earlier call dies here.
    if (texts.size() >= Label::kKeptTexts) texts.clear();
    return texts.emplace(std::string(key), renderText(font, wrap, align, text)).first->second;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeAutoreleased<Label>(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

// Succeeds even without a font: the label then has no picture, and later renders do not ask for
// the font again.
bool Label::init(const std::string& text, const std::string& fontFile, float fontSize,
                 Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    fontFile_ = fontFile;
    dimensions_ = dimensions;
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    font_ = FontCache::get(fontFile, fontSize);
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::keepRendered(const std::string& text) {
    if (!font_) return;
    const bool boxed = dimensions_.width > 0 && dimensions_.height > 0;
    // Wrap and alignment must be worked out as in render(), or the kept picture gets a key that
    // setString() never looks up.
    renderedText(font_, boxed ? static_cast<Uint32>(dimensions_.width) : 0,
                 static_cast<int>(hAlign_), text);
}

void Label::forgetRendered() {
    kept().clear();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    // A purely vertical change leaves the picture's key the same, so a picture still kept is
    // reused and just its place is recomputed.
    render();
}

void Label::render() {
    texture_.reset();
    const bool boxed = dimensions_.width > 0 && dimensions_.height > 0;
    if (!font_) {
        setContentSize(boxed ? dimensions_ : Size());
        return;
    }
    // Counts passes through here with a font, including those that find a kept picture.
    ++renders_;
    // The fraction is cut off, so a box 120.8 wide wraps at 120. Zero means lines break only at
    // newlines.
    const Uint32 wrap = boxed ? static_cast<Uint32>(dimensions_.width) : 0;
    const Rendered& text = renderedText(font_, wrap, static_cast<int>(hAlign_), text_);
    const Size textSize = text.size;
    texture_ = text.texture;
    if (!boxed) {
        textRect_ = Rect(Vec2(), textSize);
        setContentSize(textSize);
        return;
    }
    // A 120 by 20 picture centred in a 200 by 50 box leaves 80 and 30 over, so it sits at x 40, y
    // 15. A picture larger than the box gives a negative remainder and sticks out.
    const float free = dimensions_.width - textSize.width;
    const float x = hAlign_ == TextHAlignment::Left     ? 0
                    : hAlign_ == TextHAlignment::Center ? free * 0.5f
                                                        : free;
    const float spare = dimensions_.height - textSize.height;
    // y grows upwards: Bottom is 0 and Top takes all the spare height.
    const float y = vAlign_ == TextVAlignment::Bottom   ? 0
                    : vAlign_ == TextVAlignment::Center ? spare * 0.5f
                                                        : spare;
    textRect_ = Rect(x, y, textSize.width, textSize.height);
    setContentSize(dimensions_);
}

void Label::draw(Renderer& renderer, const Affine& nodeToWorld, uint8_t displayedOpacity) {
    if (!texture_) return;
    // Colour and opacity are read at each draw, so changing them needs no render.
    const Color3B tint = getColor();
    const Color4B color{tint.r, tint.g, tint.b, displayedOpacity};
    const Vec2 corners[4] = {{textRect_.minX(), textRect_.minY()},
                             {textRect_.maxX(), textRect_.minY()},
                             {textRect_.minX(), textRect_.maxY()},
                             {textRect_.maxX(), textRect_.maxY()}};
    // Corners run bottom left, bottom right, top left, top right. v is 1 at the bottom because the
    // picture's first row is its top.
    static const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].position = nodeToWorld.apply(corners[i]);
        quad[i].color = color;
        quad[i].u = us[i];
        quad[i].v = vs[i];
    }
    renderer.drawQuad(texture_.get(), quad);
}

}  // namespace engine
