// Fitting the window into the display's usable area.
#include "desktop/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace desktop {

WindowFit WindowFit::fit(engine::Size asked, const engine::Rect& usable) {
    WindowFit out;
    out.width = static_cast<int>(std::lround(asked.width));
    out.height = static_cast<int>(std::lround(asked.height));
    if (usable.size.width <= 0 || usable.size.height <= 0) return out;
    out.placed = true;
    const float roomWidth = usable.size.width - 2.0f * kFrame;
    const float roomHeight = usable.size.height - kTitleBar - kFrame;
    // One scale for both sides, so the game keeps the shape it was asked for.
    const float scale = std::min({1.0f, roomWidth / asked.width, roomHeight / asked.height});
    if (scale < 1) {
        out.width = std::max(kMinWidth, static_cast<int>(std::floor(asked.width * scale)));
        out.height = std::max(kMinHeight, static_cast<int>(std::floor(asked.height * scale)));
    }
    const float left = usable.origin.x + 0.5f * (usable.size.width - static_cast<float>(out.width));
    const float top =
        usable.origin.y + kTitleBar + 0.5f * (roomHeight - static_cast<float>(out.height));
    out.x = static_cast<int>(std::lround(std::max(left, usable.origin.x)));
    out.y = static_cast<int>(std::lround(std::max(top, usable.origin.y + kTitleBar)));
    return out;
}

}  // namespace desktop
