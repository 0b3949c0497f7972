// The game test fixture.
#include "tests/game/support/GameFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Log.h"
#include "game/app/Globals.h"
#include "game/app/NativeEntry.h"
#include "game/flow/AssetGroups.h"
#include "game/guide/Hints.h"
#include "game/guide/KeyRemap.h"
#include "game/guide/PlayerOptions.h"
#include "game/host/WrapperClass.h"
#include "tests/support/BuildPaths.h"

namespace game_testing {

// Builds a headless game around each test out of process-wide services and takes it apart
// afterwards. SetUp empties the caches, installs a recording audio engine, a store and a recording
// host, and makes the driver last. TearDown lets pending decodes finish while the driver can still
// step frames, then withdraws the services. audio_ and host_ only borrow objects handed over to
// the engine and the host interface, so they are good until the next install.
std::string GameFixture::contentDirectory() {
    if (const char* dir = std::getenv("TOVAN_CONTENT"); dir && dir[0]) return dir;
    return testing_support::buildContentPack();
}

void GameFixture::SetUp() {
    resetGlobals();
    // Hints only where a test asks for them, and no option listener or key service of a host.
    Hints::resetHost();
    PlayerOptions::setListener(nullptr);
    KeyRemap::install(nullptr);
    WrapperClass::forgetVideo();
    const std::string content = contentDirectory();
    // A failed ASSERT returns from SetUp here, before any driver exists; GoogleTest then skips the
    // test body but still calls TearDown.
    ASSERT_TRUE(std::filesystem::is_directory(content))
        << "no content pack at " << content << " (build the target tovan_content_pack)";
    engine::ContentPath::setSearchPaths({content});
    engine::SpriteFrameCache::instance().removeAllSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    // Most tests never draw: a picture is decoded when a screenshot or a pixel test needs it.
    engine::TextureCache::instance().setDecodeOnFirstUse(true);

    auto audio = std::make_unique<engine::RecordingAudioEngine>();
    audio->setSearchRoot(content);
    audio->setCheckFiles(true);
    // The raw pointer is taken before the move, which leaves the local pointer empty.
    audio_ = audio.get();
    engine::AudioEngine::setInstance(std::move(audio));

    // scratch_ comes first because the store's folder lies inside it.
    scratch_ = std::make_unique<testing_support::TempDir>();
    storeDir_ = scratch_->file("store");
    std::filesystem::create_directories(storeDir_);
    engine::KeyValueStore::setInstance(std::make_unique<engine::KeyValueStore>(storeDir_));

    // An empty list leaves no host method out.
    installHostWithout({});
    engine::Log::startCapture();
    driver_ = std::make_unique<testing_support::TestDriver>(windowSize_, pixelScale_);
}

void GameFixture::TearDown() {
    // Null when SetUp stopped at its content check.
    if (driver_) {
        // Decodes still on the workers would land in the next test's frames.
        driver_->director().pause();
        EXPECT_TRUE(waitForPendingLoads()) << "pictures still decoding at the end of the test";
        driver_.reset();
    }
    engine::Log::stopCapture();
    engine::SpriteFrameCache::instance().removeAllSpriteFrames();
    engine::TextureCache::instance().removeAllTextures();
    engine::TextureCache::instance().setDecodeOnFirstUse(false);
    host::NativeInterface::install(nullptr);
    host_ = nullptr;
    engine::AudioEngine::setInstance(nullptr);
    audio_ = nullptr;
    // The store goes before scratch_, which owns the folder its files are in.
    engine::KeyValueStore::setInstance(nullptr);
    scratch_.reset();
    storeDir_.clear();
    engine::ContentPath::setSearchPaths({});
    resetGlobals();
    Hints::resetHost();
    PlayerOptions::setListener(nullptr);
    KeyRemap::install(nullptr);
}

std::string GameFixture::screenshotFile(const std::string& name) const {
    const char* dir = std::getenv("TOVAN_SCREENSHOT_DIR");
    if (!dir || !dir[0]) return scratch_->file(name);
    // With an error_code a failed create does not throw; the path is returned all the same.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return (std::filesystem::path(dir) / name).string();
}

void GameFixture::restartDriver(engine::Size window, float pixelScale) {
    // The wait steps frames, so it needs the old driver still in place.
    if (driver_) waitForPendingLoads();
    // Without this reset the assignment below would build the new driver while the old one was
    // still alive.
    driver_.reset();
    windowSize_ = window;
    pixelScale_ = pixelScale;
    driver_ = std::make_unique<testing_support::TestDriver>(windowSize_, pixelScale_);
}

void GameFixture::installHostWithout(const std::vector<std::string>& missingMethods) {
    auto recording = std::make_unique<RecordingHost>(missingMethods);
    host_ = recording.get();
    host::NativeInterface::install(std::move(recording));
}

void GameFixture::loadGroup(int code) {
    for (const std::string& stem : AssetGroups::stems(code)) {
        engine::TextureCache::instance().addImage(AssetGroups::picture(stem));
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(AssetGroups::frameList(stem));
    }
    for (const std::string& picture : AssetGroups::loosePictures(code))
        engine::TextureCache::instance().addImage(picture);
}

void GameFixture::runScene(engine::Scene* scene) {
    driver_->director().runWithScene(scene);
    driver_->step();
}

void GameFixture::endVideo() {
    Java_com_tovan_game_VideoPlayer_onOver(nullptr, nullptr);
    driver_->step();
}

bool GameFixture::waitForPendingLoads(double seconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
    // With nothing pending the loop is skipped and the result is true, even for zero seconds.
    while (engine::TextureCache::instance().pendingLoadCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Each pass steps a whole frame, so how far the game advances here depends on how long the
        // decoding takes.
        driver_->step();
    }
    return true;
}

}  // namespace game_testing
