// The options screen, over the world map or the pause overlay (its button, or the O key): music and
// effects volume, the frame names, hints (on, off, shown again) and the assists (game speed, no
// hurt, a calm screen, a left-handed layout) and, where the host can change them, the key
// bindings (KeysScreen). Every change is in force and saved at once. It takes
// every touch while open, and keys: Up and Down choose a row, Left and Right change it, Enter
// presses it, Escape or Back closes the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/Events.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "game/flow/KeyControls.h"
#include "game/guide/Decoration.h"
#include "game/guide/TextButton.h"

class OptionsScreen : public engine::Layer, public KeyControls {
  public:
    // The rows, in the order keys walk them.
    enum class Row {
        Music,
        Effects,
        Names,
        Hints,
        HintsAgain,
        Speed,
        NoHurt,
        CalmScreen,
        LeftHanded,
        Keys,
        Back,
        Count
    };
    // Over every stage and map button, the pause overlay's included.
    static constexpr int kZOrder = 300;

    // Opens the screen on `parent` (once: an open screen is returned as it is); `onClose` runs
    // when it closes.
    static OptionsScreen* open(engine::Node* parent, std::function<void()> onClose = {});
    // The screen open now, if any (the host gives it the keys while it is open).
    static OptionsScreen* current();
    // An "Options" button centred at `at` on `parent` that opens the screen there. It is a
    // decoration: the map and the stages keep their state hashes.
    static Decoration* addOpener(engine::Node* parent, engine::Vec2 at, int nZ);
    static constexpr const char* kOpenerName = "options opener";
    // The key that opens the screen wherever an opener is shown.
    static constexpr engine::KeyCode kOpenKey = static_cast<engine::KeyCode>('O');
    // Where the host's Options action acts on `parent`: a tap on its opener, while it shows one.
    static KeyTarget openerTarget(const engine::Node* parent);

    bool init() override;
    void onExit() override;

    // What a row does: a press (tap, Enter) and a step left or right (keys, the − and + buttons).
    void press(Row row);
    void step(Row row, int nDirection);
    void close();
    // The key bindings, over this screen (where the host offers them).
    void openKeys();
    // What a row says now.
    std::string rowText(Row row) const;
    TextButton* button(Row row) const { return vecRows[static_cast<size_t>(row)]; }
    Row focused() const { return focus; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onKeyPressed(engine::KeyCode key) override;
    // The host's keys and pad, as on every screen: the arrows move the highlight (Left and
    // Right change the row through its own buttons), Confirm presses, Pause goes back.
    KeyTarget keyTarget(KeyAction action) override;

    OptionsScreen() = default;

  private:
    void refresh();
    void setFocus(Row row);
    // The next row offered from the focused one, going up or down and round.
    Row nextRow(int nStep) const;

    std::vector<TextButton*> vecRows;
    // A volume row's − and + buttons, by row.
    std::vector<std::pair<TextButton*, TextButton*>> vecSteps;
    engine::Menu* pMenu = nullptr;
    Row focus = Row::Music;
    std::function<void()> onClosed;
    bool bHintsReset = false;
    // The key bindings' screen, open over this one.
    engine::Node* pKeys = nullptr;
};
