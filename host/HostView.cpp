// The host's view around the window or the off-screen surface.
#include "host/HostView.h"

namespace host {

HostView::HostView(engine::View* inner) : engine::View(inner->getTitle()), inner_(inner) {
    if (engine::Renderer* r = inner->getRenderer()) overlay_ = std::make_unique<OverlayRenderer>(r);
}

HostView* HostView::create(engine::View* inner) {
    auto* view = new HostView(inner);
    view->autorelease();
    return view;
}

engine::Renderer* HostView::getRenderer() {
    if (!drawing_ || !overlay_) return nullptr;
    // The window may have gone on with another renderer since the last frame.
    engine::Renderer* inner = inner_->getRenderer();
    if (!inner) return nullptr;
    if (inner != overlay_->inner()) overlay_->setInner(inner);
    return overlay_.get();
}

void HostView::setOverlay(OverlayRenderer::Overlay overlay) {
    if (overlay_) overlay_->setOverlay(std::move(overlay));
}

void HostView::present() {
    if (beforePresent_) beforePresent_();
    inner_->present();
}

}  // namespace host
