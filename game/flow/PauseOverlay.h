// The pause overlay every stage carries: pausing with the stage's own list of what holds still,
// the buttons' pop-in and pop-out, and the resume that undoes the pause.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/MenuItemSprite.h"

class PauseOverlay {
  public:
    // The stage's overlay members, built by the stage.
    struct Buttons {
        engine::Sprite* pPauseDim = nullptr;
        engine::MenuItemSprite* pPauseItem = nullptr;
        engine::MenuItemSprite* pMenuItem = nullptr;
        engine::MenuItemSprite* pPlayItem = nullptr;
        engine::MenuItemSprite* pRestartItem = nullptr;
    };

    // What one stage holds still while paused. Held by counted references, so a node that
    // leaves the scene during the pause is still safe to thaw.
    struct PauseList {
        // One node frozen, or one button disabled, in the order they are listed; thawed in the
        // order of their ranks (equal ranks in listed order).
        struct Entry {
            engine::RefPtr<engine::Node> pFrozen;
            engine::RefPtr<engine::MenuItem> pDisabled;
            int nThawRank = 0;
        };
        // Disabled before touch goes off and enabled again with the pause button (the weapon
        // buttons of some boss stages).
        std::vector<engine::RefPtr<engine::MenuItem>> vecWeapons;
        std::vector<Entry> vecEntries;
        // A stage that freezes itself last stops its own timers and actions (the frame loop, the
        // boss timer, a hit reaction under way); the overlay's buttons are children and go on
        // animating.
        bool bFreezeStage = false;

        void freeze(engine::Node* pNode, int nThawRank);
        void disable(engine::MenuItem* pButton, int nThawRank);
    };

    // Which overlay button was tapped: each has its own sounds and follow-up.
    enum class Choice { Resume, Menu, Restart };

    // The pop-in's delays, and the pop-out's, the last of which ends in the follow-up.
    static constexpr float kPopInDelays[3] = {0.2f, 0.5f, 0.8f};
    static constexpr float kPopOutDelays[3] = {0.1f, 0.3f, 0.5f};
    static constexpr float kFollowUpDelay = 0.7f;
    static constexpr const char* kClickSound = "snd/click.mp3";

    void bind(engine::Layer* pStage, const Buttons& buttons);

    // The pause button: sound paused, dim shown, touch off, the list held, the stage's physics
    // world (if any) stopped, the buttons popped in. Only from play.
    void pause(PauseList list);
    // An overlay button: its sounds and the pop-out, then the follow-up. Only the first tap
    // of a pause counts; the others until the overlay is shown again are ignored, so each
    // follow-up runs at most once per pause. The resume's follow-up runs at the start of the
    // frame after the pop-out. Returns whether this tap was taken.
    bool choose(Choice choice, std::function<void()> followUp);
    // The resume's follow-up: sound back, the list thawed, the physics going, touch on, the
    // pause button back.
    void resume();

    // From the pause button until the resume has run.
    bool isPaused() const { return state != State::Playing; }
    // The overlay is up and no button has been taken yet.
    bool isWaitingForChoice() const { return state == State::Waiting; }

  private:
    enum class State { Playing, Waiting, Leaving };

    engine::MenuItemSprite* overlayItem(int i) const;
    void popIn();
    void popOut(std::function<void()> followUp);

    engine::Layer* pStage = nullptr;
    Buttons buttons;
    PauseList held;
    State state = State::Playing;
};
