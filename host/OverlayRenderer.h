// A renderer that passes the game's drawing through to the real one and lets the host draw on
// top at the end of each frame (the video player's title cards), in the game's point space.
#pragma once

#include <functional>

#include "engine/core/Renderer.h"

namespace host {

class OverlayRenderer : public engine::Renderer {
  public:
    using Overlay = std::function<void(engine::Renderer&)>;

    explicit OverlayRenderer(engine::Renderer* inner) : inner_(inner) {}
    void setOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
    engine::Renderer* inner() const { return inner_; }
    // The window goes on with another renderer (its GPU was lost): between frames only.
    void setInner(engine::Renderer* inner) { inner_ = inner; }

    void beginFrame(engine::Color4B clear) override { inner_->beginFrame(clear); }
    void drawQuad(engine::Texture* texture, const engine::Vertex (&corners)[4]) override {
        inner_->drawQuad(texture, corners);
    }
    void endFrame() override;
    engine::FrameStats lastFrameStats() const override { return inner_->lastFrameStats(); }

  private:
    engine::Renderer* inner_;
    Overlay overlay_;
};

}  // namespace host
