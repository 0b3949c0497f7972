// The shared stage frame: counter, overlay buttons and the exits every stage takes.
#include "game/flow/StageScene.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "game/actors/Counter.h"
#include "game/app/Common.h"
#include "game/app/Globals.h"
#include "game/flow/KeyHighlight.h"
#include "game/flow/SceneRouter.h"
#include "game/flow/StageExits.h"
#include "game/guide/OptionsScreen.h"
#include "game/guide/PlayerOptions.h"

using engine::Node;

namespace {
constexpr int kCounterZ = 100;
// Above the counter's 100, so the dim picture and the overlay's buttons cover it.
constexpr int kOverlayZ = 151;
constexpr int kHighlightZ = 152;
// An index into the array in overlayButton, where 1 is the play item; the two must change
// together.
constexpr int kResumeChoice = 1;
// The options button, under the overlay's three.
const engine::Vec2 kOptionsAt{0.5f, 0.4f};
constexpr float kOptionsFadeSeconds = 0.3f;
}  // namespace

// The side is read once, here, so the counter stays where it was built even if the left-handed
// option changes later.
void StageScene::buildCounter() {
    pCounter = Counter::create();
    addChild(pCounter, kCounterZ);
    if (otherSide()) pCounter->moveToOtherSide();
}

// Everything the overlay drives has to exist before bind is handed the five pointers, so the dim
// picture and the four items are made first. The sprite frames they name must already be loaded.
void StageScene::buildPauseOverlay() {
    pPauseDim = Common::newSprite_Y("black-pause", 0.5f, 0.5f, this, kOverlayZ, false, 1);
    pPauseDim->setVisible(false);
    // The handlers are virtual, and calling them through a member pointer still picks the
    // override, so a stage that overrides pauseGame gets the tap.
    auto button = [this](const char* pNormal, const char* pPushed,
                         void (StageScene::*pTap)(Node*)) {
        return engine::MenuItemSprite::create(
            engine::Sprite::createWithSpriteFrameName(pNormal),
            engine::Sprite::createWithSpriteFrameName(pPushed),
            [this, pTap](Node* sender) { (this->*pTap)(sender); });
    };
    pPauseItem = button("pause.png", "pause_push.png", &StageScene::pauseGame);
    pPauseItem->setScale(fScaleY);
    // Taken from the same box that stages use to keep their own pieces clear, so the button and
    // the space reserved for it cannot drift apart.
    const engine::Rect box = pauseButtonBox(otherSide());
    pPauseItem->setPosition(box.midX(), box.midY());
    pMenuItem = button("menu.png", "menu_pushed.png", &StageScene::goToMenuClicked);
    pPlayItem = button("play.png", "play_pushed.png", &StageScene::resumeGame);
    pRestartItem = button("restart.png", "restart_pushed.png", &StageScene::restartGameClicked);
    // In the order of overlay[] below: menu on the left, resume raised in the middle, restart on
    // the right. Left and Right step through overlayButton in that same order.
    const engine::Vec2 kOverlaySpots[] = {{0.28f, 0.5f}, {0.5f, 0.6f}, {0.72f, 0.5f}};
    engine::MenuItemSprite* overlay[] = {pMenuItem, pPlayItem, pRestartItem};
    for (int i = 0; i < 3; ++i) {
        // At scale 0 the three buttons show nothing during play; only the pause item starts at a
        // visible size.
        overlay[i]->setScale(0);
        overlay[i]->setPosition(kOverlaySpots[i].x * winSize.width,
                                kOverlaySpots[i].y * winSize.height);
    }
    pPauseMenu = engine::Menu::create(pPauseItem, pMenuItem, pPlayItem, pRestartItem);
    // With the menu at the origin, the positions given to its items are positions on the stage
    // itself.
    pPauseMenu->setPosition(0, 0);
    addChild(pPauseMenu, kOverlayZ);
    pauseOverlay.bind(this, {pPauseDim, pPauseItem, pMenuItem, pPlayItem, pRestartItem});
    // The node is looked up on each call instead of stored, so one highlight serves both the
    // overlay and whatever the stage offers in play.
    pKeyHighlight = KeyHighlight::create([this]() -> Node* {
        return pauseOverlay.isPaused() ? overlayButton(nOverlayChoice) : keyChoiceInPlay();
    });
    addChild(pKeyHighlight, kHighlightZ);
}

engine::MenuItemSprite* StageScene::overlayButton(int nChoice) const {
    engine::MenuItemSprite* buttons[] = {pMenuItem, pPlayItem, pRestartItem};
    return nChoice >= 0 && nChoice < 3 ? buttons[nChoice] : nullptr;
}

// Any key brings the highlight up, even one that then does nothing. The null test covers keys that
// arrive before buildPauseOverlay has run.
KeyTarget StageScene::keyTarget(KeyAction action) {
    if (pKeyHighlight) pKeyHighlight->show();
    if (!pauseOverlay.isPaused()) {
        if (action == KeyAction::Pause) return KeyTarget::tapOn(pPauseItem);
        return playKeyTarget(action);
    }
    switch (action) {
        case KeyAction::Left:
        case KeyAction::Right:
            // Stops at the ends instead of wrapping: from 1, Left gives 0, and another Left stays
            // at 0.
            nOverlayChoice =
                std::clamp(nOverlayChoice + (action == KeyAction::Left ? -1 : 1), 0, 2);
            return KeyTarget::highlight();
        case KeyAction::Confirm:
        case KeyAction::Action:
            return KeyTarget::tapOn(overlayButton(nOverlayChoice));
        case KeyAction::Pause:
            return KeyTarget::tapOn(pPlayItem);
        case KeyAction::Menu:
            return KeyTarget::tapOn(pMenuItem);
        case KeyAction::Restart:
            return KeyTarget::tapOn(pRestartItem);
        case KeyAction::Options:
            return OptionsScreen::openerTarget(this);
        default:
            return {};
    }
}

bool StageScene::otherSide() const {
    return PlayerOptions::current().bLeftHanded && frameFollowsHand();
}

// Makes a sprite only to read the frame's size, so the frame must be loaded by then.
engine::Rect StageScene::pauseButtonBox(bool bOtherSide) {
    const engine::Size frame =
        engine::Sprite::createWithSpriteFrameName("pause.png")->getContentSize();
    const float w = frame.width * fScaleY, h = frame.height * fScaleY;
    // Half a button is left free at the side and above. With an 80 by 80 button on a screen 1000
    // wide, x runs from 40 to 120, or from 880 to 960 on the other side.
    return {bOtherSide ? winSize.width - 1.5f * w : 0.5f * w, winSize.height - 1.5f * h, w, h};
}

void StageScene::pauseGame(Node* /*sender*/) {
    // A second call while paused would move the highlight back to Resume and hold the touches over
    // again.
    if (pauseOverlay.isPaused()) return;
    // Each pause offers Resume first.
    nOverlayChoice = kResumeChoice;
    pauseOverlay.pause(pauseList());
    // Ids stay in setTouchesDown as well, and touchLifted clears both sets. An override of
    // dropTouch must not call touchTaken or touchLifted, since changing the set would invalidate
    // this loop's iterators.
    for (int nId : setTouchesDown) {
        setTouchesHeldOver.insert(nId);
        dropTouch(nId);
    }
    // Added only if the pause took effect and no opener with this name is there yet.
    if (pauseOverlay.isPaused() && !getChildByName(OptionsScreen::kOpenerName)) {
        Node* pOpener = OptionsScreen::addOpener(
            this, {kOptionsAt.x * winSize.width, kOptionsAt.y * winSize.height}, kOverlayZ + 1);
        // It fades in as the overlay's buttons pop in.
        pOpener->setOpacity(0);
        pOpener->runAction(engine::FadeIn::create(kOptionsFadeSeconds));
    }
}

// An id can come back for a new touch, so its held-over mark is cleared first; otherwise the new
// touch would be ignored.
void StageScene::touchTaken(int nTouchId) {
    setTouchesHeldOver.erase(nTouchId);
    setTouchesDown.insert(nTouchId);
}

bool StageScene::touchCounts(int nTouchId) const {
    return !setTouchesHeldOver.contains(nTouchId);
}

void StageScene::TouchIds::insert(int nId) {
    // Finds the first id not below nId, which keeps the order and shuts out duplicates: with 1 and
    // 4 stored, 3 goes in before 4, while a second 4 changes nothing.
    auto at = std::lower_bound(vecIds.begin(), vecIds.end(), nId);
    if (at == vecIds.end() || *at != nId) vecIds.insert(at, nId);
}

// An id that is not stored is ignored, which touchLifted relies on when it erases from both sets.
void StageScene::TouchIds::erase(int nId) {
    auto at = std::lower_bound(vecIds.begin(), vecIds.end(), nId);
    if (at != vecIds.end() && *at == nId) vecIds.erase(at);
}

bool StageScene::TouchIds::contains(int nId) const {
    // Correct only while the ids are sorted, which insert ensures.
    return std::binary_search(vecIds.begin(), vecIds.end(), nId);
}

void StageScene::touchLifted(int nTouchId) {
    setTouchesDown.erase(nTouchId);
    setTouchesHeldOver.erase(nTouchId);
}

// Leaving the overlay takes two steps, here and in the two handlers below: the options button goes
// at once, and the choice is passed on with the matching do... method as its follow-up.
void StageScene::resumeGame(Node* /*sender*/) {
    takeOptionsAway();
    pauseOverlay.choose(PauseOverlay::Choice::Resume, [this] { doResume(nullptr); });
}

void StageScene::goToMenuClicked(Node* /*sender*/) {
    takeOptionsAway();
    pauseOverlay.choose(PauseOverlay::Choice::Menu, [this] { doGoToMenu(nullptr); });
}

void StageScene::restartGameClicked(Node* /*sender*/) {
    takeOptionsAway();
    pauseOverlay.choose(PauseOverlay::Choice::Restart, [this] { doRestartGame(nullptr); });
}

void StageScene::takeOptionsAway() {
    if (Node* pOpener = getChildByName(OptionsScreen::kOpenerName)) {
        // Its button may be the one being pressed: hidden now, gone between frames.
        pOpener->setVisible(false);
        // Without its name the opener is no longer found, so a repeated call does nothing and a
        // new pause can add a fresh one before this one is removed.
        pOpener->setName("");
        for (Node* pChild : pOpener->getChildren())
            if (auto* pButtons = dynamic_cast<engine::Menu*>(pChild)) pButtons->setEnabled(false);
        // The reference held by the lambda keeps the opener alive until the removal runs.
        engine::Director::instance().runOnGameThread(
            [pKeep = engine::RefPtr<Node>(pOpener)] { pKeep->removeFromParent(); });
    }
}

void StageScene::doResume(Node* /*node*/) {
    // However the overlay was left, its options button does not stay in play.
    takeOptionsAway();
    pauseOverlay.resume();
}

void StageScene::doGoToMenu(Node* /*node*/) {
    unschedule(pTimer);
    StageExits::leaveForMap(nCode);
}

void StageScene::doRestartGame(Node* /*node*/) {
    // The new stage arrives through a fade, so the old stage's timer is stopped first and does not
    // run on behind it.
    unschedule(pTimer);
    // The routing table holds each stage's createScene, so the new stage is of this class.
    StageExits::restart(nCode, SceneRouter::getFactory(nCode));
}
