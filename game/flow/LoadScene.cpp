// The loading scene: release, requests, the 0.1 s poll and the switch through the routing table.
#include "game/flow/LoadScene.h"

#include <algorithm>
#include <array>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/AssetGroups.h"
#include "game/flow/RoutingCode.h"
#include "game/flow/SceneRouter.h"
#include "game/guide/LoadingBar.h"
#include "game/host/WrapperClass.h"

namespace {
// Being a function's static, the observer is built on first use, so a setter may be called at any
// time; it starts empty, which means nobody is watching.
LoadScene::CacheObserver& observer() {
    static LoadScene::CacheObserver o;
    return o;
}

LoadScene::GroupFetcher& fetcher() {
    static LoadScene::GroupFetcher f;
    return f;
}

// Does nothing while no observer is set. Callers report just before they make the cache call,
// which gives the observer the true order.
void observe(LoadScene::CacheCall call, const std::string& file) {
    if (observer()) observer()(call, file);
}

// The boss of world n is introduced by video n + 3.
constexpr int kBossVideoOffset = 3;
}  // namespace

void LoadScene::setCacheObserver(CacheObserver o) {
    observer() = std::move(o);
}

void LoadScene::setGroupFetcher(GroupFetcher f) {
    fetcher() = std::move(f);
}

engine::Scene* LoadScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (LoadScene* layer = LoadScene::create()) scene->addChild(layer);
    return scene;
}

LoadScene* LoadScene::create() {
    return engine::makeAutoreleased<LoadScene>();
}

// Loading starts during creation, so nPrevStage and nNextStage must be written before
// createScene() or create() is called.
bool LoadScene::init() {
    if (!engine::LayerColor::initWithColor({255, 255, 255, 255})) return false;
    // The count must be zero before startLoadItem(), because the requests made inside it add to
    // it.
    nPendingLoads = 0;
    startLoadItem();
    return true;
}

void LoadScene::startLoadItem() {
    using Member = void (LoadScene::*)();
    // Indexed by the routing code itself. Entry 0 is null because the map's group has no release,
    // and the range check below keeps that entry from being called.
    static constexpr std::array<Member, 11> kRelease = {nullptr,
                                                        &LoadScene::release1,
                                                        &LoadScene::release2,
                                                        &LoadScene::release3,
                                                        &LoadScene::release4,
                                                        &LoadScene::release5,
                                                        &LoadScene::release6,
                                                        &LoadScene::release7,
                                                        &LoadScene::release8,
                                                        &LoadScene::release9,
                                                        &LoadScene::release10};
    // Releasing comes before any request, so a picture that both stages use, and the map does not,
    // is dropped here and requested again.
    if (nPrevStage >= 1 && nPrevStage <= 10) (this->*kRelease[static_cast<size_t>(nPrevStage)])();
    // Corrected before the code goes to the fetcher or indexes kPreload, which has entries for
    // 0..10 only. The global itself is changed, so the final scene switch sees the map's code too.
    if (nNextStage < 0 || nNextStage > 10) {
        engine::log("Routing code %d has no scene; loading the world map", nNextStage);
        nNextStage = 0;
    }
    // Without a fetcher, or with the files ready, the requests go out at once. A fetch that has
    // already failed also takes the waiting path, and waitForGroup() deals with it at its first
    // poll.
    if (fetcher() && fetcher()(nNextStage).state != GroupFetch::State::Ready) {
        pFetchBar = LoadingBar::addTo(this);
        schedule([this](float dt) { waitForGroup(dt); }, kFetchPollKey, kPollInterval);
        return;
    }
    preloadNext();
}

// Needs nNextStage within 0..10; startLoadItem() has made sure of that on both ways here.
void LoadScene::preloadNext() {
    using Member = void (LoadScene::*)();
    static constexpr std::array<Member, 11> kPreload = {
        &LoadScene::preload0, &LoadScene::preload1, &LoadScene::preload2, &LoadScene::preload3,
        &LoadScene::preload4, &LoadScene::preload5, &LoadScene::preload6, &LoadScene::preload7,
        &LoadScene::preload8, &LoadScene::preload9, &LoadScene::preload10};
    (this->*kPreload[static_cast<size_t>(nNextStage)])();
}

void LoadScene::waitForGroup(float /*dt*/) {
    // If the fetcher has been taken away in the meantime, the default GroupFetch reads as Ready
    // and loading goes on.
    const GroupFetch fetch = fetcher() ? fetcher()(nNextStage) : GroupFetch{};
    if (fetch.state == GroupFetch::State::Fetching) {
        LoadingBar::setFraction(pFetchBar, fetch.fFraction);
        return;
    }
    // The poll stops before preloadNext(), since another pass would request the whole group a
    // second time.
    unschedule(kFetchPollKey);
    if (pFetchBar) pFetchBar->removeFromParent();
    pFetchBar = nullptr;
    if (fetch.state == GroupFetch::State::Failed) {
        // The stage cannot open without its files: the player goes back to the map, where
        // the next try fetches them again. Nothing of the progress depends on it.
        engine::log("Content: %s; the world map opens instead of routing code %d",
                    fetch.problem.c_str(), nNextStage);
        // The map's group is requested directly, with no further question to the fetcher.
        nNextStage = 0;
    }
    preloadNext();
}

// This and the nine below differ only in the group number; startLoadItem() picks one through its
// table.
void LoadScene::release1() {
    releaseGroup(1);
}
void LoadScene::release2() {
    releaseGroup(2);
}
void LoadScene::release3() {
    releaseGroup(3);
}
void LoadScene::release4() {
    releaseGroup(4);
}
void LoadScene::release5() {
    releaseGroup(5);
}
void LoadScene::release6() {
    releaseGroup(6);
}
void LoadScene::release7() {
    releaseGroup(7);
}
void LoadScene::release8() {
    releaseGroup(8);
}
void LoadScene::release9() {
    releaseGroup(9);
}
void LoadScene::release10() {
    releaseGroup(10);
}

// The eleven preloads include the map's group 0, which can be requested although it is never
// released.
void LoadScene::preload0() {
    preloadGroup(0);
}
void LoadScene::preload1() {
    preloadGroup(1);
}
void LoadScene::preload2() {
    preloadGroup(2);
}
void LoadScene::preload3() {
    preloadGroup(3);
}
void LoadScene::preload4() {
    preloadGroup(4);
}
void LoadScene::preload5() {
    preloadGroup(5);
}
void LoadScene::preload6() {
    preloadGroup(6);
}
void LoadScene::preload7() {
    preloadGroup(7);
}
void LoadScene::preload8() {
    preloadGroup(8);
}
void LoadScene::preload9() {
    preloadGroup(9);
}
void LoadScene::preload10() {
    preloadGroup(10);
}

// Takes out the group's frame lists first, then the atlas pictures those frames are cut from, then
// the loose pictures.
void LoadScene::releaseGroup(int code) {
    const auto& stems = AssetGroups::stems(code);
    for (const std::string& stem : stems) {
        const std::string list = AssetGroups::frameList(stem);
        observe(CacheCall::RemoveFrames, list);
        engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(list);
    }
    auto release = [](const std::string& picture) {
        observe(CacheCall::RemoveTexture, picture);
        engine::TextureCache::instance().removeTextureForKey(picture);
    };
    for (const std::string& stem : stems)
        release(AssetGroups::picture(stem));
    // The map's pictures stay: group 0 is never released.
    const auto& mapPictures = AssetGroups::loosePictures(0);
    // A loose picture that the map's group lists as well is skipped, so leaving a stage does not
    // take it from the map.
    for (const std::string& picture : AssetGroups::loosePictures(code))
        if (std::find(mapPictures.begin(), mapPictures.end(), picture) == mapPictures.end())
            release(picture);
}

void LoadScene::requestPicture(const std::string& picture) {
    observe(CacheCall::RequestTexture, picture);
    // The completion keeps the layer alive: it may come after the scene has gone.
    engine::RefPtr<LoadScene> self(this);
    engine::TextureCache::instance().addImageAsync(
        picture, [self](engine::Texture* texture) { self->loadingTextureFinished(texture); });
    // Should a completion run inside the call above, the count would dip by one and come back
    // here; no poll sees that, as preloadGroup() schedules it only after the last request.
    ++nPendingLoads;
}

// Sends out all requests of the group and then starts the poll, which does the rest. For a group
// with no pictures the count stays 0 and the first poll opens the scene.
void LoadScene::preloadGroup(int code) {
    for (const std::string& stem : AssetGroups::stems(code))
        requestPicture(AssetGroups::picture(stem));
    for (const std::string& picture : AssetGroups::loosePictures(code))
        requestPicture(picture);
    engine::logDebug("Before schedule num is %d", nPendingLoads);
    schedule([this](float dt) { checkIsDataLoaded(dt); }, kPollKey, kPollInterval);
    // The upper bound is code 10, the boss of world 5. Code 6 is world 1 and plays video 4; code
    // 10 plays video 8. The requests are already out when the video is asked for.
    if (routing::isBossCode(code) && code <= routing::bossCode(routing::kWorldCount))
        WrapperClass::getShared()->playVideoForAndroid(routing::worldOf(code) + kBossVideoOffset);
}

// The texture is not looked at: each completion lowers the count by one, whatever it brings.
void LoadScene::loadingTextureFinished(engine::Texture* /*texture*/) {
    // Logged before the count drops, so the last picture to arrive reports 1 remaining.
    engine::logDebug("Finished loading item, remaining %d", nPendingLoads);
    --nPendingLoads;
}

void LoadScene::checkIsDataLoaded(float /*dt*/) {
    engine::logDebug("Checking if everything is loaded, num is now %d", nPendingLoads);
    // The scene opens from this poll and not from the last completion, so the switch can come up
    // to one interval after the last picture.
    if (nPendingLoads != 0) return;
    // Stopped before the switch, so that no later poll registers the lists and replaces the scene
    // again.
    unschedule(kPollKey);
    // The frame lists are added only now, when the requests for their atlas pictures have
    // completed, and before createScene() builds a scene that may look frames up.
    for (const std::string& stem : AssetGroups::stems(nNextStage)) {
        const std::string list = AssetGroups::frameList(stem);
        observe(CacheCall::AddFrames, list);
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(list);
    }
    engine::Director::instance().replaceScene(SceneRouter::createScene(nNextStage));
}
