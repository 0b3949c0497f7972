// The notice's lines and their drawing.
#include "desktop/HostNotice.h"

#include <algorithm>

namespace desktop {

// Keeps a few lines of text and draws them over a dark backing at the bottom of the screen until
// their time runs out. show() replaces the lines, restarts the time and drops the labels; draw()
// makes the labels again when their number or the screen size no longer matches, and lays them out
// from their measured sizes.
void HostNotice::show(const std::vector<std::string>& lines) {
    lines_.assign(lines.begin(),
                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), kMaxLines)));
    // The summary takes the last line's place, hence the + 1: nine lines keep five and end in "...
    // and 4 more".
    if (lines.size() > kMaxLines)
        lines_.back() = "... and " + std::to_string(lines.size() - kMaxLines + 1) + " more";
    left_ = lines_.empty() ? 0 : kShownSeconds;
    // Otherwise as many new lines as before would be drawn with the old labels.
    labels_.clear();
}

void HostNotice::draw(engine::Renderer& renderer, engine::Size screen) {
    if (!isShown()) return;
    const float s = screen.height / 768.0f;
    if (labels_.size() != lines_.size() || !(screen == screen_)) {
        screen_ = screen;
        labels_.clear();
        for (const std::string& line : lines_) {
            engine::RefPtr<engine::Label> label = engine::Label::createWithTTF(line, kFont, 22 * s);
            label->setAnchorPoint({0, 0});
            label->setColor({255, 230, 120});
            labels_.push_back(label);
        }
        backing_ = engine::LayerColor::create({0, 0, 0, 190});
    }
    const float margin = 10 * s, gap = 4 * s;
    // Starts at minus one gap, since n lines have n - 1 gaps between them.
    float width = 0, height = -gap;
    for (const auto& label : labels_) {
        width = std::max(width, label->getContentSize().width);
        height += label->getContentSize().height + gap;
    }
    // Along the bottom, in the middle.
    const float x = std::max(margin, 0.5f * (screen.width - width));
    backing_->setContentSize({width + 2 * margin, height + 2 * margin});
    backing_->setPosition(x - margin, margin);
    const engine::Affine identity = engine::Affine::identity();
    backing_->visit(renderer, identity, 255);
    float top = 2 * margin + height;
    for (const auto& label : labels_) {
        top -= label->getContentSize().height;
        label->setPosition(x, top);
        label->visit(renderer, identity, 255);
        top -= gap;
    }
}

}  // namespace desktop
