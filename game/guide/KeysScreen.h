// The key bindings, from the options screen: every key action with its keys and pad buttons, two
// columns of rows. Choosing a row (a tap, Enter, a pad's A) asks the host for the player's next
// press, which becomes that action's key or button; Escape leaves it as it was. What happened
// (a key taken from another action, a key the game keeps) is said under the rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"
#include "game/flow/KeyControls.h"
#include "game/guide/KeyRemap.h"
#include "game/guide/TextButton.h"

class KeysScreen : public engine::Layer, public KeyControls {
  public:
    // Opens the screen on `parent` when the host offers key bindings (nullptr otherwise); it
    // takes the keys while open and `onClose` runs when it closes.
    static KeysScreen* open(engine::Node* parent, int nZ, std::function<void()> onClose);

    bool init() override;
    void onExit() override;

    // Row i is the host's binding i; the last row is Back.
    void press(size_t row);
    void close();
    size_t rowCount() const { return vecRows.size(); }
    TextButton* button(size_t row) const { return vecRows[row]; }
    size_t focused() const { return nFocus; }
    bool isListening() const { return bListening; }
    // What the line under the rows says now.
    const std::string& status() const { return pStatus->getString(); }

    bool onTouchBegan(engine::Touch* touch) override;
    KeyTarget keyTarget(KeyAction action) override;

    KeysScreen() = default;

  private:
    void refresh();
    void setFocus(size_t row);
    void setStatus(const std::string& text);

    std::vector<KeyRemap::Binding> vecBindings;
    std::vector<TextButton*> vecRows;
    engine::Menu* pMenu = nullptr;
    engine::Label* pStatus = nullptr;
    size_t nFocus = 0;
    bool bListening = false;
    bool bClosed = false;
    std::function<void()> onClosed;
};
