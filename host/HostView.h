// The view the game draws into: the window (or the off-screen surface of the headless mode)
// with the host's overlay renderer in front of its own, and a hook just before each frame is
// shown (where a screenshot of the window can still read the finished frame).
#pragma once

#include <functional>
#include <memory>

#include "engine/scene/View.h"
#include "host/OverlayRenderer.h"

namespace host {

class HostView : public engine::View {
  public:
    // Keeps the inner view alive; its renderer may be null (then nothing is drawn).
    static HostView* create(engine::View* inner);

    engine::Size getFrameSize() const override { return inner_->getFrameSize(); }
    engine::Size getFrameSizeInPixels() const override { return inner_->getFrameSizeInPixels(); }
    engine::Renderer* getRenderer() override;
    // Off: frames run without being drawn (a headless run draws only what it keeps).
    void setDrawing(bool drawing) { drawing_ = drawing; }
    void setAnimationInterval(double seconds) override { inner_->setAnimationInterval(seconds); }
    void present() override;

    engine::View* inner() const { return inner_.get(); }
    void setOverlay(OverlayRenderer::Overlay overlay);
    void setBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }

    explicit HostView(engine::View* inner);

  private:
    engine::RefPtr<engine::View> inner_;
    std::unique_ptr<OverlayRenderer> overlay_;
    std::function<void()> beforePresent_;
    bool drawing_ = true;
};

}  // namespace host
