// First-time hints: in the forest run the jump, the punch, the combo and Grum come one after
// the other, each gone as soon as the player does it and never shown again; every boss shows its
// control at the start; nothing shows where the host does not allow hints or the player turned
// them off; the words follow the input the player used last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/OffscreenRenderer.h"
#include "engine/text/Label.h"
#include "game/actors/Grum.h"
#include "game/bosses/LevelFiveMonsterScene.h"
#include "game/bosses/LevelFourMonsterScene.h"
#include "game/bosses/LevelOneMonsterScene.h"
#include "game/bosses/LevelThreeMonsterScene.h"
#include "game/bosses/LevelTwoMonsterScene.h"
#include "game/guide/Decoration.h"
#include "game/guide/Hints.h"
#include "game/guide/PlayerOptions.h"
#include "tests/game/bosses/BossFixture.h"
#include "tests/game/flow/PauseFixture.h"

namespace {

using Hint = Hints::Hint;
using Input = Hints::Input;
using Control = Hints::Control;

// Plays runner stages with gestures placed as fractions of the window, so they do not depend on
// its size.
class RunnerHintsTest : public pause_test::PauseFixture {
  protected:
    void swipeUp() {
        // Moves up the middle by a fifth of the window's height, from 0.3 to 0.5. The frame after
        // it lets the stage act on the swipe before a test looks at the hints.
        driver().swipe({0.5f * winSize.width, 0.3f * winSize.height},
                       {0.5f * winSize.width, 0.5f * winSize.height});
        driver().step();
    }
    void tapGround() {
        driver().tap({0.5f * winSize.width, 0.4f * winSize.height});
        driver().step();
    }
    // The hint on the stage now, or Count for none.
    static Hint shown(const RunnerScene* stage) {
        // Asks in the order the forest teaches them and returns the first one showing.
        for (Hint h : {Hint::Jump, Hint::Punch, Hint::Combo, Hint::Grum})
            if (Hints::showing(stage, h)) return h;
        return Hint::Count;
    }
};

TEST_F(RunnerHintsTest, TheForestTeachesJumpPunchComboAndGrumEachGoneWhenDone) {
    // Allowed before the stage is played, since the first hint is expected as soon as the stage is
    // there.
    Hints::setAllowed(true);
    RunnerScene* stage = playStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(shown(stage), Hint::Jump);

    swipeUp();
    EXPECT_TRUE(Hints::isDone(Hint::Jump));
    // isDone() answers for the running game. This reads the store itself, which is what a later
    // run would start from.
    EXPECT_TRUE(store().getBool("hint.jump")) << "kept in the save";
    EXPECT_EQ(shown(stage), Hint::Punch);

    // A second later, so the tap is a single punch and not the swipe's combo.
    driver().advance(1.1);
    tapGround();
    // One punch ends the punch hint and brings up the combo hint, but does not count as a combo.
    EXPECT_EQ(shown(stage), Hint::Combo);
    EXPECT_FALSE(Hints::isDone(Hint::Combo));

    // No wait this time: the second tap follows the first closely enough to make the combo, unlike
    // the 1.1 s left after the swipe.
    tapGround();
    EXPECT_TRUE(Hints::isDone(Hint::Combo));
    // The next hint asks for a tap on Grum's button, so the test first makes sure he has a charge
    // to use.
    ASSERT_NE(stage->pGrum->nLevel, Grum::kNone) << "Grum starts charged";
    EXPECT_EQ(shown(stage), Hint::Grum);

    tapOn(stage->pGrum->pButton);
    driver().step();
    // Grum is the last of the four, so nothing takes his hint's place.
    EXPECT_EQ(shown(stage), Hint::Count);
    EXPECT_TRUE(Hints::isDone(Hint::Grum));
}

TEST_F(RunnerHintsTest, AHintDoneStaysDoneOnTheNextStageUntilTheHintsAreReset) {
    Hints::setAllowed(true);
    // Written straight to the store before the stage is played, as if the jump had been learned
    // earlier. The stage then starts with the punch.
    store().setBool("hint.jump", true);
    RunnerScene* stage = playStage(2);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(shown(stage), Hint::Punch);

    Hints::resetDone();
    // The fallback is true, so a missing key would read as done. Getting false shows that the
    // reset writes the flag and does not merely remove it.
    EXPECT_FALSE(store().getBool("hint.jump", true));
    // The stage is played afresh, and with the flag cleared the teaching begins again from the
    // jump.
    stage = playStage(2);
    EXPECT_EQ(shown(stage), Hint::Jump);
}

TEST_F(RunnerHintsTest, NothingShowsOrIsWrittenWhereHintsAreNotAllowedOrTurnedOff) {
    // Either switch alone is enough to hide the hints, so each case turns off just one of them.
    const struct {
        const char* what;
        bool bAllowed;
        bool bOption;
    } cases[] = {{"a test or the bot", false, true}, {"turned off by the player", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hints::setAllowed(c.bAllowed);
        // Starts from default options and changes only the hints, so no other setting plays a part
        // in the result.
        PlayerOptions options;
        options.bHints = c.bOption;
        PlayerOptions::apply(options);
        RunnerScene* stage = playStage(1);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(shown(stage), Hint::Count);
        swipeUp();
        EXPECT_EQ(shown(stage), Hint::Count);
        // The two switches differ here. With the option off but hints allowed, the swipe is still
        // recorded as done although no hint was shown; where hints are not allowed, nothing is
        // recorded.
        EXPECT_EQ(store().getBool("hint.jump"), c.bAllowed)
            << "done is kept only where hints are allowed";
        // Clears what the case may have written, so that the next one starts with the jump not
        // done.
        store().setBool("hint.jump", false);
    }
}

TEST(HintTexts, TheWordsAreInTheTermsOfTheInputLastUsed) {
    // The control names are shared by the whole program and this test has no fixture to restore
    // them, so they are reset both before and after.
    Hints::resetHost();
    Hints::setControlName(Input::Keys, Control::Jump, "Up");
    Hints::setControlName(Input::Keys, Control::TiltLeft, "Left");
    Hints::setControlName(Input::Keys, Control::TiltRight, "Right");
    // The pad gets a name for the jump alone. Its tilt hint therefore has to fall back to the
    // touch words, while the keys, with both tilt names set, get their own sentence.
    Hints::setControlName(Input::Pad, Control::Jump, "A");
    const struct {
        Hint hint;
        Input input;
        const char* pText;
    } cases[] = {
        {Hint::Jump, Input::Touch, "Swipe up to jump"},
        {Hint::Jump, Input::Keys, "Press Up to jump"},
        {Hint::Jump, Input::Pad, "Press A to jump"},
        {Hint::SeaTilt, Input::Keys, "Hold Left or Right to steer"},
        // A control with no key named for it keeps the touch words.
        {Hint::Punch, Input::Keys, "Tap to punch"},
        {Hint::SeaTilt, Input::Pad, "Tilt to steer the boat"},
        {Hint::CloudFire, Input::Keys, "Tap GO to shoot a web"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hints::text(c.hint, c.input), c.pText);
    Hints::resetHost();
}

// Opens bosses with hints allowed. The switch is set after the base SetUp and before a test opens
// its boss, so the boss's first hint can show from the start.
class BossHintsTest : public boss_test::BossFixture {
  protected:
    void SetUp() override {
        BossFixture::SetUp();
        Hints::setAllowed(true);
    }
    // A finger put down at p, moved by dy and lifted.
    void drag(engine::Vec2 p, float dy) {
        // The same finger id runs through all three events, with a frame after each, so the game
        // sees a press, a move and a release and not one jump.
        driver().touchBegin(7, p);
        driver().step();
        driver().touchMove(7, {p.x, p.y + dy});
        driver().step();
        driver().touchEnd(7, {p.x, p.y + dy});
        driver().step();
    }
};

TEST_F(BossHintsTest, TheForestAndIceBossesTeachTheirFingerUntilItIsUsed) {
    auto* forest = openBoss<LevelOneMonsterScene>(1);
    ASSERT_NE(Hints::showing(forest, Hint::ForestBoss), nullptr);
    // For the forest boss a plain tap on open ground is the control being taught, so it ends the
    // hint. The same tap on the ice boss below must not.
    driver().tap(openGround());
    driver().step();
    EXPECT_EQ(Hints::showing(forest, Hint::ForestBoss), nullptr);

    auto* ice = openBoss<LevelTwoMonsterScene>(2);
    ASSERT_NE(Hints::showing(ice, Hint::IceBoss), nullptr);
    driver().tap(openGround());
    driver().step();
    EXPECT_NE(Hints::showing(ice, Hint::IceBoss), nullptr) << "a tap does not move the hero";
    // The drag starts on the shield itself and goes 40 up, which is the movement the ice hint
    // waits for.
    drag(ice->shield()->getPosition(), 40);
    EXPECT_EQ(Hints::showing(ice, Hint::IceBoss), nullptr);
}

TEST_F(BossHintsTest, TheCloudTeachesTheAimThenTheFireButton) {
    auto* cloud = openBoss<LevelThreeMonsterScene>(3);
    cloud->bMonsterIntervalSet = true;
    cloud->nMonsterInterval = 100000;
    ASSERT_NE(Hints::showing(cloud, Hint::CloudAim), nullptr);
    EXPECT_EQ(Hints::showing(cloud, Hint::CloudFire), nullptr) << "one thing at a time";
    // A drag of 60 down from near the top edge turns the bow. That one movement ends the aim hint
    // and brings up the fire hint.
    drag({0.5f * winSize.width, winSize.height - 20}, -60);
    EXPECT_EQ(Hints::showing(cloud, Hint::CloudAim), nullptr);
    ASSERT_NE(Hints::showing(cloud, Hint::CloudFire), nullptr);
    tapOn(cloud->pFireItem);
    EXPECT_EQ(Hints::showing(cloud, Hint::CloudFire), nullptr);
    EXPECT_TRUE(Hints::isDone(Hint::CloudFire));
}

TEST_F(BossHintsTest, TheDarkSunTeachesItsButtonsAndTheSeaItsTiltThenTheAnchor) {
    auto* darkSun = openBoss<LevelFourMonsterScene>(4);
    ASSERT_NE(Hints::showing(darkSun, Hint::DarkSunBoss), nullptr);
    // The left button alone is enough to end the hint; the other throw buttons need not be tried.
    tapOn(darkSun->pThrowItemLeft);
    EXPECT_EQ(Hints::showing(darkSun, Hint::DarkSunBoss), nullptr);

    auto* sea = openBoss<LevelFiveMonsterScene>(5);
    ASSERT_NE(Hints::showing(sea, Hint::SeaTilt), nullptr);
    EXPECT_EQ(Hints::showing(sea, Hint::SeaAnchor), nullptr);
    // A tilt takes effect over frames, so three are run before the hint is checked. The anchor
    // hint follows only once the tilt has been used.
    driver().tilt(0.5, 0);
    driver().steps(3);
    EXPECT_EQ(Hints::showing(sea, Hint::SeaTilt), nullptr);
    ASSERT_NE(Hints::showing(sea, Hint::SeaAnchor), nullptr);
    driver().tap(openGround());
    driver().step();
    EXPECT_EQ(Hints::showing(sea, Hint::SeaAnchor), nullptr);
}

// Every label's text under a node, depth first.
void textsUnder(const engine::Node* pNode, std::vector<std::string>& texts) {
    // The cast gives null for a node that is no label, which is then only searched for children.
    // Labels are searched too, and a parent's text comes before its children's.
    if (const auto* pLabel = dynamic_cast<const engine::Label*>(pNode))
        texts.push_back(pLabel->getString());
    for (const engine::Node* pChild : pNode->getChildren())
        textsUnder(pChild, texts);
}

TEST_F(BossHintsTest, InKeyTermsTheHintShowsTheKeysOnTheirCapsAndNoHand) {
    auto screen = engine::OffscreenRenderer::create({1363, 768});
    // The pixel check below needs a drawn picture, so without a renderer the test is skipped and
    // not failed.
    if (!screen) GTEST_SKIP() << "no software renderer here";
    driver().view()->setRenderer(screen.get());
    // The input and both key names are set before the boss opens, so its hint is built in key
    // terms from the start.
    Hints::setInput(Input::Keys);
    Hints::setControlName(Input::Keys, Control::TiltLeft, "Left");
    Hints::setControlName(Input::Keys, Control::TiltRight, "Right");
    auto* sea = openBoss<LevelFiveMonsterScene>(5);
    const Decoration* pHint = Hints::showing(sea, Hint::SeaTilt);
    ASSERT_NE(pHint, nullptr);
    std::vector<std::string> texts;
    textsUnder(pHint, texts);
    // Both single words must be there besides the sentence: they are the labels on the two caps.
    for (const char* pText : {"Left", "Right", "Hold Left or Right to steer"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), pText), texts.end()) << pText;
    // U+261D is the pointing finger, the sign of the touch hints.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "\u261d"), texts.end()) << "no hand";

    driver().advance(0.5);
    ASSERT_TRUE(screen->saveScreenshot(screenshotFile("hint_keys.png")));
    // The left cap's dark plate around its word, where the caps stand left of the point.
    const engine::Vec2 cap = pHint->getPosition() + engine::Vec2(-70 * fScaleY, 0);
    int nPlate = 0;
    // Searches 101 by 61 points, 6161 in all. More than 1000 must match, so a few stray dark
    // pixels of the scene are not enough, while the word may cover part of the plate.
    for (int dy = -30; dy <= 30; ++dy)
        for (int dx = -50; dx <= 50; ++dx) {
            const engine::Color4B c =
                screen->pixelAt(static_cast<int>(cap.x) + dx, static_cast<int>(cap.y) + dy);
            // Adds up how far red, green and blue are from the plate's colour. (55, 45, 80) is off
            // by 7 + 5 + 8 = 20 and counts; (60, 50, 85) is off by 35 and does not.
            if (std::abs(c.r - 48) + std::abs(c.g - 40) + std::abs(c.b - 72) < 30) ++nPlate;
        }
    EXPECT_GT(nPlate, 1000) << "the cap is drawn at " << cap.x << "," << cap.y;
}

TEST_F(BossHintsTest, AHintTakesNoTouchFromTheButtonUnderIt) {
    auto* darkSun = openBoss<LevelFourMonsterScene>(4);
    const Decoration* pHint = Hints::showing(darkSun, Hint::DarkSunBoss);
    ASSERT_NE(pHint, nullptr);
    // Without this overlap the tap below would miss the button whatever the hint did, and the test
    // would say nothing about touches.
    ASSERT_TRUE(darkSun->pThrowItemMiddle->getBoundingBox().containsPoint(pHint->getPosition()))
        << "the hand is over the button";
    // Compared as a difference, so stones already there do not matter: exactly one more has to
    // come from the tap.
    const size_t nStones = darkSun->vecRocks.size();
    driver().tap(pHint->getPosition());
    driver().step();
    EXPECT_EQ(darkSun->vecRocks.size(), nStones + 1) << "a tap on the hand throws";
}

}  // namespace
