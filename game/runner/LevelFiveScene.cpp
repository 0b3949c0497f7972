// The sea runner stage.
#include "game/runner/LevelFiveScene.h"

#include "game/app/Sound.h"
namespace {
// Opacity marks of a sea hazard: fresh, and woken (its sound played).
constexpr uint8_t kFresh = 255;
constexpr uint8_t kWoken = 254;
// The kind of hazard that carries the hero: the blue lightning cloud.
constexpr int kBlueLightning = 1;
}  // namespace

engine::Scene* LevelFiveScene::createScene() {
    return sceneWith<LevelFiveScene>();
}

LevelFiveScene* LevelFiveScene::create() {
    return engine::makeAutoreleased<LevelFiveScene>();
}

bool LevelFiveScene::wakeHazard(engine::Sprite* pHazard) {
    if (pHazard->getOpacity() != kFresh) return false;
    sound::play(hazardRowForTag(pHazard->getTag()).pWakeSound);
    pHazard->setOpacity(kWoken);
    return true;
}

bool LevelFiveScene::carriesHero(const engine::Sprite* pHazard) const {
    return pHazard->getTag() == kBlueLightning;
}
