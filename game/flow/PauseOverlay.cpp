// The pause overlay's behaviour, shared by every stage: what pausing holds still, the buttons'
// pop-in and pop-out, and the resume.
#include "game/flow/PauseOverlay.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/Globals.h"
#include "game/app/Sound.h"

namespace {

// Runs a pause as a cycle of three states: pause goes from Playing to Waiting, choose from Waiting
// to Leaving, and resume back to Playing. The list given to pause is kept in held, which resume
// reads to undo the pause and then empties. choose itself thaws nothing; it pops the buttons out
// and runs the caller's follow-up at the end. bind must come before the first pause, because the
// stage and button pointers are used unchecked.
engine::AudioEngine& audio() {
    return engine::AudioEngine::instance();
}

// The stage's physics world, if its scene has one: it stands still with the stage.
void holdPhysics(engine::Layer* pStage, bool bHeld) {
    engine::Scene* scene = pStage->getScene();
    if (engine::PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr)
        world->setPaused(bHeld);
}

}  // namespace

void PauseOverlay::PauseList::freeze(engine::Node* pNode, int nThawRank) {
    // Only records the node; it is frozen when the list reaches pause. A null is dropped, so a
    // stage can list a node it may not have.
    if (pNode) vecEntries.push_back({pNode, nullptr, nThawRank});
}

void PauseOverlay::PauseList::disable(engine::MenuItem* pButton, int nThawRank) {
    if (pButton) vecEntries.push_back({nullptr, pButton, nThawRank});
}

void PauseOverlay::bind(engine::Layer* pStageLayer, const Buttons& stageButtons) {
    // Plain pointers without a counted reference: the stage and its buttons must outlive their use
    // here.
    pStage = pStageLayer;
    buttons = stageButtons;
}

// The order, menu 0, play 1, restart 2, also picks each button's entry in the two delay tables. i
// must be 0 to 2.
engine::MenuItemSprite* PauseOverlay::overlayItem(int i) const {
    engine::MenuItemSprite* items[] = {buttons.pMenuItem, buttons.pPlayItem, buttons.pRestartItem};
    return items[i];
}

void PauseOverlay::pause(PauseList list) {
    if (state != State::Playing) return;
    if (bSoundStatus) audio().pauseMusic();
    if (bSoundStatus) audio().pauseAllEffects();
    sound::play(kClickSound);
    buttons.pPauseDim->setVisible(true);
    buttons.pPauseItem->setVisible(false);
    for (const engine::RefPtr<engine::MenuItem>& pWeapon : list.vecWeapons)
        pWeapon->setEnabled(false);
    pStage->setTouchEnabled(false);
    for (const PauseList::Entry& entry : list.vecEntries) {
        if (entry.pFrozen) entry.pFrozen->freeze();
        if (entry.pDisabled) entry.pDisabled->setEnabled(false);
    }
    holdPhysics(pStage, true);
    held = std::move(list);
    state = State::Waiting;
    popIn();
    if (held.bFreezeStage) pStage->freeze();
}

// Each button overshoots and settles: 1.2, 0.9, 1.1, 0.95, then 1 times fScaleY, 0.7 s in all.
// With delays of 0.2, 0.5 and 0.8 s the last one rests after 1.5 s.
void PauseOverlay::popIn() {
    const float s = fScaleY;
    for (int i = 0; i < 3; ++i) {
        engine::MenuItemSprite* pItem = overlayItem(i);
        pItem->stopAllActions();
        pItem->runAction(engine::Sequence::create(
            engine::DelayTime::create(kPopInDelays[i]),
            engine::EaseIn::create(engine::ScaleTo::create(0.3, 1.2f * s), 3.5f),
            engine::ScaleTo::create(0.1, 0.9f * s), engine::ScaleTo::create(0.1, 1.1f * s),
            engine::ScaleTo::create(0.1, 0.95f * s), engine::ScaleTo::create(0.1, s)));
    }
}

bool PauseOverlay::choose(Choice choice, std::function<void()> followUp) {
    if (state != State::Waiting) return false;
    state = State::Leaving;
    sound::play(kClickSound);
    if (choice == Choice::Menu) {
        if (bSoundStatus) audio().stopAllEffects();
        if (bSoundStatus) audio().stopMusic();
    }
    if (choice == Choice::Resume) {
        // The pop-out ends in the middle of a frame, after the physics step and before the
        // stage's timers: the fight goes on from the next frame's start, all of it at once, so
        // the frames after the pause are the frames the fight would have had without it.
        followUp = [pKeep = engine::RefPtr<engine::Layer>(pStage), then = std::move(followUp)] {
            engine::Director::instance().runOnGameThread([pKeep, then] { then(); });
        };
    }
    popOut(std::move(followUp));
    return true;
}

void PauseOverlay::popOut(std::function<void()> followUp) {
    for (int i = 0; i < 3; ++i) {
        engine::MenuItemSprite* pItem = overlayItem(i);
        // A tap during the pop-in stops it, so no button grows back after the pop-out.
        pItem->stopAllActions();
        std::vector<engine::FiniteTimeAction*> steps = {
            engine::DelayTime::create(kPopOutDelays[i]),
            engine::EaseOut::create(engine::ScaleTo::create(0.2, 0), 3.5f)};
        // The restart button carries the follow-up whichever button was tapped, because it
        // finishes last: the pop-outs end at 0.3, 0.5 and 0.7 s.
        if (i == 2) steps.push_back(engine::CallFunc::create(std::move(followUp)));
        pItem->runAction(engine::Sequence::create(steps));
    }
}

void PauseOverlay::resume() {
    if (state == State::Playing) return;
    if (bSoundStatus) audio().resumeAllEffects();
    if (bSoundStatus) audio().resumeMusic();
    if (held.bFreezeStage) pStage->thaw();
    holdPhysics(pStage, false);
    buttons.pPauseDim->setVisible(false);
    buttons.pPauseItem->setVisible(true);
    for (const engine::RefPtr<engine::MenuItem>& pWeapon : held.vecWeapons)
        pWeapon->setEnabled(true);
    pStage->setTouchEnabled(true);
    std::stable_sort(held.vecEntries.begin(), held.vecEntries.end(),
                     [](const PauseList::Entry& a, const PauseList::Entry& b) {
                         return a.nThawRank < b.nThawRank;
                     });
    for (const PauseList::Entry& entry : held.vecEntries) {
        if (entry.pFrozen) entry.pFrozen->thaw();
        if (entry.pDisabled) entry.pDisabled->setEnabled(true);
    }
    held = PauseList();
    state = State::Playing;
}
