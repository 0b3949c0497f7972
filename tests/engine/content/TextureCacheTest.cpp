// The texture cache: loading at once, asynchronous loading with one completion per request on
// the game thread, removal (also while a picture is still being decoded) and bad files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"
#include "engine/sprites/Sprite.h"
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

// Headless tests that never draw load pictures by their header only; the pixels come when
// something asks for them, the same as a load at once gives, and a file broken past its
// header is reported then, once.
TEST(TextureCache, DecodeOnFirstUseReadsTheSizeNowAndThePixelsWhenAsked) {
    MediaScene world;
    ContentErrorRecorder errors;
    const Color4B halfRed{255, 0, 0, 128};
    ASSERT_TRUE(
        writePng(world.file("a.png"), 8, 6, [&](int x, int) { return x < 4 ? kBlue : halfRed; }));
    TextureCache& cache = TextureCache::instance();
    Texture* atOnce = cache.addImage("a.png");
    ASSERT_NE(atOnce, nullptr);
    std::vector<uint32_t> expected(atOnce->cpuPixels().data, atOnce->cpuPixels().data + 8 * 6);
    ASSERT_EQ(atOnce->cpuPixels().stride, 8);
    cache.removeAllTextures();

    struct Mode {
        Mode() { TextureCache::instance().setDecodeOnFirstUse(true); }
        ~Mode() { TextureCache::instance().setDecodeOnFirstUse(false); }
    } mode;
    auto* undecoded = static_cast<SdlTexture*>(cache.addImage("a.png"));
    ASSERT_NE(undecoded, nullptr);
    EXPECT_EQ(undecoded->pixelsWide(), 8);
    EXPECT_EQ(undecoded->pixelsHigh(), 6);
    EXPECT_EQ(undecoded->surface(), nullptr);
    const TexturePixels pixels = undecoded->cpuPixels();
    ASSERT_NE(pixels.data, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(pixels.data, pixels.data + 8 * 6), expected);
    EXPECT_FALSE(pixels.opaque);

    // On a worker too, and drawn like any picture.
    cache.removeAllTextures();
    Texture* async = nullptr;
    cache.addImageAsync("a.png", [&](Texture* t) { async = t; });
    ASSERT_TRUE(settle(world));
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(async->pixelsWide(), 8);
    EXPECT_EQ(static_cast<SdlTexture*>(async)->surface(), nullptr);
    Sprite* sprite = Sprite::create("a.png");
    sprite->setPosition(100, 100);
    world.scene->addChild(sprite);
    world.frame();
    EXPECT_TRUE(near(world.at(98, 100), kBlue)) << str(world.at(98, 100));

    // A header and nothing after it: a texture of the right size, then one report at first use.
    {
        std::ifstream whole(world.file("a.png"), std::ios::binary);
        std::string bytes(40, '\0');
        whole.read(bytes.data(), 40);
        std::ofstream cut(world.file("cut.png"), std::ios::binary);
        cut << bytes;
    }
    Texture* cut = cache.addImage("cut.png");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->pixelsWide(), 8);
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(cut->cpuPixels().data, nullptr);
    EXPECT_EQ(cut->cpuPixels().data, nullptr);
    EXPECT_EQ(errors.reports, (std::vector<std::string>{"picture:" + world.file("cut.png")}));

    // What is not a PNG is decoded at once as before: a broken one is reported by its name now.
    {
        std::ofstream junk(world.file("junk.png"));
        junk << "this is not a picture";
    }
    EXPECT_EQ(cache.addImage("junk.png"), nullptr);
    EXPECT_EQ(errors.reports.back(), "picture:junk.png");
}

// A PNG's first chunk with another size and the checksum that goes with it, so the decoder
// reads it as a sound header.
std::string withHeaderSize(std::string png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    uint32_t crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {  // the chunk's type and its 13 bytes of data
        crc ^= static_cast<unsigned char>(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

TEST(TextureCache, APictureLargerThanAnyTheGameNeedsIsRefusedBeforeDecoding) {
    struct Size {
        uint32_t width, height;
        bool allowed;
    };
    for (const Size& s : {Size{8192, 8192, true}, Size{8193, 1, false}, Size{1, 8193, false},
                          Size{65535, 65535, false}, Size{0xffffffffu, 0xffffffffu, false}})
        EXPECT_EQ(SdlTexture::sizeProblem(s.width, s.height).empty(), s.allowed)
            << s.width << "x" << s.height;

    MediaScene world;
    writePicture(world, "small.png", 4, kRed);
    std::string png;
    {
        std::ifstream in(world.file("small.png"), std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(png.size(), 33u);
    std::vector<std::string> details;
    ContentError::setStrictHandler(
        [&](const std::string& kind, const std::string& name, const std::string& detail) {
            details.push_back(kind + ":" + name + ": " + detail);
        });
    TextureCache& cache = TextureCache::instance();
    struct Case {
        const char* file;
        uint32_t width, height;
        bool firstUse;
    };
    const Case cases[] = {{"wide.png", 65535, 65535, false},
                          {"tall.png", 4, 20000, false},
                          {"header-only.png", 8193, 8193, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(world.file(c.file), std::ios::binary)
            << withHeaderSize(png, c.width, c.height);
        cache.setDecodeOnFirstUse(c.firstUse);
        details.clear();
        EXPECT_EQ(cache.addImage(c.file), nullptr);
        Texture* async = reinterpret_cast<Texture*>(1);
        cache.addImageAsync(c.file, [&](Texture* t) { async = t; });
        ASSERT_TRUE(settle(world));
        EXPECT_EQ(async, nullptr);
        const std::string said =
            "picture:" + std::string(c.file) + ": cannot be decoded: " + std::to_string(c.width) +
            "x" + std::to_string(c.height) + " pixels, more than a picture may have (8192 a side)";
        EXPECT_EQ(details, (std::vector<std::string>{said, said}));
    }
    cache.setDecodeOnFirstUse(false);
    ContentError::setStrictHandler(nullptr);
    // The header of a picture that is to be drawn is read as it was.
    int width = 0, height = 0;
    EXPECT_TRUE(SdlTexture::readPngSize(world.file("small.png"), width, height));
    EXPECT_EQ(width, 4);
}

}  // namespace
