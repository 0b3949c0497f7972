// Which renderer a window draws with and why: the software rasteriser when asked for or when
// there is no OpenGL, and also when the OpenGL driver is itself a software rasteriser (told by
// its device's name); OpenGL when asked for. A window that loses its GPU goes on in software or
// is made again. Pictures drawn on the GPU let their memory copy go and decode it again when
// the pixels are needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/content/ContentPath.h"
#include "engine/content/TextureCache.h"
#include "engine/platform/SdlView.h"
#include "engine/render/SdlTexture.h"
#include "engine/render/SoftwareRenderer.h"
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

TEST(RendererChoice, RasterisersOnTheCpuAreToldFromGpusByTheirDevicesName) {
    struct Case {
        const char* device;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        // A browser's WebGL, unmasked, on the CPU and on GPUs.
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
         "driver)",
         true},
        {"ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"Mali-G78", false},
        // A browser that names no device is taken at its word.
        {"WebKit WebGL", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlView::isSoftwareRasteriser(c.device), c.software) << c.device;
}

TEST(RendererChoice, AWindowThatLosesItsGpuGoesOnInSoftwareOrIsMadeAgain) {
    RefPtr<SdlView> view = openOn("offscreen", RendererChoice::OpenGL);
    if (!view || !view->isAccelerated()) GTEST_SKIP() << "no OpenGL here";
    EXPECT_FALSE(view->gpuLost()) << "only a browser takes a context away";
    // The OpenGL driver stays loaded when its window goes, as everywhere in this file: Mesa
    // unloaded leaks its own memory.
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    int between = 0;
    ASSERT_TRUE(view->fallBackToSoftware("the context was lost", [&] { ++between; }));
    EXPECT_EQ(between, 1);
    EXPECT_FALSE(view->isAccelerated());
    EXPECT_EQ(view->rendererReason(), "the context was lost");
    EXPECT_EQ(view->getFrameSize().width, 64);
    EXPECT_EQ(view->getFrameSize().height, 48);
    auto* software = dynamic_cast<SoftwareRenderer*>(view->getRenderer());
    ASSERT_NE(software, nullptr);
    // It draws: a solid quad over the whole frame comes out in its colour.
    const Color4B red{255, 0, 0, 255};
    const Vertex corners[4] = {
        {{0, 0}, red, 0, 0}, {{64, 0}, red, 0, 0}, {{0, 48}, red, 0, 0}, {{64, 48}, red, 0, 0}};
    software->beginFrame({0, 0, 0, 255});
    software->drawQuad(nullptr, corners);
    software->endFrame();
    view->present();
    EXPECT_EQ(software->pixels()[0], 0xffff0000u);
    // Already in software: nothing more happens.
    ASSERT_TRUE(view->fallBackToSoftware("again", [&] { ++between; }));
    EXPECT_EQ(between, 1);
    EXPECT_EQ(view->rendererReason(), "the context was lost");
    // Made again as asked at first, it draws on the GPU once more.
    ASSERT_TRUE(view->reopen(RendererChoice::OpenGL, "", [&] { ++between; }));
    EXPECT_EQ(between, 2);
    EXPECT_TRUE(view->isAccelerated());
    EXPECT_EQ(view->rendererReason().rfind("asked for", 0), 0u) << view->rendererReason();
    EXPECT_EQ(dynamic_cast<SoftwareRenderer*>(view->getRenderer()), nullptr);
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
