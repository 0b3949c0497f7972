// Shared pieces of the media tests: pictures written from a pixel function, a headless scene
// drawn in software into a readable surface, and a recorder for content errors a test provokes.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentPath.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ContentError.h"
#include "engine/render/OffscreenRenderer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDriver.h"

namespace media_test {

using engine::Color4B;

// Pixel (x, y) counted from the picture's top left corner.
using Painter = std::function<Color4B(int x, int y)>;

inline bool writePng(const std::string& path, int w, int h, const Painter& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline std::string dataPath(const std::string& relative) {
    const char* dir = std::getenv("TOVAN_TEST_DATA");
    return std::string(dir ? dir : "tests/data") + "/" + relative;
}

inline bool near(Color4B a, Color4B b, int tolerance = 3) {
    auto close = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

inline std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255},
    kMagenta{255, 0, 255, 255}, kClear{0, 0, 0, 0};

// Top left red, top right green, bottom left blue, bottom right yellow: any turn or mirror of
// the picture shows.
inline Color4B quadrants(int x, int y, int w, int h) {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
}

// Keeps the content errors a test provokes instead of failing the test.
class ContentErrorRecorder {
  public:
    ContentErrorRecorder() {
        engine::ContentError::setStrictHandler(
            [this](const std::string& kind, const std::string& name, const std::string&) {
                reports.push_back(kind + ":" + name);
            });
    }
    std::vector<std::string> reports;
};

// A running scene of the given size drawn into an off-screen surface, with a scratch directory
// on the content path. Caches are emptied afterwards so tests do not see each other's content.
class MediaScene {
  public:
    explicit MediaScene(engine::Size size = {200, 200})
        : driver(size), screen(engine::OffscreenRenderer::create(size)) {
        driver.view()->setRenderer(screen.get());
        engine::ContentPath::setSearchPaths({dir.path().string(), dataPath("frames")});
        scene = engine::Scene::create();
        driver.director().runWithScene(scene);
    }
    ~MediaScene() {
        driver.director().reset();
        engine::SpriteFrameCache::instance().removeAllSpriteFrames();
        engine::TextureCache::instance().removeAllTextures();
        engine::ContentPath::setSearchPaths({});
    }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }
    void frame() { driver.step(); }
    Color4B at(int x, int y) const { return screen->pixelAt(x, y); }

    testing_support::TestDriver driver;
    std::unique_ptr<engine::OffscreenRenderer> screen;
    testing_support::TempDir dir;
    engine::Scene* scene = nullptr;
};

}  // namespace media_test
