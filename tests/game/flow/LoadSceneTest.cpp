// The loading scene: release and request orders of every group, the pending count, the poll,
// the boss videos and the switch through the routing table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/flow/SceneRouter.h"
#include "game/guide/LoadingBar.h"
#include "tests/game/support/GameFixture.h"

namespace {

using Call = LoadScene::CacheCall;

// Records the loading scene's cache calls in order and compares them with lists built from the two
// tables below. A test sets nPrevStage and nNextStage, runs the scene, which releases the first
// group and requests the second, then lets the pictures arrive and steps time until the poll
// switches. Stub factories name their scenes after their routing code, so the running scene's name
// tells where the switch led. Groups cached beforehand complete their requests at once, which lets
// a test separate waiting for pictures from waiting for the poll, a video or a file fetch.
struct CacheEvent {
    Call call;
    std::string file;
    bool operator==(const CacheEvent&) const = default;
};

// Lets gtest print a failed comparison readably. The names are indexed by the enumerator's value,
// so they must stay in the order of CacheCall's enumerators.
std::ostream& operator<<(std::ostream& os, const CacheEvent& e) {
    static const char* names[] = {"RemoveFrames", "RemoveTexture", "RequestTexture", "AddFrames"};
    return os << names[static_cast<int>(e.call)] << " " << e.file;
}

// Every group's atlases, written out here so the game's own table is checked against them.
const std::vector<std::vector<std::string>> kGroups = {
    {"menu_assets", "Tovan_anim", "Grum_anim", "Grum_anim1", "game_assets"},
    {"level_one_assets", "Monster_anim"},
    {"level_two_assets", "level_two_monster", "level_two_monster1"},
    {"level_three_assets", "level_three_monster", "level_three_monster1"},
    {"level_four_assets", "level_four_monster", "level_four_monster1"},
    {"level_five_assets", "level_five_assets1", "level_five_assets2", "Monster_anim"},
    {"level_one_monster", "level_one_monster1"},
    {"level_two_dragon", "level_two_dragon1"},
    {"level_three_dragon", "level_three_assets"},
    {"level_four_dragon"},
    {"level_five_monster1", "level_five_monster2", "level_five_monster3", "level_five_monster4"},
};

// Every group's loose pictures, requested after its atlases; written out here too, so the
// game's table is checked against them.
const std::vector<std::vector<std::string>> kLoose = {
    {"sky.png", "house_tower_written.png", "black-pause.png", "sound on.png", "sound off.png"},
    {"sky.png", "night.png", "trees_back.png", "slide ground.png", "ground.png", "fog2.png",
     "leaf.png"},
    {"sky2.png", "night.png", "ice_back_layer.png", "slide ground2.png", "ground.png", "fog2.png",
     "ice-sprite.png"},
    {"sky2.png", "yellow.png", "ground.png", "fog2.png", "clouds-sprite.png"},
    {"sky_dark_sun.png", "backlayer.png", "slide ground3.png", "ground_layer.png",
     "sand_ground_layer.png", "dark-sun-sprite.png"},
    {"sky.png", "night.png", "wave1.png", "wave3.png", "wave2.png", "black sea terrain.png",
     "ground.png", "fire.png"},
    {"background_forest.png", "ground1.png"},
    {"background-icedragon.png", "ground1.png"},
    {"sky2.png"},
    {"back-stage.png", "ground_layer.png", "slide ground3.png"},
    {"sky.png", "ground1.png", "black sea terrain.png", "static-wave.png", "wave-dragon1.png",
     "wave-dragon2.png"},
};

// A stage may share loose pictures with the map, and those survive its release. Group 1 shares
// just sky.png, so six of its seven loose pictures are removed.
bool isMapPicture(const std::string& picture) {
    return std::find(kLoose[0].begin(), kLoose[0].end(), picture) != kLoose[0].end();
}

std::vector<CacheEvent> eventsFor(Call call, const std::vector<std::string>& stems,
                                  const char* extension) {
    std::vector<CacheEvent> events;
    for (const std::string& s : stems)
        events.push_back({call, s + extension});
    return events;
}

// The requests of group `code`: its atlases' pictures in the table's order, then its loose
// pictures.
std::vector<CacheEvent> requestsFor(int code) {
    std::vector<CacheEvent> events = eventsFor(Call::RequestTexture, kGroups[code], ".png");
    for (const std::string& picture : kLoose[code])
        events.push_back({Call::RequestTexture, picture});
    return events;
}

// The release of group `code`: its frame lists, its atlases, then its loose pictures but the
// map's.
std::vector<CacheEvent> releasesFor(int code) {
    // All frame lists go before the first picture. For group 1 that gives two .plist removals, two
    // .png removals and then six loose pictures, ten events in all.
    std::vector<CacheEvent> events = eventsFor(Call::RemoveFrames, kGroups[code], ".plist");
    for (const CacheEvent& e : eventsFor(Call::RemoveTexture, kGroups[code], ".png"))
        events.push_back(e);
    for (const std::string& picture : kLoose[code])
        if (!isMapPicture(picture)) events.push_back({Call::RemoveTexture, picture});
    return events;
}

// Scenes the test routes to, named after their code.
template <int Code>
engine::Scene* routedScene() {
    // A factory is called without arguments, so the code comes in as a template argument and each
    // code gets a function of its own.
    engine::Scene* s = engine::Scene::create();
    s->setName("routed " + std::to_string(Code));
    return s;
}

// Gives the loading layer a count chosen by the test.
class CountedLoadScene : public LoadScene {
  public:
    // Writes the count directly, so that a poll can be tested against values such as -1 that a
    // finished load does not leave behind.
    void setPendingLoads(int32_t n) { nPendingLoads = n; }
};

class LoadSceneTest : public game_testing::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        LoadScene::setCacheObserver([this](Call c, const std::string& f) {
            events_.push_back({c, f});
        });
        // setFactory hands back the factory it replaces, and pushing in code order makes the index
        // in saved_ the routing code. Codes 2 to 5 get no stub afterwards, so they stay without a
        // scene during these tests.
        for (int code = 0; code < SceneRouter::kCodeCount; ++code)
            saved_.push_back(SceneRouter::setFactory(code, nullptr));
        SceneRouter::setFactory(0, &routedScene<0>);
        SceneRouter::setFactory(1, &routedScene<1>);
        // Every boss code has its scene here, so the routing table's own way for a boss code
        // without one (another loading scene, to the map) stays out of these tests.
        SceneRouter::setFactory(6, &routedScene<6>);
        SceneRouter::setFactory(7, &routedScene<7>);
        SceneRouter::setFactory(8, &routedScene<8>);
        SceneRouter::setFactory(9, &routedScene<9>);
        SceneRouter::setFactory(10, &routedScene<10>);
    }
    void TearDown() override {
        // Observer, fetcher and factories are set through static calls and outlive the fixture.
        // The two callbacks capture it, so they are cleared, and the factories are put back for
        // the tests that follow.
        LoadScene::setCacheObserver(nullptr);
        LoadScene::setGroupFetcher(nullptr);
        for (int code = 0; code < SceneRouter::kCodeCount; ++code)
            SceneRouter::setFactory(code, saved_[static_cast<size_t>(code)]);
        GameFixture::TearDown();
    }

    std::string runningName() {
        engine::Scene* s = driver().director().getRunningScene();
        return s ? s->getName() : "";
    }
    // Finds the loading layer as the first child of the running scene. The stub scenes have no
    // children, so null also means that the switch has happened; the empty check must come before
    // front().
    LoadScene* runningLoadScene() {
        engine::Scene* s = driver().director().getRunningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<LoadScene*>(s->getChildren().front());
    }
    // Runs a loading scene with the codes, lets every picture arrive and the poll switch.
    void loadThrough(int prev, int next) {
        nPrevStage = prev;
        nNextStage = next;
        runScene(LoadScene::createScene());
        ASSERT_TRUE(waitForPendingLoads());
        // The poll comes every 0.1 s, so 0.2 s is sure to contain one after the last picture has
        // arrived.
        driver().advance(0.2);
    }
    std::vector<CacheEvent> eventsOf(Call call) const {
        std::vector<CacheEvent> out;
        for (const CacheEvent& e : events_)
            if (e.call == call) out.push_back(e);
        return out;
    }

    std::vector<CacheEvent> events_;
    std::vector<SceneRouter::Factory> saved_;
};

TEST_F(LoadSceneTest, IsAWhiteFullScreenLayerAlone) {
    loadGroup(1);
    nPrevStage = 100;
    nNextStage = 1;
    // This scene is never handed to the director, so the test holds the reference that keeps it
    // alive.
    engine::RefPtr<engine::Scene> scene = LoadScene::createScene();
    ASSERT_EQ(scene->getChildren().size(), 1u);
    auto* layer = dynamic_cast<LoadScene*>(scene->getChildren().front());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor().r, 255);
    EXPECT_EQ(layer->getColor().g, 255);
    EXPECT_EQ(layer->getColor().b, 255);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(layer->getContentSize().width, 1363);
    EXPECT_EQ(layer->getContentSize().height, 768);
    EXPECT_TRUE(layer->isScheduled(LoadScene::kPollKey));
}

TEST_F(LoadSceneTest, StartUpReleasesNothingAndOpensTheWorldMapOnceGroupZeroHasArrived) {
    // 100 stands for no group to release, which is why both removal lists must be empty below.
    nPrevStage = 100;
    nNextStage = 0;
    runScene(LoadScene::createScene());
    EXPECT_TRUE(eventsOf(Call::RemoveFrames).empty());
    EXPECT_TRUE(eventsOf(Call::RemoveTexture).empty());
    EXPECT_EQ(eventsOf(Call::RequestTexture), requestsFor(0));
    ASSERT_TRUE(waitForPendingLoads());
    driver().advance(0.2);
    EXPECT_EQ(runningName(), "routed 0");
    EXPECT_EQ(eventsOf(Call::AddFrames), eventsFor(Call::AddFrames, kGroups[0], ".plist"));
    EXPECT_NE(engine::SpriteFrameCache::instance().findSpriteFrame("pawn.png"), nullptr);
    // The map's loose pictures came from the workers too: the map finds them decoded.
    for (const std::string& picture : kLoose[0])
        EXPECT_NE(engine::TextureCache::instance().getTextureForKey(picture), nullptr) << picture;
    EXPECT_TRUE(host().videoRequests().empty());
}

class LoadSceneReleaseTest : public LoadSceneTest, public ::testing::WithParamInterface<int> {};

// Frames of every list first, then the pictures, both in the table's order; then group 0.
TEST_P(LoadSceneReleaseTest, ReleasesTheGroupFramesThenPicturesInTableOrder) {
    const int code = GetParam();
    loadGroup(0);
    // Group 0 is loaded first to give a baseline. The count has to rise with the stage's group and
    // fall back to exactly this number, which shows that the release took neither too few frames
    // nor any of the map's.
    const size_t framesOfGroupZero = engine::SpriteFrameCache::instance().frameCount();
    loadGroup(code);
    const size_t framesWithGroup = engine::SpriteFrameCache::instance().frameCount();
    nPrevStage = code;
    nNextStage = 0;
    runScene(LoadScene::createScene());

    // The whole list is compared, so a request made before the last removal fails too. No
    // AddFrames is expected yet: frame lists are registered when the poll switches.
    std::vector<CacheEvent> expected = releasesFor(code);
    for (const CacheEvent& e : requestsFor(0))
        expected.push_back(e);
    EXPECT_EQ(events_, expected);
    for (const std::string& stem : kGroups[code])
        EXPECT_EQ(engine::TextureCache::instance().getTextureForKey(stem + ".png"), nullptr)
            << stem;
    // The stage's own loose pictures go with it; the map's stay.
    for (const std::string& picture : kLoose[code])
        EXPECT_EQ(engine::TextureCache::instance().getTextureForKey(picture) != nullptr,
                  isMapPicture(picture))
            << picture;
    EXPECT_GT(framesWithGroup, framesOfGroupZero);
    EXPECT_EQ(engine::SpriteFrameCache::instance().frameCount(), framesOfGroupZero);
    // Group 0 was in the cache: every completion came at once, and the first poll switches.
    driver().steps(4);  // with runScene's frame, 5 frames: before the first poll
    EXPECT_NE(runningName(), "routed 0");
    driver().step();
    EXPECT_EQ(runningName(), "routed 0");
}

INSTANTIATE_TEST_SUITE_P(EveryGroup, LoadSceneReleaseTest, ::testing::Range(1, 11),
                         [](const auto& testCase) {
                             return "Group" + std::to_string(testCase.param);
                         });

class LoadScenePreloadTest : public LoadSceneTest, public ::testing::WithParamInterface<int> {};

// Pictures requested and frame lists registered in the table's order; boss groups ask for their
// video after the last request.
TEST_P(LoadScenePreloadTest, RequestsPicturesAndRegistersFrameListsInTableOrder) {
    const int code = GetParam();
    const bool boss = code >= 6;
    size_t requestsAtVideo = 0;
    // The usual playVideo handler is left out so that the test's own can note how many requests
    // had been made when the video was asked for. A video requested too early gives a number below
    // the group's total.
    installHostWithout({"playVideo"});
    std::vector<int> videos;
    host().add(host::kActivityClass, "playVideo", "(I)V",
               [&](const std::vector<host::HostArg>& args) {
                   requestsAtVideo = eventsOf(Call::RequestTexture).size();
                   videos.push_back(std::get<int>(args.at(0)));
               });
    nPrevStage = 100;
    nNextStage = code;
    runScene(LoadScene::createScene());
    EXPECT_EQ(events_, requestsFor(code));
    ASSERT_TRUE(waitForPendingLoads());
    if (boss) {
        // Boss codes map to videos by subtracting 2: group 6 plays video 4 and group 10 plays
        // video 8.
        ASSERT_EQ(videos, std::vector<int>{code - 2});
        EXPECT_EQ(requestsAtVideo, kGroups[code].size() + kLoose[code].size());
        // The paused director is what holds the poll back: the half second below spans several
        // poll intervals, yet no frame list may be registered until the video ends.
        EXPECT_TRUE(driver().director().isPaused());
        driver().advance(0.5);
        EXPECT_TRUE(eventsOf(Call::AddFrames).empty()) << "the poll ran during the video";
        endVideo();
    } else {
        EXPECT_TRUE(videos.empty());
    }
    driver().advance(0.2);
    EXPECT_EQ(eventsOf(Call::AddFrames), eventsFor(Call::AddFrames, kGroups[code], ".plist"));
    // Checks only that the loading layer is gone, not which scene followed, since codes 2 to 5
    // have no stub here and open the map's instead.
    EXPECT_EQ(runningLoadScene(), nullptr) << "still loading";
}

INSTANTIATE_TEST_SUITE_P(EveryGroup, LoadScenePreloadTest, ::testing::Range(0, 11),
                         [](const auto& testCase) {
                             return "Group" + std::to_string(testCase.param);
                         });

// With the pictures cached, a completion runs inside its own request, before that request is
// counted. The count therefore goes 0, -1, 0 for each picture and ends even. The log line shows
// the value before the decrement, so group 1 must log "remaining 0" nine times, for two atlases
// and seven loose pictures.
TEST_F(LoadSceneTest, AGroupAlreadyCachedDipsTheCountToMinusOneAndEvensItOut) {
    loadGroup(1);
    nPrevStage = 100;
    nNextStage = 1;
    runScene(LoadScene::createScene());
    LoadScene* layer = runningLoadScene();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPendingLoads(), 0);
    // Each completion saw 0 before its change: it came before its request's increment.
    const auto lines = engine::Log::captured();
    int finishedAtZero = 0;
    for (const std::string& l : lines)
        if (l.find("Finished loading item, remaining 0") != std::string::npos) ++finishedAtZero;
    EXPECT_EQ(finishedAtZero, static_cast<int>(kGroups[1].size() + kLoose[1].size()));
    EXPECT_TRUE(engine::Log::contains("Before schedule num is 0"));
}

// Group 9 has one atlas and three loose pictures, none cached here, so the count really reaches 4
// before the poll is scheduled. The completions then log 4, 3, 2 and 1, each value taken before
// its decrement, and leave 0. The switch still needs the video to end, because the director is
// paused until then.
TEST_F(LoadSceneTest, GroupNineCountsItsFourRequestsAndSwitchesAfterTheirCompletion) {
    nPrevStage = 100;
    nNextStage = 9;
    runScene(LoadScene::createScene());
    EXPECT_TRUE(engine::Log::contains("Before schedule num is 4"));
    LoadScene* layer = runningLoadScene();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(host().videoRequests(), std::vector<int>{7});
    ASSERT_TRUE(waitForPendingLoads());
    EXPECT_EQ(layer->getPendingLoads(), 0);
    for (int remaining = 4; remaining >= 1; --remaining)
        EXPECT_TRUE(
            engine::Log::contains("Finished loading item, remaining " + std::to_string(remaining)));
    endVideo();
    driver().advance(0.2);
    EXPECT_EQ(runningName(), "routed 9");
}

struct PollCase {
    int32_t count;
    bool switches;
};

class LoadScenePollTest : public LoadSceneTest, public ::testing::WithParamInterface<PollCase> {};

// The switch needs a count equal to zero, not merely at or below it: with -1 the scene stays just
// as it does with 1 or 2. The poll falls on the sixth frame, one from runScene, four from steps
// and the last from step.
TEST_P(LoadScenePollTest, SwitchesOnlyAtExactlyZero) {
    // With group 1 cached, no picture is still on its way that could change the count after the
    // test has set it.
    loadGroup(1);
    nPrevStage = 100;
    nNextStage = 1;
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::makeAutoreleased<CountedLoadScene>();
    scene->addChild(layer);
    layer->setPendingLoads(GetParam().count);
    runScene(scene);  // one frame
    driver().steps(4);
    EXPECT_EQ(driver().director().getRunningScene(), scene) << "switched before the first poll";
    driver().step();  // 0.1 s: the first poll
    EXPECT_EQ(runningName() == "routed 1", GetParam().switches);
    EXPECT_TRUE(engine::Log::contains("Checking if everything is loaded, num is now " +
                                      std::to_string(GetParam().count)));
    // A poll that finds another count must stay scheduled and go on checking, so a further second
    // passes without a switch and without the poll being dropped.
    if (!GetParam().switches) {
        driver().advance(1.0);
        EXPECT_EQ(driver().director().getRunningScene(), scene);
        EXPECT_TRUE(layer->isScheduled(LoadScene::kPollKey));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, LoadScenePollTest,
                         ::testing::Values(PollCase{0, true}, PollCase{-1, false},
                                           PollCase{1, false}, PollCase{2, false}),
                         [](const auto& testCase) {
                             int32_t c = testCase.param.count;
                             // Test names may not contain a minus sign, so the sign is spelled
                             // out: -1 becomes "Minus1" and 2 becomes "Count2".
                             return (c < 0 ? "Minus" : "Count") + std::to_string(c < 0 ? -c : c);
                         });

// Groups 3 and 8 share level_three_assets and sky2.png. The release does not look ahead to the
// next group: both are removed with the rest of group 3 and then requested anew, so they must be
// back in the cache at the end. None of group 3's loose pictures belongs to the map, so all five
// go.
TEST_F(LoadSceneTest, ClearingTheCloudRunnerReleasesItsAssetsAndTheCloudBossRequestsThemAgain) {
    loadGroup(3);
    nPrevStage = 3;
    nNextStage = 8;
    runScene(LoadScene::createScene());
    std::vector<CacheEvent> expected = {
        {Call::RemoveFrames, "level_three_assets.plist"},
        {Call::RemoveFrames, "level_three_monster.plist"},
        {Call::RemoveFrames, "level_three_monster1.plist"},
        {Call::RemoveTexture, "level_three_assets.png"},
        {Call::RemoveTexture, "level_three_monster.png"},
        {Call::RemoveTexture, "level_three_monster1.png"},
        {Call::RemoveTexture, "sky2.png"},
        {Call::RemoveTexture, "yellow.png"},
        {Call::RemoveTexture, "ground.png"},
        {Call::RemoveTexture, "fog2.png"},
        {Call::RemoveTexture, "clouds-sprite.png"},
        {Call::RequestTexture, "level_three_dragon.png"},
        {Call::RequestTexture, "level_three_assets.png"},
        {Call::RequestTexture, "sky2.png"},
    };
    EXPECT_EQ(events_, expected);
    EXPECT_EQ(host().videoRequests(), std::vector<int>{6});
    ASSERT_TRUE(waitForPendingLoads());
    endVideo();
    driver().advance(0.2);
    EXPECT_NE(engine::TextureCache::instance().getTextureForKey("level_three_assets.png"), nullptr);
    EXPECT_NE(engine::TextureCache::instance().getTextureForKey("sky2.png"), nullptr);
}

// Group 9 is cached and its count settled, so only the video can hold the switch back. Two seconds
// would hold about twenty polls, yet not one is logged while the director is paused. Once the
// video ends, a single interval of 0.1 s is enough.
TEST_F(LoadSceneTest, ABossStageOpensOnlyAfterTheVideoHasEnded) {
    loadGroup(9);
    nPrevStage = 100;
    nNextStage = 9;
    runScene(LoadScene::createScene());
    ASSERT_TRUE(waitForPendingLoads());
    driver().advance(2.0);
    EXPECT_NE(runningName(), "routed 9");
    EXPECT_FALSE(engine::Log::contains("Checking if everything is loaded"));
    endVideo();
    EXPECT_FALSE(driver().director().isPaused());
    driver().advance(0.1);
    EXPECT_EQ(runningName(), "routed 9");
}

// Group 3's own pictures are still loaded first; the missing factory matters only at the switch,
// where the router falls back to code 0.
TEST_F(LoadSceneTest, ACodeWithoutItsSceneYetLeadsBackToTheWorldMap) {
    loadThrough(100, 3);
    EXPECT_EQ(runningName(), "routed 0");
    EXPECT_TRUE(engine::Log::contains("No scene for routing code 3 yet; opening the world map"));
}

TEST_F(LoadSceneTest, ReturningToTheMapReleasesTheStageGroupAndSwitchesAtTheFirstPoll) {
    loadGroup(0);
    loadGroup(1);
    nPrevStage = 1;
    nNextStage = 0;
    runScene(LoadScene::createScene());
    EXPECT_EQ(runningLoadScene()->getPendingLoads(), 0);
    driver().steps(4);  // with runScene's frame, 5 frames: before the first poll
    EXPECT_NE(runningName(), "routed 0");
    driver().step();
    EXPECT_EQ(runningName(), "routed 0");
    EXPECT_EQ(engine::TextureCache::instance().getTextureForKey("Monster_anim.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::instance().findSpriteFrame("pawn.png"), nullptr);
}

// A host that fetches each screen's files as the player enters it: the loading scene releases the
// old group at once, requests nothing while the files are on their way (a bar shows how far they
// are), then goes on as it does with the files on disk; a failed fetch opens the world map.
class LoadSceneFetchTest : public LoadSceneTest {
  protected:
    void SetUp() override {
        LoadSceneTest::SetUp();
        const engine::Director& director = engine::Director::instance();
        setScreen(director.getWinSize(),
                  director.getWinSizeInPixels().width / director.getWinSize().width);
        // The fetcher returns a copy of fetch_ each time it is asked, so a test moves the fetch
        // along by changing that member and advancing the clock. The base TearDown clears it
        // again.
        LoadScene::setGroupFetcher([this](int code) {
            asked_.push_back(code);
            return fetch_;
        });
    }
    // Null when the loading layer has no bar, and also when the loading scene itself is no longer
    // running.
    Decoration* bar() {
        LoadScene* layer = runningLoadScene();
        return layer ? dynamic_cast<Decoration*>(layer->getChildByName(LoadingBar::kName))
                     : nullptr;
    }

    LoadScene::GroupFetch fetch_;
    std::vector<int> asked_;
};

// Follows one fetch from start to end. While it is under way, the old group is already released,
// but no picture, video or poll may start, however much time passes. Ready removes the bar and
// starts the usual sequence: group 6's requests, its one video, then the switch.
TEST_F(LoadSceneFetchTest, WaitsForTheFilesWithABarThenLoadsTheGroupAsWithoutAFetch) {
    loadGroup(0);
    loadGroup(1);
    fetch_.state = LoadScene::GroupFetch::State::Fetching;
    fetch_.fFraction = 0;
    nPrevStage = 1;
    nNextStage = 6;
    runScene(LoadScene::createScene());
    EXPECT_EQ(events_, releasesFor(1)) << "the old group goes at once, nothing is requested";
    EXPECT_TRUE(eventsOf(Call::RequestTexture).empty());
    ASSERT_NE(bar(), nullptr);
    EXPECT_FLOAT_EQ(LoadingBar::fractionOf(bar()), 0);
    EXPECT_TRUE(host().videoRequests().empty()) << "the boss video waits for the files too";

    fetch_.fFraction = 0.4f;
    driver().advance(0.3);
    EXPECT_NEAR(LoadingBar::fractionOf(bar()), 0.4f, 1e-3);
    EXPECT_TRUE(eventsOf(Call::RequestTexture).empty());
    EXPECT_FALSE(engine::Log::contains("Checking if everything is loaded"));

    fetch_.state = LoadScene::GroupFetch::State::Ready;
    driver().advance(0.1);
    EXPECT_EQ(bar(), nullptr) << "the bar goes with the wait";
    EXPECT_EQ(eventsOf(Call::RequestTexture), requestsFor(6));
    EXPECT_EQ(host().videoRequests().size(), 1u);
    endVideo();
    ASSERT_TRUE(waitForPendingLoads());
    driver().advance(0.2);
    EXPECT_EQ(runningName(), "routed 6");
    // The fetcher is asked repeatedly during the wait, but only ever about the group being
    // entered, not the released group 1.
    EXPECT_TRUE(std::all_of(asked_.begin(), asked_.end(), [](int c) { return c == 6; }));
}

// fetch_ is left as constructed, which has to count as ready: the fetcher is asked exactly once
// and the requests follow.
TEST_F(LoadSceneFetchTest, FilesAlreadyOnHandLoadAtOnceWithoutABar) {
    loadThrough(100, 0);
    EXPECT_EQ(asked_, std::vector<int>{0});
    EXPECT_EQ(runningName(), "routed 0");
    EXPECT_EQ(eventsOf(Call::RequestTexture), requestsFor(0));
}

// A failure during the wait redirects the load: nNextStage becomes 0, only group 0's pictures are
// requested and none of group 1's, and the fetch's problem text reaches the log. Group 0 being
// cached does not suppress its requests, which are recorded all the same.
TEST_F(LoadSceneFetchTest, AFailedFetchOpensTheWorldMapAndSaysWhy) {
    loadGroup(0);
    fetch_.state = LoadScene::GroupFetch::State::Fetching;
    nPrevStage = 100;
    nNextStage = 1;
    runScene(LoadScene::createScene());
    driver().advance(0.2);
    fetch_.state = LoadScene::GroupFetch::State::Failed;
    fetch_.problem = "content/group-1.pack: 404 Not Found";
    driver().advance(0.1);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(eventsOf(Call::RequestTexture), requestsFor(0));
    ASSERT_TRUE(waitForPendingLoads());
    driver().advance(0.2);
    EXPECT_EQ(runningName(), "routed 0");
    EXPECT_EQ(nNextStage, 0);
    EXPECT_TRUE(engine::Log::contains("content/group-1.pack: 404 Not Found"));
    EXPECT_TRUE(host().videoRequests().empty());
}

}  // namespace
