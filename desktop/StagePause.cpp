// Finding the stage in play and tapping its pause button.
#include "desktop/StagePause.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/runner/RunnerScene.h"

namespace desktop {

namespace {
// Looks up the running stage afresh on each call and pauses it with a synthetic tap sent through
// the engine's event dispatcher. The three public methods share this lookup, which gives null
// while no scene runs or a transition is under way; inPlay accepts that null, so they need no
// check of their own.
RunnerScene* runningStage() {
    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = director.getRunningScene();
    if (!scene || director.isInTransition()) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* stage = dynamic_cast<RunnerScene*>(child)) return stage;
    return nullptr;
}

bool inPlay(const RunnerScene* stage) {
    return stage && !stage->bStageCleared && !stage->pauseOverlay.isPaused() && stage->pPauseItem &&
           stage->pPauseItem->isVisible() && stage->pPauseItem->isEnabled();
}
}  // namespace

bool StagePause::isStageOnScreen() {
    return runningStage() != nullptr;
}

bool StagePause::isStagePlaying() {
    return inPlay(runningStage());
}

bool StagePause::pressPauseButton() {
    RunnerScene* stage = runningStage();
    if (!inPlay(stage)) return false;
    const engine::Size size = stage->pPauseItem->getContentSize();
    // The point is given in the item's own space: an 80 by 60 item is tapped at (40, 30).
    const engine::Vec2 centre =
        stage->pPauseItem->convertToWorldSpace({0.5f * size.width, 0.5f * size.height});
    engine::EventDispatcher& input = engine::Director::instance().getEventDispatcher();
    input.dispatchTouches(engine::EventDispatcher::Phase::Began, {{kTouchId, centre}});
    input.dispatchTouches(engine::EventDispatcher::Phase::Ended, {{kTouchId, centre}});
    // Read back from the overlay, so a tap the button did not take gives false.
    return stage->pauseOverlay.isPaused();
}

}  // namespace desktop
