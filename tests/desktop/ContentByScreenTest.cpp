// The list beside the pack of the screens that open each file (what the browser fetches screen
// by screen) against what the game opens: the bot plays the whole game from an empty save and
// every boss again, and every picture, frame list, font and sound the game asks for on a screen
// must be listed for the world map (fetched before the game starts) or for that screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "autoplay/Autoplayer.h"
#include "desktop/DesktopHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SilentAudioEngine.h"
#include "engine/content/ContentPath.h"
#include "engine/scene/Director.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

using Screens = std::map<std::string, std::set<int>>;

fs::path packDirectory() {
    const char* pack = std::getenv("TOVAN_CONTENT");
    return pack ? fs::path(pack) : fs::path();
}

// "SCREENS<tab>PATH" lines; an empty map when the file cannot be read.
Screens readScreens(const fs::path& file) {
    Screens screens;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::istringstream codes(line.substr(0, tab));
        std::set<int>& set = screens[line.substr(tab + 1)];
        for (int code; codes >> code;)
            set.insert(code);
    }
    return screens;
}

// The screen the game is on: the one a loading scene loads, else the running stage or map.
int currentScreen() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (scene && !scene->getChildren().empty() &&
        dynamic_cast<LoadScene*>(scene->getChildren().front()))
        return nNextStage;
    int code = autoplay::kNothing;
    autoplay::runningStage(code);
    return code == autoplay::kNothing ? nNextStage : code;
}

// Silent, noting every sound the game plays or preloads.
class NotingAudio : public engine::SilentAudioEngine {
  public:
    explicit NotingAudio(std::function<void(const std::string&)> note) : note_(std::move(note)) {}
    void preloadMusic(const std::string& path) override { note_(path); }
    void playMusic(const std::string& path, bool) override { note_(path); }
    unsigned playEffect(const std::string& path, bool, float, float, float) override {
        note_(path);
        return 0;
    }
    void preloadEffect(const std::string& path) override { note_(path); }

  private:
    std::function<void(const std::string&)> note_;
};

TEST(ContentByScreen, TheListNamesEveryFileOfThePackOnce) {
    const fs::path pack = packDirectory();
    ASSERT_FALSE(pack.empty()) << "TOVAN_CONTENT names the pack";
    const Screens screens = readScreens(pack.parent_path() / "pack-screens.txt");
    ASSERT_FALSE(screens.empty()) << "no list beside " << pack;
    std::set<std::string> files;  // the pack's own marker (a dot file) is no content
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(pack))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files.insert(fs::relative(e.path(), pack).generic_string());
    std::set<std::string> listed;
    for (const auto& [path, codes] : screens) {
        listed.insert(path);
        EXPECT_FALSE(codes.empty()) << path << " is opened on no screen";
        for (int code : codes)
            EXPECT_TRUE(code >= 0 && code <= 10) << path << ": " << code;
    }
    EXPECT_EQ(listed, files);
}

TEST(ContentByScreen, EveryFileTheGameOpensIsListedForTheMapOrItsScreen) {
    const fs::path pack = packDirectory();
    const Screens screens = readScreens(pack.parent_path() / "pack-screens.txt");
    ASSERT_FALSE(screens.empty());

    std::map<std::string, std::set<int>> opened;  // file -> the screens it was opened on
    // A loading scene requests its pictures while it is made, before it runs.
    std::string requested;
    LoadScene::setCacheObserver([&](LoadScene::CacheCall call, const std::string& file) {
        if (call == LoadScene::CacheCall::RequestTexture) requested = file;
    });
    auto note = [&](const std::string& name) {
        opened[name].insert(name == requested ? nNextStage : currentScreen());
    };
    engine::ContentPath::setLookupObserver(note);

    testing_support::TempDir temp;
    host::Options options;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    options.headless = true;
    options.strict = true;
    options.mute = false;  // the game plays sound only with the switch on
    options.skipVideos = true;
    options.autoplay = true;
    options.data = temp.file("data");
    desktop::DesktopHost host(options);
    // The host puts a silent engine in place before the first turn; this one notes the sounds.
    bool noting = false;
    host.setLoopHook([&](int64_t) {
        if (!noting) engine::AudioEngine::setInstance(std::make_unique<NotingAudio>(note));
        noting = true;
    });
    const int status = host.run(nullptr);
    engine::ContentPath::setLookupObserver(nullptr);
    LoadScene::setCacheObserver(nullptr);
    ASSERT_EQ(status, desktop::DesktopHost::kOk);
    ASSERT_TRUE(host.bot()->report().bFinished);

    std::set<int> screensSeen;
    for (const auto& [name, on] : opened) {
        screensSeen.insert(on.begin(), on.end());
        auto listed = screens.find(name);
        ASSERT_NE(listed, screens.end()) << name << " is not in the pack's list";
        for (int screen : on)
            EXPECT_TRUE(listed->second.count(0) || listed->second.count(screen))
                << name << " is opened on screen " << screen << " but fetched only with "
                << ::testing::PrintToString(listed->second);
    }
    EXPECT_EQ(screensSeen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The sounds came through the noting engine, not only the pictures.
    EXPECT_TRUE(opened.count("snd/Rvx_menu_looped.mp3") || opened.count("snd/click.mp3"));
}

}  // namespace
