// The options screen: opened from the map and from the pause overlay, it takes every touch
// while open, its rows change and save the options by touch and by keys, and it closes back to
// where it was opened.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/KeyControls.h"
#include "game/guide/Decoration.h"
#include "game/guide/Hints.h"
#include "game/guide/KeyRemap.h"
#include "game/guide/KeysScreen.h"
#include "game/guide/OptionsScreen.h"
#include "game/guide/PlayerOptions.h"
#include "tests/game/flow/PauseFixture.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

using Row = OptionsScreen::Row;
using engine::KeyCode;

// The "Options" button of a map or a paused stage, or nullptr.
engine::MenuItem* opener(const engine::Node* parent) {
    // The button sits two levels down: the named node holds a menu, and the menu holds the button
    // as its first child. Each level may be empty, and a missing node, menu or button ends in
    // nullptr, so callers can use the result to ask whether the button is offered.
    const engine::Node* pOpener = parent->getChildByName(OptionsScreen::kOpenerName);
    if (!pOpener || pOpener->getChildren().empty()) return nullptr;
    const engine::Node* pMenu = pOpener->getChildren().front();
    return pMenu->getChildren().empty()
               ? nullptr
               : dynamic_cast<engine::MenuItem*>(pMenu->getChildren().front());
}

// Opens the options from the map, by its button or by key, and drives them through real taps and
// key presses.
class MapOptionsTest : public menu_test::MenuFixture {
  protected:
    OptionsScreen* openScreen() {
        openMap(2, false, 1);
        engine::MenuItem* pButton = opener(map());
        EXPECT_NE(pButton, nullptr);
        // A fatal assertion cannot be used in a function that returns a value, so a missing button
        // is reported above and nullptr returned. The tests stop on it with their own ASSERT_NE.
        if (!pButton) return nullptr;
        tapOn(pButton);
        return OptionsScreen::current();
    }
    void tapOn(const engine::Node* pNode) {
        // A node's position is given in its parent's space, so the parent converts it to the point
        // on the screen that a finger would touch.
        driver().tap(pNode->getParent()->convertToWorldSpace(pNode->getPosition()));
        driver().step();
    }
    void press(KeyCode key) {
        // Down and up fall in the same frame: one short press, followed by the frame that acts on
        // it.
        driver().key(key, true);
        driver().key(key, false);
        driver().step();
    }
};

TEST_F(MapOptionsTest, TheMapsButtonOpensTheScreenWhichTakesEveryTouchUntilBack) {
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getParent(), map());
    // This tap on the forest icon is repeated with the same two frames once the screen is closed,
    // and then it does start loading. That shows the first tap failed because of the screen and
    // not because of a wrong place or too short a wait.
    tapMap(iconPlace(1));
    driver().steps(2);
    EXPECT_FALSE(loadingSceneRuns()) << "the forest icon behind the screen took no touch";

    tapOn(screen->button(Row::Back));
    EXPECT_EQ(OptionsScreen::current(), nullptr);
    driver().step();
    EXPECT_NE(map()->getChildByName(OptionsScreen::kOpenerName), nullptr);
    tapMap(iconPlace(1));
    driver().steps(2);
    EXPECT_TRUE(loadingSceneRuns()) << "the map plays again";
}

TEST_F(MapOptionsTest, TheOKeyOpensTheScreenAsItsButtonDoes) {
    openMap(2, false, 1);
    // Another key comes first, to show that the map does not open the options on just anything.
    press(KeyCode::Left);
    EXPECT_EQ(OptionsScreen::current(), nullptr) << "another key";
    press(OptionsScreen::kOpenKey);
    ASSERT_NE(OptionsScreen::current(), nullptr);
    EXPECT_EQ(OptionsScreen::current()->getParent(), map());
    press(KeyCode::Escape);
    EXPECT_EQ(OptionsScreen::current(), nullptr);
}

TEST_F(MapOptionsTest, EachRowChangesItsOptionSavesItAndSaysSo) {
    // A tap on a volume row goes round, from full to 0. The flags switch over, so each case
    // expects the value opposite to the one the row starts with.
    const struct {
        Row row;
        const char* pKey;  // the store key it writes
        int nStored;       // what a tap there stores (a flag: 0 or 1)
        bool bFlag;
        const char* pSays;
    } cases[] = {
        {Row::Music, "option.musicVolume", 0, false, "Music  0 %"},  // round from the top
        {Row::Effects, "option.effectsVolume", 0, false, "Effects  0 %"},
        {Row::Hints, "option.hints", 0, true, "Hints  Off"},
        {Row::Speed, "option.gameSpeed", 85, false, "Game speed  85 %"},
        {Row::NoHurt, "option.noHurt", 1, true, "No hurt  On"},
        {Row::CalmScreen, "option.calmScreen", 1, true, "Less shake & flash  On"},
        {Row::LeftHanded, "option.leftHanded", 1, true, "Left-handed  On"},
    };
    // One screen serves all the cases, so the changes add up and the speed and no-hurt values can
    // still be read together after the loop.
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pKey);
        tapOn(screen->button(c.row));
        // The fallbacks are chosen to be wrong: a flag expected off falls back to true, one
        // expected on to false, and a number to -1. A row that saved nothing therefore fails.
        if (c.bFlag)
            EXPECT_EQ(store().getBool(c.pKey, c.nStored == 0), c.nStored == 1);
        else
            EXPECT_EQ(store().getInteger(c.pKey, -1), c.nStored);
        EXPECT_EQ(screen->button(c.row)->getText(), c.pSays);
    }
    EXPECT_EQ(PlayerOptions::current().nGameSpeed, 85);
    EXPECT_TRUE(PlayerOptions::current().bNoHurt);
}

TEST_F(MapOptionsTest, TheVolumeButtonsStepByTenAndStopAtTheEnds) {
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // step() stops at the ends, unlike a tap on the row, which goes round. One step up from 100
    // stays at 100.
    screen->step(Row::Music, 1);
    EXPECT_EQ(PlayerOptions::current().nMusicVolume, 100);
    // Twelve steps of ten from 100 would reach -20, so the last two have to be held at 0. The step
    // up after them gives 10, which shows that no hidden negative count was kept.
    for (int i = 0; i < 12; ++i)
        screen->step(Row::Music, -1);
    EXPECT_EQ(PlayerOptions::current().nMusicVolume, 0);
    screen->step(Row::Music, 1);
    EXPECT_EQ(PlayerOptions::current().nMusicVolume, 10);
}

TEST_F(MapOptionsTest, KeysChooseARowChangeItAndCloseTheScreen) {
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    // The first row has the focus without any key pressed, so Left below acts on the music at
    // once.
    EXPECT_EQ(screen->focused(), Row::Music);
    EXPECT_TRUE(screen->button(Row::Music)->isFocused());
    press(KeyCode::Left);
    EXPECT_EQ(PlayerOptions::current().nMusicVolume, 90);

    // Music to Effects to Hints. The names row is hidden on this host, and a hidden row is passed
    // over.
    press(KeyCode::Down);
    press(KeyCode::Down);
    EXPECT_EQ(screen->focused(), Row::Hints) << "past the names, which this host cannot draw";
    press(KeyCode::Enter);
    EXPECT_FALSE(PlayerOptions::current().bHints);

    // Hints to Effects to Music, and the third press goes round to Back.
    press(KeyCode::Up);
    press(KeyCode::Up);
    press(KeyCode::Up);
    EXPECT_EQ(screen->focused(), Row::Back) << "round from the top to the bottom";
    press(KeyCode::Escape);
    EXPECT_EQ(OptionsScreen::current(), nullptr);
}

TEST_F(MapOptionsTest, WhileOpenTheScreenIsWhereTheHostsKeyActionsAct) {
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(KeyControls::onScreen(), screen) << "over the map's own keys";
    // Moving the highlight needs no tap: the call itself has already moved the focus when it
    // returns, as the next check shows.
    EXPECT_EQ(screen->keyTarget(KeyAction::Down).kind, KeyTarget::Kind::Highlight);
    EXPECT_EQ(screen->focused(), Row::Effects);
    // For a change of value the screen only answers with a point to tap. The volume ends at 90 and
    // not 80, so the call itself takes no step and the tap alone does.
    const KeyTarget minus = screen->keyTarget(KeyAction::Left);
    ASSERT_EQ(minus.kind, KeyTarget::Kind::Tap);
    driver().tap(minus.point);
    driver().step();
    EXPECT_EQ(PlayerOptions::current().nEffectsVolume, 90) << "the tap the host makes of it";
    // Pause on this screen means going back, and it too is carried out by a tap on the returned
    // point.
    const KeyTarget back = screen->keyTarget(KeyAction::Pause);
    ASSERT_EQ(back.kind, KeyTarget::Kind::Tap);
    driver().tap(back.point);
    driver().step();
    EXPECT_EQ(OptionsScreen::current(), nullptr);
    EXPECT_NE(KeyControls::onScreen(), screen) << "the map's keys again";
}

TEST_F(MapOptionsTest, ShowEveryHintAgainForgetsTheHintsDone) {
    // Two hints are marked as done, so clearing only the first one would not pass.
    store().setBool("hint.jump", true);
    store().setBool("hint.seaTilt", true);
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    tapOn(screen->button(Row::HintsAgain));
    EXPECT_FALSE(Hints::isDone(Hints::Hint::Jump));
    EXPECT_FALSE(Hints::isDone(Hints::Hint::SeaTilt));
    EXPECT_EQ(screen->button(Row::HintsAgain)->getText(), "Hints will show again");
}

TEST_F(MapOptionsTest, TheNamesRowIsOfferedWhereTheHostCanDrawThem) {
    // Set before the screen opens, because the row is expected to be visible at once. The flag is
    // not part of the screen and would outlast the test, so it is put back at the end.
    PlayerOptions::setNamesOverlayAvailable(true);
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->button(Row::Names)->isVisible());
    tapOn(screen->button(Row::Names));
    EXPECT_TRUE(PlayerOptions::current().bShowNames);
    PlayerOptions::setNamesOverlayAvailable(false);
}

// A host's key bindings: two actions, and the press it is asked for.
class FakeKeys : public KeyRemap::Host {
  public:
    // Hands out a copy of the list, so the page sees a change the test makes there only when it
    // asks again.
    std::vector<KeyRemap::Binding> bindings() const override { return list; }
    void listen(KeyAction action, std::function<void(const std::string&)> then) override {
        // Notes the request and keeps the callback without calling it. The test plays the key
        // press later by calling done itself.
        asked.push_back(action);
        done = std::move(then);
    }
    void stopListening() override {
        done = nullptr;
        // Counted so that a test can tell a wait that was broken off from one that was answered.
        ++stops;
    }
    // Each entry is an action, its name, its keys and its pad button. The second has neither key
    // nor button, which the page has to write out as "no key" and "pad none".
    std::vector<KeyRemap::Binding> list = {{KeyAction::Left, "left", "Left, A", "dpleft"},
                                           {KeyAction::Combo, "combo", "", ""}};
    std::vector<KeyAction> asked;
    std::function<void(const std::string&)> done;
    int stops = 0;
};

TEST_F(MapOptionsTest, TheKeysRowShowsTheHostsBindingsAndAsksItForANewKey) {
    {
        // The first screen is opened before any host is installed, then closed with Escape, so the
        // one opened after install() is a new one.
        OptionsScreen* screen = openScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(screen->button(Row::Keys)->isVisible()) << "no host to change keys";
        press(KeyCode::Escape);
    }
    FakeKeys keys;
    KeyRemap::install(&keys);
    OptionsScreen* screen = openScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->button(Row::Keys)->isVisible());
    tapOn(screen->button(Row::Keys));
    // The page is found through the same call the host uses to look for the screen its keys act
    // on, so this also shows that it lies above the options.
    auto* page = dynamic_cast<KeysScreen*>(KeyControls::onScreen());
    ASSERT_NE(page, nullptr) << "the bindings take the keys";
    ASSERT_EQ(page->rowCount(), 3u) << "two actions and Back";
    EXPECT_EQ(page->button(0)->getText(), "left   Left, A   pad dpleft");
    EXPECT_EQ(page->button(1)->getText(), "combo   no key   pad none");

    // Down to the combo; Confirm taps it and the host is asked.
    EXPECT_EQ(page->keyTarget(KeyAction::Down).kind, KeyTarget::Kind::Highlight);
    // Down has moved the highlight from the first row to the combo, so the point returned here
    // lies on that row.
    const KeyTarget pick = page->keyTarget(KeyAction::Confirm);
    ASSERT_EQ(pick.kind, KeyTarget::Kind::Tap);
    driver().tap(pick.point);
    driver().step();
    ASSERT_EQ(keys.asked, std::vector<KeyAction>{KeyAction::Combo});
    EXPECT_TRUE(page->isListening());
    // The list is changed before done is called, in the order a real host would follow: the page
    // reads the bindings again when the answer comes, and would otherwise show the old "no key".
    keys.list[1].keys = "K";
    keys.done("K is now combo (moved from action)");
    EXPECT_FALSE(page->isListening());
    EXPECT_EQ(page->status(), "K is now combo (moved from action)");
    EXPECT_EQ(page->button(1)->getText(), "combo   K   pad none") << "read again from the host";

    // Asked again and closed before the press: the host stops waiting.
    tapOn(page->button(0));
    // The request for the combo and now one for the first row. This second one is left without an
    // answer.
    ASSERT_EQ(keys.asked.size(), 2u);
    const KeyTarget back = page->keyTarget(KeyAction::Pause);
    ASSERT_EQ(back.kind, KeyTarget::Kind::Tap);
    driver().tap(back.point);
    driver().step();
    // Only the request still open when the page closed was stopped. The answered one ended by
    // itself, so the count is 1 and not 2.
    EXPECT_EQ(keys.stops, 1);
    EXPECT_EQ(KeyControls::onScreen(), screen) << "the options take the keys back";
    // The options lay under the page, so their buttons have to work again before Back can be
    // tapped.
    EXPECT_TRUE(screen->button(Row::Music)->isEnabled());
    tapOn(screen->button(Row::Back));
    EXPECT_EQ(OptionsScreen::current(), nullptr);
}

// Opens the options from a paused runner stage, where the button may show only for as long as the
// pause lasts.
class PauseOptionsTest : public pause_test::PauseFixture {};

TEST_F(PauseOptionsTest, ThePauseOverlayOffersTheScreenAndTakesTheButtonAwayOnResume) {
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(opener(stage), nullptr) << "only while paused";
    pauseAndSettle(stage);
    engine::MenuItem* pButton = opener(stage);
    ASSERT_NE(pButton, nullptr);

    tapOn(pButton);
    driver().step();
    OptionsScreen* screen = OptionsScreen::current();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getParent(), stage);
    tapOn(stage->pPlayItem);
    // The same number of frames lets the resume go through further down, so here it is long enough
    // to show that the tap never reached the play button.
    driver().steps(pause_test::kFollowUpFrames);
    EXPECT_TRUE(stage->pauseOverlay.isPaused()) << "the screen took the touch";

    tapOn(screen->button(Row::Back));
    driver().step();
    tapOn(stage->pPlayItem);
    driver().steps(pause_test::kFollowUpFrames);
    EXPECT_FALSE(stage->pauseOverlay.isPaused());
    // The resume has to take the button away as well as end the pause.
    EXPECT_EQ(opener(stage), nullptr);
}

TEST_F(PauseOptionsTest, TheOKeyOpensTheScreenOnlyWhileTheStageIsPaused) {
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    auto press = [this](KeyCode key) {
        driver().key(key, true);
        driver().key(key, false);
        driver().step();
    };
    // First in play, where the key must do nothing, then again once the pause has settled.
    press(OptionsScreen::kOpenKey);
    EXPECT_EQ(OptionsScreen::current(), nullptr) << "in play";
    pauseAndSettle(stage);
    press(OptionsScreen::kOpenKey);
    ASSERT_NE(OptionsScreen::current(), nullptr);
    EXPECT_EQ(OptionsScreen::current()->getParent(), stage);
}

// The host's Options action (a pad's shoulder) taps the opener where one shows, and goes back.
TEST_F(PauseOptionsTest, TheOptionsActionOpensTheScreenWhereItsButtonShowsAndGoesBack) {
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    // The action is offered only where its button shows; in play there is no point to tap.
    EXPECT_EQ(stage->keyTarget(KeyAction::Options).kind, KeyTarget::Kind::None) << "in play";
    pauseAndSettle(stage);
    const KeyTarget open = stage->keyTarget(KeyAction::Options);
    ASSERT_EQ(open.kind, KeyTarget::Kind::Tap);
    driver().tap(open.point);
    driver().step();
    OptionsScreen* screen = OptionsScreen::current();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getParent(), stage);
    // The same action that opened the screen closes it, so one pad button works as a switch.
    const KeyTarget back = screen->keyTarget(KeyAction::Options);
    ASSERT_EQ(back.kind, KeyTarget::Kind::Tap);
    driver().tap(back.point);
    driver().step();
    EXPECT_EQ(OptionsScreen::current(), nullptr);
    // Closing the options must not resume the stage: the player returns to the pause they came
    // from.
    EXPECT_TRUE(stage->pauseOverlay.isPaused()) << "back on the overlay";
}

TEST_F(PauseOptionsTest, TheButtonNeverStaysInPlayHoweverThePauseEnds) {
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    pauseAndSettle(stage);
    ASSERT_NE(opener(stage), nullptr);
    // Straight to the resume's follow-up, as a host's key might.
    stage->doResume(nullptr);
    driver().step();
    EXPECT_EQ(opener(stage), nullptr);
    // opener() would also give nullptr for a node with an empty menu, so this checks that the node
    // itself is gone.
    EXPECT_EQ(stage->getChildByName(OptionsScreen::kOpenerName), nullptr);
}

}  // namespace
