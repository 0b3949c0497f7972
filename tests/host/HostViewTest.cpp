// The host's view around a window: the game's frames and the host's overlay reach the window's
// renderer, also after the window went on with another one (its GPU lost mid-game).
#include "host/HostView.h"

#include <gtest/gtest.h>

#include "engine/core/Ref.h"

namespace {

// Counts what reaches it.
class CountingRenderer : public engine::Renderer {
  public:
    void beginFrame(engine::Color4B) override { ++frames; }
    void drawQuad(engine::Texture*, const engine::Vertex (&)[4]) override { ++quads; }
    void endFrame() override { ++ends; }
    engine::FrameStats lastFrameStats() const override { return {}; }
    int frames = 0, quads = 0, ends = 0;
};

void drawFrame(engine::Renderer& r) {
    const engine::Vertex corners[4] = {};
    r.beginFrame({0, 0, 0, 255});
    r.drawQuad(nullptr, corners);
    r.endFrame();
}

TEST(HostView, FramesAndTheOverlayFollowTheWindowsRenderer) {
    CountingRenderer first, second;
    engine::RefPtr<engine::HeadlessView> window(engine::HeadlessView::create("window", {320, 240}));
    window->setRenderer(&first);
    engine::RefPtr<host::HostView> view(host::HostView::create(window.get()));
    int overlays = 0;
    view->setOverlay([&](engine::Renderer& r) {
        ++overlays;
        const engine::Vertex corners[4] = {};
        r.drawQuad(nullptr, corners);  // the host's own quad over the game's
    });
    ASSERT_NE(view->getRenderer(), nullptr);
    drawFrame(*view->getRenderer());
    EXPECT_EQ(first.frames, 1);
    EXPECT_EQ(first.quads, 2);
    EXPECT_EQ(first.ends, 1);

    window->setRenderer(&second);
    drawFrame(*view->getRenderer());
    EXPECT_EQ(first.frames, 1) << "nothing more reaches the renderer that is gone";
    EXPECT_EQ(second.frames, 1);
    EXPECT_EQ(second.quads, 2);
    EXPECT_EQ(second.ends, 1);
    EXPECT_EQ(overlays, 2);

    // A window with no renderer draws nothing; frames without drawing draw nothing either.
    window->setRenderer(nullptr);
    EXPECT_EQ(view->getRenderer(), nullptr);
    window->setRenderer(&second);
    view->setDrawing(false);
    EXPECT_EQ(view->getRenderer(), nullptr);
}

}  // namespace
