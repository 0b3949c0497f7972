// The texture cache: loading at once, asynchronous loading with one completion per request on
// the game thread, removal (also while a picture is still being decoded) and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// Runs frames until the cache has nothing pending (decoding happens on the workers meanwhile).
bool settle(MediaScene& world) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TextureCache::instance().pendingLoadCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.frame();
    }
    world.frame();
    return true;
}

void writePicture(MediaScene& world, const std::string& name, int size, Color4B c) {
    ASSERT_TRUE(writePng(world.file(name), size, size, [c](int, int) { return c; }));
}

TEST(TextureCache, LoadsAtOnceAndKeepsOneTexturePerName) {
    MediaScene world;
    writePicture(world, "a.png", 8, kRed);
    TextureCache& cache = TextureCache::instance();
    Texture* a = cache.addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pixelsWide(), 8);
    EXPECT_EQ(cache.addImage("a.png"), a);
    EXPECT_EQ(cache.getTextureForKey("a.png"), a);
    cache.removeTextureForKey("a.png");
    EXPECT_EQ(cache.getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache.textureCount(), 0u);
}

TEST(TextureCache, AsyncCompletesOncePerRequestOnTheGameThread) {
    MediaScene world;
    const char* files[] = {"a.png", "b.png", "c.png"};
    for (const char* f : files)
        writePicture(world, f, 256, kGreen);
    TextureCache& cache = TextureCache::instance();
    writePicture(world, "cached.png", 4, kBlue);
    Texture* cached = cache.addImage("cached.png");

    const std::thread::id gameThread = std::this_thread::get_id();
    int completions = 0, offThread = 0, nulls = 0;
    std::vector<std::string> order;
    auto request = [&](const std::string& file) {
        cache.addImageAsync(file, [&, file](Texture* t) {
            ++completions;
            if (std::this_thread::get_id() != gameThread) ++offThread;
            if (!t) ++nulls;
            order.push_back(file);
        });
    };
    // A cached picture completes before the request returns.
    request("cached.png");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(order.back(), "cached.png");

    int requests = 1;
    for (int round = 0; round < 3; ++round)
        for (const char* f : files) {
            request(f);  // the same file asked again while it is decoding shares the decode
            ++requests;
        }
    EXPECT_EQ(cache.pendingLoadCount(), 3u);
    EXPECT_LT(completions, requests);
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(completions, requests);
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(nulls, 0);
    for (const char* f : files)
        EXPECT_NE(cache.getTextureForKey(f), nullptr) << f;
    EXPECT_EQ(cache.getTextureForKey("cached.png"), cached);
}

TEST(TextureCache, CompletionsMayRequestMore) {
    MediaScene world;
    writePicture(world, "first.png", 16, kRed);
    writePicture(world, "second.png", 16, kRed);
    TextureCache& cache = TextureCache::instance();
    int done = 0;
    cache.addImageAsync("first.png", [&](Texture*) {
        ++done;
        cache.addImageAsync("second.png", [&](Texture*) { ++done; });
        cache.addImageAsync("first.png", [&](Texture*) { ++done; });  // cached by now
    });
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(done, 3);
}

TEST(TextureCache, RemovingWhileDecodingCompletesWithoutKeepingThePicture) {
    MediaScene world;
    writePicture(world, "big.png", 1024, kRed);
    TextureCache& cache = TextureCache::instance();
    Texture* delivered = nullptr;
    int completions = 0;
    cache.addImageAsync("big.png", [&](Texture* t) {
        ++completions;
        delivered = t;
    });
    cache.removeTextureForKey("big.png");
    EXPECT_EQ(cache.pendingLoadCount(), 0u);
    // Asked again after the removal: a decode of its own, and this one is kept.
    int again = 0;
    cache.addImageAsync("big.png", [&](Texture* t) { again += t != nullptr; });
    ASSERT_TRUE(settle(world));
    // settle() stops when nothing is pending; the removed request may land a frame later.
    for (int i = 0; i < 200 && completions == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.frame();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_NE(delivered, nullptr);
    EXPECT_EQ(again, 1);
    EXPECT_NE(cache.getTextureForKey("big.png"), nullptr);
}

TEST(TextureCache, ClearingEverythingWhileDecodingIsSafe) {
    MediaScene world;
    for (int i = 0; i < 6; ++i)
        writePicture(world, "p" + std::to_string(i) + ".png", 512, kBlue);
    TextureCache& cache = TextureCache::instance();
    int completions = 0;
    for (int i = 0; i < 6; ++i)
        cache.addImageAsync("p" + std::to_string(i) + ".png", [&](Texture*) { ++completions; });
    cache.removeAllTextures();
    for (int i = 0; i < 400 && completions < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.frame();
    }
    EXPECT_EQ(completions, 6);
    EXPECT_EQ(cache.textureCount(), 0u);
}

TEST(TextureCache, MissingAndCorruptPicturesAreReportedAndCompleteWithNull) {
    MediaScene world;
    ContentErrorRecorder errors;
    Log::startCapture();
    {
        std::ofstream junk(world.file("junk.png"));
        junk << "this is not a picture";
    }
    TextureCache& cache = TextureCache::instance();
    EXPECT_EQ(cache.addImage("nowhere.png"), nullptr);
    std::vector<Texture*> results;
    int completions = 0;
    for (const char* f : {"nowhere.png", "junk.png"})
        cache.addImageAsync(f, [&](Texture* t) {
            ++completions;
            results.push_back(t);
        });
    ASSERT_TRUE(settle(world));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(results, (std::vector<Texture*>{nullptr, nullptr}));
    const std::vector<std::string> expected = {"picture:nowhere.png", "picture:nowhere.png",
                                               "picture:junk.png"};
    EXPECT_EQ(errors.reports, expected);
    // Logged once by name however often it is reported.
    int logged = 0;
    for (const std::string& line : Log::captured())
        if (line.find("nowhere.png") != std::string::npos) ++logged;
    Log::stopCapture();
    EXPECT_EQ(logged, 1);
}

}  // namespace
