// The plate, the ring and the word of a game-drawn button.
#include "game/guide/TextButton.h"

#include "game/app/Globals.h"

namespace {

// Builds a button from three stacked children, ring, plate and label, and changes their look with
// its state. init() sizes them from the design size times fScaleY and must run first, as the other
// methods use the children unchecked. A press recolours the plate, focus toggles the ring, and a
// new text is refitted.
constexpr const char* kFont = "Bubblegum.ttf";
constexpr float kTextSize = 29;
constexpr float kRingWidth = 5;  // points of the design screen
constexpr float kTextMargin = 12;
constexpr engine::Color3B kRingColour{255, 216, 64};
constexpr engine::Color3B kTextColour{255, 255, 255};

engine::Color3B darker(engine::Color3B c) {
    // Two thirds of each channel, worked out in int so doubling cannot overflow: 255 gives 170, 64
    // gives 42.
    return {static_cast<uint8_t>(c.r * 2 / 3), static_cast<uint8_t>(c.g * 2 / 3),
            static_cast<uint8_t>(c.b * 2 / 3)};
}

}  // namespace

TextButton* TextButton::create(const std::string& text, engine::Size size, Callback callback,
                               engine::Color3B plate) {
    return engine::makeAutoreleased<TextButton>(text, size, std::move(callback), plate);
}

bool TextButton::init(const std::string& text, engine::Size size, Callback callback,
                      engine::Color3B plate) {
    if (!MenuItem::init(std::move(callback))) return false;
    plateColour = plate;
    const float s = fScaleY;
    const engine::Size box(size.width * s, size.height * s);
    setContentSize(box);
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    const float r = kRingWidth * s;
    pRing = engine::LayerColor::create({kRingColour.r, kRingColour.g, kRingColour.b, 255},
                                       box.width + 2 * r, box.height + 2 * r);
    // Shifted by its own width to stick out evenly on all sides; added before the plate, which
    // covers its middle.
    pRing->setPosition(-r, -r);
    pRing->setVisible(false);
    addChild(pRing);
    pPlate = engine::LayerColor::create({plate.r, plate.g, plate.b, 255}, box.width, box.height);
    addChild(pPlate);
    pLabel = engine::Label::createWithTTF(
        text, kFont, kTextSize, {}, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    pLabel->setAnchorPoint({0.5f, 0.5f});
    pLabel->setColor(kTextColour);
    pLabel->setPosition(box.width / 2, box.height / 2);
    addChild(pLabel);
    fitText();
    return true;
}

void TextButton::setText(const std::string& text) {
    pLabel->setString(text);
    fitText();
}

void TextButton::fitText() {
    // A long text is made smaller to stay on its plate, a margin each side.
    const float s = fScaleY;
    const float fRoom = getContentSize().width - 2 * kTextMargin * s;
    const float fWidth = pLabel->getContentSize().width * s;
    // With s = 1 and a plate 240 wide the room is 216: a text 270 wide gets scale 0.8, one of 200
    // keeps 1. A plate with no room left keeps the plain scale.
    pLabel->setScale(fWidth > fRoom && fRoom > 0 ? s * fRoom / fWidth : s);
}

void TextButton::setFocused(bool bOn) {
    bFocused = bOn;
    pRing->setVisible(bOn);
}

void TextButton::selected() {
    MenuItem::selected();
    // Worked out from the stored colour, so repeated presses don't darken it further.
    pPlate->setColor(darker(plateColour));
}

void TextButton::unselected() {
    MenuItem::unselected();
    pPlate->setColor(plateColour);
}
