// The frame every stage stands on, runner and boss alike: the kill counter, the pause button
// and its overlay, the overlay's seven operations and the routing code the exits write. A stage
// supplies what its pause holds still and the key of its own timer.
#pragma once

#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "game/flow/KeyControls.h"
#include "game/flow/PauseOverlay.h"

class Counter;
class KeyHighlight;

class StageScene : public engine::Layer, public KeyControls {
  public:
    // The pause overlay's buttons.
    virtual void pauseGame(engine::Node* sender);
    virtual void resumeGame(engine::Node* sender);
    virtual void goToMenuClicked(engine::Node* sender);
    virtual void restartGameClicked(engine::Node* sender);
    // The follow-ups of the overlay's pop-out.
    virtual void doResume(engine::Node* node);
    virtual void doGoToMenu(engine::Node* node);
    virtual void doRestartGame(engine::Node* node);

    // The routing code of this stage: n for the runner stage of world n, n + 5 for its boss.
    int stageCode() const { return nCode; }
    // Where the pause button stands, one button size in from the top-left corner (the top-right
    // one on the other side): known before the overlay is built, so that a stage keeps its own
    // pieces clear of it.
    static engine::Rect pauseButtonBox(bool bOtherSide);

    // The kill counter (the hit counter of a boss stage), at z-order 100.
    Counter* pCounter = nullptr;
    // The overlay's members, built by buildPauseOverlay.
    engine::Sprite* pPauseDim = nullptr;
    engine::MenuItemSprite* pPauseItem = nullptr;
    engine::MenuItemSprite* pMenuItem = nullptr;
    engine::MenuItemSprite* pPlayItem = nullptr;
    engine::MenuItemSprite* pRestartItem = nullptr;
    engine::Menu* pPauseMenu = nullptr;
    // Drives the overlay's members above.
    PauseOverlay pauseOverlay;

    // Keys: on the overlay Left and Right move the highlight among its three buttons (Resume
    // first), Confirm or Action taps the highlighted one, Pause taps Resume, Menu and Restart
    // their buttons; in play, Pause taps the pause button and the stage says the rest.
    KeyTarget keyTarget(KeyAction action) final;
    // The overlay button the highlight is on: 0 menu, 1 resume, 2 restart.
    int overlayChoice() const { return nOverlayChoice; }
    KeyHighlight* keyHighlight() const { return pKeyHighlight; }
    // The pause button at the top right and the counter at the top left.
    bool otherSide() const;

  protected:
    // `pTimerKey` names the stage's own timer, which leaving or restarting the stage stops.
    StageScene(int nStageCode, const char* pTimerKey) : nCode(nStageCode), pTimer(pTimerKey) {}

    // A scene (a plain new one unless the stage brings its own, such as one with a physics
    // world) holding one new stage of that class (none when its creation fails).
    template <typename Stage>
    static engine::Scene* sceneWith(engine::Scene* scene = engine::Scene::create()) {
        if (Stage* stage = engine::makeAutoreleased<Stage>()) scene->addChild(stage);
        return scene;
    }

    // The counter, made new (its score back to 0) and added at z-order 100.
    void buildCounter();
    // The dim picture and the four buttons in one menu at z-order 151, bound to the overlay.
    void buildPauseOverlay();
    // Whether the left-handed layout swaps the pause button and the counter on this stage (yes
    // unless the stage's own pieces hold the top-left corner).
    virtual bool frameFollowsHand() const { return true; }
    // What the pause button holds still, in the stage's order.
    virtual PauseOverlay::PauseList pauseList() = 0;
    // Where an action acts in play (Pause aside); nothing by default.
    virtual KeyTarget playKeyTarget(KeyAction /*action*/) { return {}; }
    // What the highlight is on in play (nothing by default).
    virtual engine::Node* keyChoiceInPlay() { return nullptr; }

    const char* timerKey() const { return pTimer; }

    // The touches the stage's controls took. One held when the overlay comes up does nothing
    // more until it is lifted, whatever it does after the resume; a new touch plays as ever.
    void touchTaken(int nTouchId);
    // False for a touch held across a pause.
    bool touchCounts(int nTouchId) const;
    // Lifted or cancelled: forgotten.
    void touchLifted(int nTouchId);
    // A touch held when the overlay comes up lets go of what it holds (a dragged log, say).
    virtual void dropTouch(int /*nTouchId*/) {}

  private:
    engine::MenuItemSprite* overlayButton(int nChoice) const;

    // The overlay's options button goes with the overlay.
    void takeOptionsAway();

    // Touch ids in ascending order, with room for a hand's touches kept, so that touching the
    // screen allocates nothing.
    class TouchIds {
      public:
        TouchIds() { vecIds.reserve(10); }
        void insert(int nId);
        void erase(int nId);
        bool contains(int nId) const;
        std::vector<int>::const_iterator begin() const { return vecIds.begin(); }
        std::vector<int>::const_iterator end() const { return vecIds.end(); }

      private:
        std::vector<int> vecIds;
    };

    int nCode;
    const char* pTimer;
    TouchIds setTouchesDown;
    TouchIds setTouchesHeldOver;
    int nOverlayChoice = 1;
    KeyHighlight* pKeyHighlight = nullptr;
};
