// The key bindings screen: the host's bindings in two columns, Back and a line of news below.
#include "game/guide/KeysScreen.h"

#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/guide/Answers.h"

namespace {

// Lists the host's bindings as rows of buttons and lets the player give one action a new key or
// button. A tap, or a key turned into a tap by keyTarget(), ends in press(), which either closes
// the screen or asks KeyRemap's host to listen. The host answers through a callback that reads the
// bindings again and rewrites the rows and the status line. vecRows holds a button for each
// binding and Back after them, so an index means the same row in both vectors. bListening marks a
// wait that close() or onExit() has to call off.
constexpr size_t kRowsPerColumn = 8;
constexpr float kColumns[] = {0.27f, 0.73f};  // centres, shares of the width
constexpr float kTopRow = 0.79f, kRowStep = 0.075f, kStatusY = 0.18f, kBackY = 0.08f;
constexpr engine::Size kRowSize{600, 50};
constexpr engine::Size kBackSize{420, 64};
constexpr engine::Color3B kBackColour{58, 140, 70};
constexpr const char* kFont = "Bubblegum.ttf";
constexpr const char* kChoose = "Choose an action, then press its new key or pad button";

std::string rowText(const KeyRemap::Binding& b) {
    return b.name + "   " + (b.keys.empty() ? "no key" : b.keys) + "   pad " +
           (b.buttons.empty() ? "none" : b.buttons);
}

}  // namespace

KeysScreen* KeysScreen::open(engine::Node* parent, int nZ, std::function<void()> onClose) {
    if (!parent || !KeyRemap::host()) return nullptr;
    KeysScreen* pScreen = engine::makeAutoreleased<KeysScreen>();
    if (!pScreen) return nullptr;
    pScreen->onClosed = std::move(onClose);
    parent->addChild(pScreen, nZ);
    KeyControls::setOver(pScreen);
    return pScreen;
}

bool KeysScreen::init() {
    if (!Layer::init() || !KeyRemap::host()) return false;
    const float W = winSize.width, H = winSize.height, s = fScaleY;
    addChild(engine::LayerColor::create({16, 12, 32, 255}, W, H));
    engine::Node* pTitle = engine::Node::create();
    Answers::addShadowedLabel(pTitle, "Keys and buttons", 56, {255, 236, 110});
    pTitle->setScale(s);
    pTitle->setPosition(0.5f * W, 0.9f * H);
    addChild(pTitle);

    vecBindings = KeyRemap::host()->bindings();
    std::vector<engine::MenuItem*> items;
    // Runs one past the last binding to make Back. The binding rows start without text, which
    // refresh() writes once they all exist.
    for (size_t i = 0; i <= vecBindings.size(); ++i) {
        const bool bBack = i == vecBindings.size();
        TextButton* pRow = TextButton::create(
            bBack ? "Back" : "", bBack ? kBackSize : kRowSize,
            [this, i](engine::Node*) { press(i); },
            bBack ? kBackColour : engine::Color3B{64, 52, 104});
        // Rows fill the first column before the second: binding 10 goes to column 10 / 8 = 1 at
        // 0.73 of the width, third from the top at 0.79 - 2 * 0.075 = 0.64 of the height.
        if (bBack)
            pRow->setPosition(0.5f * W, kBackY * H);
        else
            pRow->setPosition(kColumns[(i / kRowsPerColumn) % 2] * W,
                              (kTopRow - static_cast<float>(i % kRowsPerColumn) * kRowStep) * H);
        vecRows.push_back(pRow);
        items.push_back(pRow);
    }
    pMenu = engine::Menu::create(items);
    pMenu->setPosition(0, 0);
    addChild(pMenu, 1);
    pStatus = engine::Label::createWithTTF(kChoose, kFont, 28, {}, engine::TextHAlignment::Center,
                                           engine::TextVAlignment::Center);
    pStatus->setAnchorPoint({0.5f, 0.5f});
    pStatus->setColor({200, 200, 230});
    pStatus->setScale(s);
    pStatus->setPosition(0.5f * W, kStatusY * H);
    addChild(pStatus, 1);

    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    refresh();
    setFocus(0);
    return true;
}

void KeysScreen::onExit() {
    // Covers leaving the stage without close(), as when the scene changes; after close() the wait
    // has already been called off.
    if (!bClosed && bListening && KeyRemap::host()) KeyRemap::host()->stopListening();
    bListening = false;
    Layer::onExit();
}

bool KeysScreen::onTouchBegan(engine::Touch* /*touch*/) {
    return true;
}

void KeysScreen::press(size_t row) {
    if (bClosed || row >= vecRows.size()) return;
    setFocus(row);
    KeyRemap::Host* pHost = KeyRemap::host();
    // Without a host there is nobody to ask, so a binding's row then closes the screen as Back
    // does.
    if (row == vecBindings.size() || !pHost) {
        close();
        return;
    }
    const KeyRemap::Binding& b = vecBindings[row];
    // Set before listen(), so that an answer given during that call can still clear it.
    bListening = true;
    setStatus("Press the new key or pad button for " + b.name + " (Esc: no change)");
    // The callback holds a reference that keeps the screen alive until the host drops it, and an
    // answer after closing changes nothing on screen.
    pHost->listen(b.action, [pKeep = engine::RefPtr<KeysScreen>(this)](const std::string& said) {
        pKeep->bListening = false;
        if (pKeep->bClosed) return;
        // All bindings are read again because a key may have been taken from another action's row.
        // The host must keep their number and order, as the buttons are made only once.
        if (KeyRemap::host()) pKeep->vecBindings = KeyRemap::host()->bindings();
        pKeep->refresh();
        pKeep->setStatus(said);
    });
}

void KeysScreen::close() {
    if (bClosed) return;
    // Set first, so a second close() or an answer to stopListening() finds the screen closed
    // already.
    bClosed = true;
    if (bListening && KeyRemap::host()) KeyRemap::host()->stopListening();
    bListening = false;
    setVisible(false);
    setTouchEnabled(false);
    pMenu->setEnabled(false);
    engine::Director::instance().runOnGameThread(
        [pKeep = engine::RefPtr<KeysScreen>(this)] { pKeep->removeFromParent(); });
    if (std::function<void()> then = std::move(onClosed)) then();
}

void KeysScreen::refresh() {
    for (size_t i = 0; i < vecBindings.size(); ++i)
        vecRows[i]->setText(rowText(vecBindings[i]));
}

void KeysScreen::setFocus(size_t row) {
    nFocus = row;
    for (size_t i = 0; i < vecRows.size(); ++i)
        vecRows[i]->setFocused(i == row);
}

void KeysScreen::setStatus(const std::string& text) {
    pStatus->setString(text);
}

KeyTarget KeysScreen::keyTarget(KeyAction action) {
    const size_t nRows = vecRows.size(), nBack = vecBindings.size();
    switch (action) {
        case KeyAction::Up:
        // Adding nRows - 1 is a step back without going below zero: with 10 bindings there are 11
        // rows, and Up from row 0 gives (0 + 10) % 11 = 10, which is Back.
        case KeyAction::Down:
            // Down the first column, on down the second, then Back, and round.
            setFocus((nFocus + (action == KeyAction::Up ? nRows - 1 : 1)) % nRows);
            return KeyTarget::highlight();
        case KeyAction::Left:
        case KeyAction::Right:
            // Across to the row beside, where there is one.
            if (nFocus == nBack) return KeyTarget::highlight();
            // With 10 bindings, row 1 goes to row 9 and back, while row 5 stays because 13 is past
            // the last binding.
            if (nFocus >= kRowsPerColumn)
                setFocus(nFocus - kRowsPerColumn);
            else if (nFocus + kRowsPerColumn < nBack)
                setFocus(nFocus + kRowsPerColumn);
            return KeyTarget::highlight();
        case KeyAction::Confirm:
        case KeyAction::Action:
            return KeyTarget::tapOn(vecRows[nFocus]);
        case KeyAction::Pause:
        case KeyAction::Menu:
        case KeyAction::Options:
            return KeyTarget::tapOn(vecRows[nBack]);
        default:
            return {};
    }
}
