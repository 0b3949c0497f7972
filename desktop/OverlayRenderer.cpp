// The host's drawing after the game's.
#include "desktop/OverlayRenderer.h"

namespace desktop {

void OverlayRenderer::endFrame() {
    if (overlay_) overlay_(*inner_);
    inner_->endFrame();
}

}  // namespace desktop
