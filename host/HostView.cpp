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

void HostView::setOverlay(OverlayRenderer::Overlay overlay) {
    if (overlay_) overlay_->setOverlay(std::move(overlay));
}

void HostView::present() {
    if (beforePresent_) beforePresent_();
    inner_->present();
}

}  // namespace host
