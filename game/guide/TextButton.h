// A button drawn by the game itself: a coloured plate with a word on it, no picture needed. It
// darkens while pressed and shows a ring while keys or a pad have it chosen.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "engine/ui/MenuItem.h"

class TextButton : public engine::MenuItem {
  public:
    // `size` in points of the design screen (scaled by fScaleY), centred where it is placed.
    static TextButton* create(const std::string& text, engine::Size size, Callback callback,
                              engine::Color3B plate = {64, 52, 104});
    using MenuItem::init;
    bool init(const std::string& text, engine::Size size, Callback callback, engine::Color3B plate);

    void setText(const std::string& text);
    const std::string& getText() const { return pLabel->getString(); }
    // Chosen by keys or a pad: the ring shows.
    void setFocused(bool bFocused);
    bool isFocused() const { return bFocused; }

    void selected() override;
    void unselected() override;

    TextButton() = default;

  private:
    void fitText();

    engine::LayerColor* pRing = nullptr;
    engine::LayerColor* pPlate = nullptr;
    engine::Label* pLabel = nullptr;
    engine::Color3B plateColour;
    bool bFocused = false;
};
