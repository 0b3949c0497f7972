// Which renderer a window draws with and why: the software rasteriser when asked for or when
// there is no OpenGL, and also when the OpenGL driver is itself a software rasteriser; OpenGL
// when asked for. Pictures drawn on the GPU let their memory copy go and decode it again when
// the pixels are needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/ContentPath.h"
#include "engine/content/TextureCache.h"
#include "engine/platform/SdlView.h"
#include "engine/render/SdlTexture.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;

// A window on SDL's `driver` ("dummy": no OpenGL; "offscreen": OpenGL through EGL when the
// machine has it).
RefPtr<SdlView> openOn(const char* driver, RendererChoice choice) {
    // Another driver needs video started afresh; the same one stays (restarting it would unload
    // and reload the OpenGL driver, which leaks its own memory).
    const char* current = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!current || std::string(current) != driver) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setenv("SDL_VIDEODRIVER", driver, 1);
    // Mesa's software OpenGL draws on the calling thread: its own threads would be noise for
    // the thread checker and the test machine.
    setenv("LP_NUM_THREADS", "0", 1);
    SdlView::Options options;
    options.size = {64, 48};
    options.renderer = choice;
    options.hidden = true;
    return RefPtr<SdlView>(SdlView::create("choice", options));
}

TEST(RendererChoice, WithoutOpenGLTheSoftwareRasteriserDrawsAndSaysWhy) {
    struct Case {
        RendererChoice choice;
        const char* reason;
    };
    const Case cases[] = {
        {RendererChoice::Auto, "no OpenGL"},
        {RendererChoice::OpenGL, "no OpenGL"},
        {RendererChoice::Software, "asked for"},
    };
    for (const Case& c : cases) {
        RefPtr<SdlView> view = openOn("dummy", c.choice);
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->isAccelerated());
        EXPECT_NE(dynamic_cast<SoftwareRenderer*>(view->getRenderer()), nullptr);
        EXPECT_NE(view->rendererReason().find(c.reason), std::string::npos)
            << view->rendererReason();
    }
}

TEST(RendererChoice, AnOpenGLDriverThatRasterisesInSoftwareIsPassedOverUnlessAskedFor) {
    RefPtr<SdlView> gl = openOn("offscreen", RendererChoice::OpenGL);
    if (!gl || !gl->isAccelerated()) GTEST_SKIP() << "no OpenGL here";
    const std::string device = gl->rendererReason();
    gl = nullptr;
    RefPtr<SdlView> automatic = openOn("offscreen", RendererChoice::Auto);
    ASSERT_TRUE(automatic);
    const bool softwareGl = device.find("llvmpipe") != std::string::npos ||
                            device.find("softpipe") != std::string::npos ||
                            device.find("swrast") != std::string::npos;
    EXPECT_EQ(automatic->isAccelerated(), !softwareGl) << device;
    if (softwareGl) {
        EXPECT_NE(automatic->rendererReason().find("a software rasteriser"), std::string::npos)
            << automatic->rendererReason();
    }
}

TEST(RendererChoice, APictureDrawnOnTheGpuLetsItsCopyGoAndDecodesItAgain) {
    RefPtr<SdlView> gl = openOn("offscreen", RendererChoice::OpenGL);
    if (!gl || !gl->isAccelerated()) GTEST_SKIP() << "no OpenGL here";
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "q.png").string();
    ASSERT_TRUE(media_test::writePng(
        file, 8, 8, [](int x, int y) { return media_test::quadrants(x, y, 8, 8); }));
    ContentPath::setSearchPaths({dir.path().string()});
    auto* texture = static_cast<SdlTexture*>(TextureCache::instance().addImage("q.png"));
    ASSERT_NE(texture, nullptr);
    RefPtr<Texture> keep(texture);
    ASSERT_NE(texture->surface(), nullptr);
    auto* renderer = static_cast<SdlRenderer*>(gl->getRenderer());
    ASSERT_NE(texture->textureFor(renderer->sdlRenderer(), renderer->serial()), nullptr);
    EXPECT_EQ(texture->surface(), nullptr);
    const TexturePixels pixels = texture->cpuPixels();
    ASSERT_NE(pixels.data, nullptr);
    EXPECT_EQ(pixels.data[0], 0xffff0000u);                      // top left red
    EXPECT_EQ(pixels.data[7 * pixels.stride + 7], 0xffffff00u);  // bottom right yellow
    TextureCache::instance().removeAllTextures();
    ContentPath::setSearchPaths({});
}

}  // namespace
