// The bot through the desktop host, headless and strict: each stage the game has is won on its
// own, and from an empty save the whole game is played to the end and every boss once more.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/AutoplayReport.h"
#include "autoplay/Autoplayer.h"
#include "desktop/DesktopHost.h"
#include "engine/store/KeyValueStore.h"
#include "game/flow/SceneRouter.h"
#include "tests/support/TempDir.h"

namespace {

using autoplay::AutoplayReport;
using autoplay::StageRecord;
using desktop::DesktopHost;
using host::Options;
namespace fs = std::filesystem;

// Game time the rules give a stage before the bot is said to have failed it.
constexpr double kStageLimit = 600;

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        options.headless = true;
        options.strict = true;
        options.mute = true;
        options.skipVideos = true;
        options.autoplay = true;
        options.data = temp.file("data");
        options.autoplayReport = temp.file("report.txt");
    }

    std::string reportText() const {
        std::ifstream in(options.autoplayReport);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The first routing code of `codes` the game has no scene for; -1 when it has them all.
    static int missingScene(const std::vector<int>& codes) {
        for (int code : codes)
            if (!SceneRouter::hasScene(code)) return code;
        return -1;
    }

    testing_support::TempDir temp;
    Options options;
};

class AutoplayStageTest : public AutoplayTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutoplayStageTest, TheBotWinsTheStageOnItsOwnWithinItsTime) {
    const int code = GetParam();
    if (!SceneRouter::hasScene(code))
        GTEST_SKIP() << "the game has no " << AutoplayReport::stageName(code) << " yet";
    options.route = code;
    DesktopHost host(options);
    ASSERT_EQ(host.run(nullptr), DesktopHost::kOk) << reportText();
    const std::vector<StageRecord>& stages = host.bot()->report().vecStages;
    ASSERT_EQ(stages.size(), 1u) << reportText();
    const StageRecord& played = stages.front();
    EXPECT_EQ(played.nCode, code);
    EXPECT_TRUE(played.bWon);
    EXPECT_FALSE(played.bStuck);
    EXPECT_LT(played.fSeconds, kStageLimit);
    if (played.bBoss()) {
        EXPECT_GE(played.nHits - played.nPenalties, 10) << reportText();
    } else {
        // The kills that won, and one more for every hurt that took one away.
        EXPECT_GE(played.nKills, 10 + 5 * (code - 1)) << reportText();
    }
    // The report file says the same.
    EXPECT_NE(reportText().find(AutoplayReport::stageName(code)), std::string::npos);
}

std::string stageTestName(const ::testing::TestParamInfo<int>& param) {
    std::string name = AutoplayReport::stageName(param.param);
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryStage, AutoplayStageTest, ::testing::Range(1, 11), stageTestName);

// The whole game on the design screen and on a small window, as a phone's browser gives: every
// fight is as fair on the one as on the other.
class AutoplayCampaignTest : public AutoplayTest,
                             public ::testing::WithParamInterface<engine::Size> {};

std::string windowName(const engine::Size& size) {
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
}

TEST_P(AutoplayCampaignTest, FromAnEmptySaveTheBotFinishesTheGameAndBeatsEveryBossAgain) {
    options.window = GetParam();
    options.windowGiven = true;
    const std::vector<int> route = {1, 6, 2, 7, 3, 8, 4, 9, 5, 10};
    if (const int missing = missingScene(route); missing >= 0)
        GTEST_SKIP() << "the game has no " << AutoplayReport::stageName(missing)
                     << " yet (routing code " << missing << "): the campaign cannot pass it";

    // Each stage's last frame is kept for a person to look at: $TOVAN_SCREENSHOT_DIR when set,
    // else a folder of this run's own that outlives the test.
    testing_support::TempDir shots;
    if (const char* dir = std::getenv("TOVAN_SCREENSHOT_DIR"); dir && *dir) {
        options.autoplayShots = (fs::path(dir) / ("campaign-" + windowName(GetParam()))).string();
    } else {
        shots.keep();
        options.autoplayShots = shots.path().string();
    }
    std::cout << "campaign: each stage's last frame in " << options.autoplayShots << "\n";

    DesktopHost host(options);
    const int status = host.run(nullptr);
    const std::string report = reportText();
    std::cout << report;
    ASSERT_EQ(status, DesktopHost::kOk) << report;

    std::vector<int> expected = route;
    for (int boss = 6; boss <= 10; ++boss)
        expected.push_back(boss);
    std::vector<int> played;
    for (const StageRecord& stage : host.bot()->report().vecStages) {
        played.push_back(stage.nCode);
        EXPECT_TRUE(stage.bWon) << AutoplayReport::stageName(stage.nCode) << "\n" << report;
        EXPECT_LT(stage.fSeconds, kStageLimit) << AutoplayReport::stageName(stage.nCode);
    }
    EXPECT_EQ(played, expected) << report;
    EXPECT_TRUE(host.bot()->report().bFinished);

    // The sea boss's first defeat shows the closing video and opens world 6 on the map.
    const auto& calls = host.services().calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "playVideo(2)"), 1);
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    EXPECT_EQ(store.getInteger("curLevel", 0), 6);
    EXPECT_TRUE(store.getBool("starAnimState", false));

    size_t pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.autoplayShots)) {
        if (entry.path().extension() != ".png") continue;
        SDL_Surface* picture = IMG_Load(entry.path().c_str());
        EXPECT_NE(picture, nullptr) << entry.path() << ": " << IMG_GetError();
        if (picture) SDL_FreeSurface(picture);
        ++pictures;
    }
    EXPECT_EQ(pictures, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Windows, AutoplayCampaignTest,
                         ::testing::Values(engine::Size{1363, 768}, engine::Size{640, 360}),
                         [](const ::testing::TestParamInfo<engine::Size>& param) {
                             return windowName(param.param);
                         });

TEST_F(AutoplayTest, ARunThatEndsMidStageReportsTheStageAsNotWon) {
    options.route = 1;
    options.seconds = 4;
    DesktopHost host(options);
    EXPECT_EQ(host.run(nullptr), DesktopHost::kFailed);
    const std::vector<StageRecord>& stages = host.bot()->report().vecStages;
    ASSERT_EQ(stages.size(), 1u) << reportText();
    EXPECT_EQ(stages.front().nCode, 1);
    EXPECT_FALSE(stages.front().bWon);
    // The stage opened after the loading scene, so it had part of the run's time.
    EXPECT_GT(stages.front().fSeconds, 0);
    EXPECT_LT(stages.front().fSeconds, options.seconds);
    const std::string report = reportText();
    EXPECT_NE(report.find("forest runner"), std::string::npos) << report;
    EXPECT_NE(report.find("stopped: the run ended before the bot was done"), std::string::npos)
        << report;
}

TEST_F(AutoplayTest, WithoutAStageToGoOnTheBotStopsAndSaysWhy) {
    // The map with an ice world whose boss is missing: nothing the bot can win leads on.
    const SceneRouter::Factory ice = SceneRouter::setFactory(7, nullptr);
    // A save of this run's own, with world 2 open.
    fs::create_directories(options.data);
    std::ofstream(options.data + "/store.xml")
        << "<?xml version=\"1.0\"?><store><integer key=\"curLevel\">2</integer></store>\n";
    DesktopHost host(options);
    const int status = host.run(nullptr);
    SceneRouter::setFactory(7, ice);
    EXPECT_EQ(status, DesktopHost::kFailed);
    const std::string report = reportText();
    EXPECT_NE(report.find("stopped: world 2 has no ice boss to play"), std::string::npos) << report;
    EXPECT_TRUE(host.bot()->report().vecStages.empty());
}

}  // namespace
