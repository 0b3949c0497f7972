// Frame-rate averaging and drawing.
#include "host/FrameRateDisplay.h"

#include <cmath>
#include <cstdio>

namespace host {

namespace {
// The right edge of the stages' pause button (one 96-point button in from the corner), in points
// of the 768-point-high design screen.
constexpr float kPauseButtonRight = 150;
constexpr float kFontPoints = 18;
}  // namespace

void FrameRateDisplay::frame(double stepSeconds, double workSeconds) {
    stepSum_ += stepSeconds;
    workSum_ += workSeconds;
    ++frames_;
    if (stepSum_ < kAveragedSeconds) return;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f fps  %.1f ms a frame, %.1f ms work", frames_ / stepSum_,
                  1000.0 * stepSum_ / frames_, 1000.0 * workSum_ / frames_);
    text_ = text;
    stepSum_ = workSum_ = 0;
    frames_ = 0;
}

void FrameRateDisplay::draw(engine::Renderer& renderer, engine::Size screen) {
    if (!shown_) return;
    const float s = screen.height / 768.0f;
    if (!label_ || !(screen == screen_)) {
        screen_ = screen;
        label_ = engine::Label::createWithTTF(text_, kFont, kFontPoints * s);
        label_->setAnchorPoint({0, 1});
        label_->setColor({255, 255, 255});
        backing_ = engine::LayerColor::create({0, 0, 0, 150});
    }
    label_->setString(text_);
    const engine::Size text = label_->getContentSize();
    const float margin = 8 * s;
    // Right of the pause button at the top left; the kill counter is at the top right.
    const float left = kPauseButtonRight * s + margin;
    label_->setPosition(left + margin, screen.height - 2 * margin);
    backing_->setContentSize({text.width + 2 * margin, text.height + 2 * margin});
    backing_->setPosition(left, screen.height - text.height - 3 * margin);
    const engine::Affine identity = engine::Affine::identity();
    backing_->visit(renderer, identity, 255);
    label_->visit(renderer, identity, 255);
}

}  // namespace host
