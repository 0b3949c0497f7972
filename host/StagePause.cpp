// Finding the stage in play and tapping its pause button.
#include "host/StagePause.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/flow/StageScene.h"
#include "game/runner/RunnerScene.h"

namespace host {

namespace {
// Any stage, runner or boss: they share the pause button and overlay.
StageScene* runningStage() {
    engine::Director& director = engine::Director::instance();
    engine::Scene* scene = director.getRunningScene();
    if (!scene || director.isInTransition()) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* stage = dynamic_cast<StageScene*>(child)) return stage;
    return nullptr;
}

bool inPlay(const StageScene* stage) {
    if (!stage) return false;
    // A won runner stage walks its hero off with the button still up; a won boss disables it.
    const auto* runner = dynamic_cast<const RunnerScene*>(stage);
    if (runner && runner->bStageCleared) return false;
    return !stage->pauseOverlay.isPaused() && stage->pPauseItem && stage->pPauseItem->isVisible() &&
           stage->pPauseItem->isEnabled();
}
}  // namespace

bool StagePause::isStageOnScreen() {
    return runningStage() != nullptr;
}

bool StagePause::isStagePlaying() {
    return inPlay(runningStage());
}

bool StagePause::pressPauseButton() {
    StageScene* stage = runningStage();
    if (!inPlay(stage)) return false;
    const engine::Size size = stage->pPauseItem->getContentSize();
    const engine::Vec2 centre =
        stage->pPauseItem->convertToWorldSpace({0.5f * size.width, 0.5f * size.height});
    engine::EventDispatcher& input = engine::Director::instance().getEventDispatcher();
    input.dispatchTouches(engine::EventDispatcher::Phase::Began, {{kTouchId, centre}});
    input.dispatchTouches(engine::EventDispatcher::Phase::Ended, {{kTouchId, centre}});
    return stage->pauseOverlay.isPaused();
}

}  // namespace host
