// The options screen: two columns of rows over a dim, each row a game-drawn button.
#include "game/guide/OptionsScreen.h"

#include <algorithm>
#include <iterator>

#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/app/Globals.h"
#include "game/guide/Answers.h"
#include "game/guide/Hints.h"
#include "game/guide/KeyRemap.h"
#include "game/guide/KeysScreen.h"
#include "game/guide/PlayerOptions.h"

namespace {

using Row = OptionsScreen::Row;

// Shows the player's options as rows and writes each change straight to PlayerOptions, after which
// refresh() rewrites the texts from what is stored there. Touches reach press() and step() through
// the buttons; keys come either through onKeyPressed(), which calls them directly, or through
// keyTarget(), which names a button to tap. gOpen holds the one open screen: open() sets it, and
// close() or onExit() clears it and gives up the keys. The key bindings screen opens as a child on
// top, and this screen's rows stay hidden until it closes.
OptionsScreen* gOpen = nullptr;

// Where a row stands: its column's centre in shares of the screen's width (Back has a place of
// its own); the rows a column offers stand one under the other from its top.
struct RowPlace {
    float fx;
    bool bVolume;  // with − and + buttons at its sides
};
// Entry i is the place of the Row numbered i, so the order here must follow the enum; the
// assertion below checks only the count. Entries 0 and 5 also place the two column headings.
constexpr RowPlace kPlaces[] = {
    {0.29f, true},  {0.29f, true},  {0.29f, false}, {0.29f, false}, {0.29f, false}, {0.76f, false},
    {0.76f, false}, {0.76f, false}, {0.76f, false}, {0.76f, false}, {0.5f, false},
};
constexpr float kTopRow = 0.72f, kRowStep = 0.12f, kBackY = 0.1f;  // shares of the height
static_assert(std::size(kPlaces) == static_cast<size_t>(Row::Count));

constexpr engine::Size kRowSize{420, 70};
// Half a row (210) and half a step button (35) make 245, so kStepAt leaves a gap of 17 points
// between them.
constexpr engine::Size kStepSize{70, 70};
// The − and + buttons stand this far from the row's centre (points of the design screen).
constexpr float kStepAt = 262;
constexpr engine::Color3B kBackColour{58, 140, 70};
constexpr uint8_t kDim = 215;

const char* onOff(bool b) {
    return b ? "On" : "Off";
}

std::string percent(int n) {
    return std::to_string(n) + " %";
}

// The next game speed from `n` in `nDirection`, held at the ends.
int nextSpeed(int n, int nDirection) {
    const int* pBegin = std::begin(PlayerOptions::kSpeeds);
    const int* pEnd = std::end(PlayerOptions::kSpeeds);
    const int* pAt = std::find(pBegin, pEnd, n);
    // A speed that is not in the list counts as the first one, so a step of 1 leads to the second
    // and a step of -1 to the first.
    const long nIndex = pAt == pEnd ? 0 : pAt - pBegin;
    const long nLast = static_cast<long>(std::size(PlayerOptions::kSpeeds)) - 1;
    return pBegin[std::clamp(nIndex + nDirection, 0L, nLast)];
}

}  // namespace

OptionsScreen* OptionsScreen::open(engine::Node* parent, std::function<void()> onClose) {
    // Only one screen is open at a time: a second call gets the one already there, and its own
    // onClose is dropped.
    if (gOpen) return gOpen;
    if (!parent) return nullptr;
    OptionsScreen* pScreen = engine::makeAutoreleased<OptionsScreen>();
    if (!pScreen) return nullptr;
    pScreen->onClosed = std::move(onClose);
    parent->addChild(pScreen, kZOrder);
    gOpen = pScreen;
    KeyControls::setOver(pScreen);
    return pScreen;
}

OptionsScreen* OptionsScreen::current() {
    return gOpen;
}

Decoration* OptionsScreen::addOpener(engine::Node* parent, engine::Vec2 at, int nZ) {
    // The button and the key listener below both keep `parent` as a plain pointer, so the opener
    // must not outlive it.
    Decoration* pOpener = Decoration::addTo(parent, nZ);
    pOpener->setName(kOpenerName);
    // A gear key like the game's other buttons, at the size the frame was drawn for.
    engine::MenuItemSprite* pButton = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName("options.png"),
        engine::Sprite::createWithSpriteFrameName("options_pushed.png"),
        [parent](engine::Node*) { open(parent); });
    pButton->setAnchorPoint({0.5f, 0.5f});
    pButton->setScale(fScaleY);
    pButton->setPosition(at);
    engine::Menu* pOpenMenu = engine::Menu::create(pButton);
    pOpenMenu->setPosition(0, 0);
    pOpener->addChild(pOpenMenu);
    // The O key does what the button does (the host's Options action, a pad's left shoulder,
    // taps the button itself).
    engine::KeyboardListener* pKeys = engine::KeyboardListener::create();
    pKeys->onKeyPressed = [pOpener, parent](engine::KeyCode key) {
        // A hidden opener answers no key, just as openerTarget() offers no target for it.
        if (key == kOpenKey && pOpener->isVisible()) open(parent);
    };
    pOpener->addEventListener(pKeys);
    return pOpener;
}

// Follows the nodes addOpener() builds: the opener, its menu, the menu's button. Each is taken as
// the first child, so nothing may be put in front of the menu or the button there.
KeyTarget OptionsScreen::openerTarget(const engine::Node* parent) {
    const engine::Node* pOpener = parent ? parent->getChildByName(kOpenerName) : nullptr;
    if (!pOpener || !pOpener->isVisible() || pOpener->getChildren().empty()) return {};
    const engine::Node* pButtons = pOpener->getChildren().front();
    if (pButtons->getChildren().empty()) return {};
    return KeyTarget::tapOn(pButtons->getChildren().front());
}

bool OptionsScreen::init() {
    if (!Layer::init()) return false;
    const float W = winSize.width, H = winSize.height, s = fScaleY;
    addChild(engine::LayerColor::create({16, 12, 32, kDim}, W, H));
    engine::Node* pTitle = engine::Node::create();
    Answers::addShadowedLabel(pTitle, "Options", 64, {255, 236, 110});
    pTitle->setScale(s);
    pTitle->setPosition(0.5f * W, 0.88f * H);
    addChild(pTitle);
    for (const char* pHeading : {"Sound and screen", "Assists"}) {
        engine::Node* pHead = engine::Node::create();
        Answers::addShadowedLabel(pHead, pHeading, 30, {200, 200, 230});
        pHead->setScale(s);
        // The side is told by the heading's first letter, so a new wording of either heading has
        // to keep S for the left one alone.
        const bool bLeft = pHeading[0] == 'S';
        pHead->setPosition((bLeft ? kPlaces[0].fx : kPlaces[5].fx) * W, 0.80f * H);
        addChild(pHead);
    }

    std::vector<engine::MenuItem*> items;
    // The names only where the host can draw them, the keys where it can change them.
    auto offered = [](Row row) {
        if (row == Row::Names) return PlayerOptions::namesOverlayAvailable();
        return row != Row::Keys || KeyRemap::host() != nullptr;
    };
    float fLeftY = kTopRow, fRightY = kTopRow;
    // Every Row gets a button, even one that is not offered, because vecRows and vecSteps are
    // indexed by the Row's number.
    for (size_t i = 0; i < static_cast<size_t>(Row::Count); ++i) {
        const Row row = static_cast<Row>(i);
        const RowPlace& place = kPlaces[i];
        TextButton* pRow = TextButton::create(
            "", kRowSize, [this, row](engine::Node*) { press(row); },
            row == Row::Back ? kBackColour : engine::Color3B{64, 52, 104});
        // Back, at 0.5, would fall to the right column here; the tests for Row::Back in the next
        // two lines keep it out of the count.
        float& fColumnY = place.fx < 0.5f ? fLeftY : fRightY;
        const float fy = row == Row::Back ? kBackY : fColumnY;
        // A row that is not offered takes no room: if the third of a column is missing, the fourth
        // stands in its place at 0.72 - 2 * 0.12 = 0.48 of the height.
        if (row != Row::Back && offered(row)) fColumnY -= kRowStep;
        pRow->setVisible(offered(row));
        // nextRow() goes by this flag to pass over rows that are not offered.
        pRow->setEnabled(offered(row));
        pRow->setPosition(place.fx * W, fy * H);
        vecRows.push_back(pRow);
        items.push_back(pRow);
        // A pair for every row keeps the index equal to the Row; it stays null where there are no
        // step buttons, and keyTarget() tells the volume rows by that.
        vecSteps.emplace_back(nullptr, nullptr);
        if (!place.bVolume) continue;
        for (int nDirection : {-1, 1}) {
            TextButton* pStep = TextButton::create(
                nDirection < 0 ? "\u2212" : "+", kStepSize,
                [this, row, nDirection](engine::Node*) { step(row, nDirection); });
            pStep->setPosition(place.fx * W + static_cast<float>(nDirection) * kStepAt * s, fy * H);
            items.push_back(pStep);
            (nDirection < 0 ? vecSteps.back().first : vecSteps.back().second) = pStep;
        }
    }
    pMenu = engine::Menu::create(items);
    pMenu->setPosition(0, 0);
    addChild(pMenu, 1);

    // Modal: no touch reaches the stage or the map behind.
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeyboardEnabled(true);
    refresh();
    setFocus(Row::Music);
    return true;
}

void OptionsScreen::onExit() {
    // Covers a screen taken off the stage without close(); onClosed does not run then. After
    // close() gOpen is no longer this screen, so keys that another screen has taken since are left
    // with it.
    if (gOpen == this) {
        gOpen = nullptr;
        KeyControls::setOver(nullptr);
    }
    Layer::onExit();
}

bool OptionsScreen::onTouchBegan(engine::Touch* /*touch*/) {
    return true;
}

std::string OptionsScreen::rowText(Row row) const {
    const PlayerOptions& o = PlayerOptions::current();
    switch (row) {
        case Row::Music:
            return "Music  " + percent(o.nMusicVolume);
        case Row::Effects:
            return "Effects  " + percent(o.nEffectsVolume);
        case Row::Names:
            return std::string("Picture names  ") + onOff(o.bShowNames);
        case Row::Hints:
            return std::string("Hints  ") + onOff(o.bHints);
        case Row::HintsAgain:
            // The flag belongs to this screen, so the changed words stay until it closes and a
            // newly opened one offers the reset again.
            return bHintsReset ? "Hints will show again" : "Show every hint again";
        case Row::Speed:
            return "Game speed  " + percent(o.nGameSpeed);
        case Row::NoHurt:
            return std::string("No hurt  ") + onOff(o.bNoHurt);
        case Row::CalmScreen:
            return std::string("Less shake & flash  ") + onOff(o.bCalmScreen);
        case Row::LeftHanded:
            return std::string("Left-handed  ") + onOff(o.bLeftHanded);
        case Row::Keys:
            return "Keys and buttons";
        // Named instead of a default, so that a compiler warning for unhandled enum values can
        // point out a new Row here.
        case Row::Back:
        case Row::Count:
            break;
    }
    return "Back";
}

void OptionsScreen::press(Row row) {
    setFocus(row);
    switch (row) {
        case Row::Music:
        case Row::Effects:
        case Row::Speed:
            // A press goes round: up to the end, then back to the start.
            {
                // The change is made on a copy, through a reference to the one value meant, and
                // takes effect only with apply().
                PlayerOptions o = PlayerOptions::current();
                int& n = row == Row::Music     ? o.nMusicVolume
                         : row == Row::Effects ? o.nEffectsVolume
                                               : o.nGameSpeed;
                // The last speed leads back to the first. A volume is cut to 100 before it goes
                // round: with a step of 10, 95 becomes 100 and the next press gives 0.
                if (row == Row::Speed)
                    n = n == PlayerOptions::kSpeeds[std::size(PlayerOptions::kSpeeds) - 1]
                            ? PlayerOptions::kSpeeds[0]
                            : nextSpeed(n, 1);
                else
                    n = n >= 100 ? 0 : std::min(100, n + PlayerOptions::kVolumeStep);
                PlayerOptions::apply(o);
            }
            break;
        case Row::HintsAgain:
            Hints::resetDone();
            bHintsReset = true;
            break;
        case Row::Keys:
            openKeys();
            // Returns without refresh(), as opening or closing the bindings changes no option
            // shown here.
            return;
        case Row::Back:
            close();
            return;
        default:
            // The switches turn over in step(), which applies and refreshes by itself.
            step(row, 1);
            return;
    }
    refresh();
}

void OptionsScreen::step(Row row, int nDirection) {
    // Works on a copy, as press() does, but the volumes and the speed stop at their ends instead
    // of going round. The switches ignore nDirection, so either way turns them over.
    PlayerOptions o = PlayerOptions::current();
    const int nVolumeStep = nDirection * PlayerOptions::kVolumeStep;
    switch (row) {
        case Row::Music:
            o.nMusicVolume = std::clamp(o.nMusicVolume + nVolumeStep, 0, 100);
            break;
        case Row::Effects:
            o.nEffectsVolume = std::clamp(o.nEffectsVolume + nVolumeStep, 0, 100);
            break;
        case Row::Speed:
            // Right is slower: the speeds are listed fastest first.
            o.nGameSpeed = nextSpeed(o.nGameSpeed, nDirection);
            break;
        case Row::Names:
            o.bShowNames = !o.bShowNames;
            break;
        case Row::Hints:
            o.bHints = !o.bHints;
            break;
        case Row::NoHurt:
            o.bNoHurt = !o.bNoHurt;
            break;
        case Row::CalmScreen:
            o.bCalmScreen = !o.bCalmScreen;
            break;
        case Row::LeftHanded:
            o.bLeftHanded = !o.bLeftHanded;
            break;
        case Row::HintsAgain:
        case Row::Keys:
        case Row::Back:
        case Row::Count:
            // These rows have no value to step, so nothing is applied; Left or Right on Back does
            // not close the screen.
            return;
    }
    PlayerOptions::apply(o);
    refresh();
}

void OptionsScreen::close() {
    // A second call, or one after onExit(), ends here, so onClosed runs once at most.
    if (gOpen != this) return;
    gOpen = nullptr;
    // The keys are given up and gOpen is cleared before onClosed runs, so that callback can hand
    // the keys on or open the options anew.
    KeyControls::setOver(nullptr);
    // Closed from inside its own button's touch: gone at once for the player, taken off the
    // stage between frames.
    setVisible(false);
    setTouchEnabled(false);
    setKeyboardEnabled(false);
    pMenu->setEnabled(false);
    // The reference keeps the screen alive until the removal has run, even if nothing else holds
    // it.
    engine::Director::instance().runOnGameThread(
        [pKeep = engine::RefPtr<OptionsScreen>(this)] { pKeep->removeFromParent(); });
    // Moved out to a local first, so the callback no longer depends on the screen's own field
    // while it runs.
    if (std::function<void()> then = std::move(onClosed)) then();
}

void OptionsScreen::openKeys() {
    if (pKeys) return;
    // Over this screen, whose rows keep still meanwhile and take the keys back after.
    pMenu->setEnabled(false);
    pMenu->setVisible(false);
    // Without this, onKeyPressed() would go on moving the focus and changing options behind the
    // bindings screen.
    setKeyboardEnabled(false);
    // KeysScreen::open() takes the keys for itself, and this callback takes them back. It does so
    // only while this screen is still the open one, since a closed screen must not claim them.
    pKeys = KeysScreen::open(this, 10, [this] {
        pKeys = nullptr;
        if (gOpen != this) return;
        pMenu->setEnabled(true);
        pMenu->setVisible(true);
        setKeyboardEnabled(true);
        KeyControls::setOver(this);
    });
    // If the bindings screen could not open, its callback will never run, so the rows have to be
    // brought back here. The keys were not taken in that case.
    if (pKeys) return;
    pMenu->setEnabled(true);
    pMenu->setVisible(true);
    setKeyboardEnabled(true);
}

void OptionsScreen::refresh() {
    for (size_t i = 0; i < vecRows.size(); ++i)
        vecRows[i]->setText(rowText(static_cast<Row>(i)));
}

// Exactly one row is marked, and `focus` is the row that the arrow keys and Enter act on.
void OptionsScreen::setFocus(Row row) {
    focus = row;
    for (size_t i = 0; i < vecRows.size(); ++i)
        vecRows[i]->setFocused(static_cast<Row>(i) == row);
}

void OptionsScreen::onKeyPressed(engine::KeyCode key) {
    switch (key) {
        case engine::KeyCode::Up:
            setFocus(nextRow(-1));
            break;
        case engine::KeyCode::Down:
            setFocus(nextRow(1));
            break;
        // Here the volumes and the speed stop at their ends, as step() is called directly and not
        // through a tap.
        case engine::KeyCode::Left:
            step(focus, -1);
            break;
        case engine::KeyCode::Right:
            step(focus, 1);
            break;
        case engine::KeyCode::Enter:
        case engine::KeyCode::Space:
            press(focus);
            break;
        case engine::KeyCode::Escape:
        case engine::KeyCode::Back:
        case engine::KeyCode::Pause:
            close();
            break;
        default:
            break;
    }
}

OptionsScreen::Row OptionsScreen::nextRow(int nStep) const {
    // Round the rows, over any the screen does not offer.
    const int nRows = static_cast<int>(Row::Count);
    int nNext = static_cast<int>(focus);
    // Adding nRows keeps the remainder from going negative: with 11 rows, -1 from row 0 gives (0 -
    // 1 + 11) % 11 = 10. The loop ends because Back is offered on every screen and so stays
    // enabled.
    do
        nNext = (nNext + nStep + nRows) % nRows;
    while (!vecRows[static_cast<size_t>(nNext)]->isEnabled());
    return static_cast<Row>(nNext);
}

KeyTarget OptionsScreen::keyTarget(KeyAction action) {
    switch (action) {
        case KeyAction::Up:
        case KeyAction::Down:
            setFocus(nextRow(action == KeyAction::Up ? -1 : 1));
            return KeyTarget::highlight();
        case KeyAction::Left:
        case KeyAction::Right: {
            // A row has both step buttons or neither, so testing the minus alone is enough.
            const auto& [pMinus, pPlus] = vecSteps[static_cast<size_t>(focus)];
            if (pMinus) return KeyTarget::tapOn(action == KeyAction::Left ? pMinus : pPlus);
            // A switch or the speed: its row's own tap changes it.
            if (focus == Row::HintsAgain || focus == Row::Keys || focus == Row::Back) return {};
            // Left and Right tap the same button here, so the speed moves on through its list and
            // round to the start whichever is pressed, unlike in onKeyPressed().
            return KeyTarget::tapOn(button(focus));
        }
        case KeyAction::Confirm:
        case KeyAction::Action:
            return KeyTarget::tapOn(button(focus));
        case KeyAction::Pause:
        case KeyAction::Menu:
        case KeyAction::Options:
            // Leaving goes through Back's own button, so it takes the same way through press() to
            // close() as a touch.
            return KeyTarget::tapOn(button(Row::Back));
        default:
            return {};
    }
}
