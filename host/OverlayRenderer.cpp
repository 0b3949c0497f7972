// The host's drawing after the game's.
#include "host/OverlayRenderer.h"

namespace host {

void OverlayRenderer::endFrame() {
    if (overlay_) overlay_(*inner_);
    inner_->endFrame();
}

}  // namespace host
