// The world map's test fixture.
#include "tests/game/menu/MenuFixture.h"

#include <algorithm>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneRouter.h"

namespace menu_test {

using engine::Vec2;

namespace {
// What a stage chosen on the map would open. The map's tests end at the loading scene; a real
// stage, built when the loading scene happens to finish before the test does, would need the
// atlases this fixture does not load.
engine::Scene* emptyStage() {
    return engine::Scene::create();
}
}  // namespace

void MenuFixture::SetUp() {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int code = 1; code < SceneRouter::kCodeCount; ++code)
        stages_[code] = SceneRouter::setFactory(code, &emptyStage);
    // The map draws from its own atlas alone; the rest of group 0 is the stages'.
    engine::TextureCache::instance().addImage("menu_assets.png");
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile("menu_assets.plist");
    useWindow(windowSize_);
}

void MenuFixture::TearDown() {
    GameFixture::TearDown();
    for (int code = 1; code < SceneRouter::kCodeCount; ++code)
        SceneRouter::setFactory(code, stages_[code]);
}

void MenuFixture::useWindow(engine::Size window) {
    if (!(window == windowSize_)) restartDriver(window);
    map_ = nullptr;
    setScreen(driver().director().getWinSize(), 1);
}

MenuScene* MenuFixture::openMap(int level, bool unlockAnimation, int iconNum) {
    if (level != kNoStoredLevel) store().setInteger("curLevel", level);
    bShowLevelAnim = unlockAnimation;
    nIconNum = iconNum;
    engine::Scene* scene = MenuScene::createScene();
    map_ = scene->getChildrenCount() ? dynamic_cast<MenuScene*>(scene->getChildren()[0]) : nullptr;
    // A first scene runs from the coming frame on; a replacement only after it.
    const bool runsAtOnce = driver().director().getRunningScene() == nullptr;
    runScene(scene);
    builtAt_ = driver().director().getGameTime() - (runsAtOnce ? driver().kFrame : 0);
    return map_;
}

double MenuFixture::since() const {
    return engine::Director::instance().getGameTime() - builtAt_;
}

void MenuFixture::advanceTo(double t) {
    while (since() + 1e-6 < t)
        driver().step();
}

float MenuFixture::mapScale() {
    return std::min(fScaleY, winSize.width / kDesignWidth);
}

Vec2 MenuFixture::windowPoint(Vec2 mapPoint) const {
    const float s = mapScale();
    return {mapPoint.x * s - (kMapSize.width * s - winSize.width) * 0.5f,
            mapPoint.y * s - (kMapSize.height * s - winSize.height) * 0.5f};
}

Vec2 MenuFixture::iconPlace(int world) {
    const Vec2 f = kIconAt[world - 1];
    return {f.x * kMapSize.width, f.y * kMapSize.height};
}

Vec2 MenuFixture::belowIcon(int world) {
    return iconPlace(world) - Vec2{0, 0.3f * kIconHeight};
}

void MenuFixture::tapMap(Vec2 mapPoint) {
    driver().tap(windowPoint(mapPoint));
}

int MenuFixture::effects(const std::string& path) {
    return audio().countCalls("playEffect", path);
}

bool MenuFixture::loadingSceneRuns() const {
    engine::Scene* running = engine::Director::instance().getRunningScene();
    return running && running->getChildrenCount() == 1 &&
           dynamic_cast<LoadScene*>(running->getChildren()[0]) != nullptr;
}

}  // namespace menu_test
