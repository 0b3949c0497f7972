// Frame names over the sprites that show them.
#include "engine/sprites/FrameNames.h"

#include <algorithm>

#include "engine/scene/Layer.h"
#include "engine/text/Label.h"

namespace engine {

FrameNames& FrameNames::instance() {
    static FrameNames names;
    return names;
}

void FrameNames::setShown(bool shown) {
    shown_ = shown;
    noted_.clear();
    // Hidden, the labels go with their textures and fonts: a later run may have others.
    if (!shown) {
        labels_.clear();
        backing_.reset();
    }
}

void FrameNames::note(const std::string& name, const Vec2 (&corners)[4]) {
    if (!shown_ || name.empty()) return;
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    noted_.push_back({name, Rect(x0, y0, x1 - x0, y1 - y0)});
}

void FrameNames::draw(Renderer& renderer, Size screen, const std::string& fontFile) {
    if (!shown_ || noted_.empty()) return;
    const float scale = screen.height / 768.0f;
    if (scale != labelScale_) {
        labels_.clear();
        labelScale_ = scale;
    }
    if (!backing_) backing_ = LayerColor::create({0, 0, 0, 170});
    const Affine identity = Affine::identity();
    const float pad = 3 * scale;
    std::vector<Rect> taken;
    for (const Entry& e : noted_) {
        // The name goes on the part of the sprite that is on the screen, if any is.
        const float x0 = std::max(e.box.minX(), 0.0f), x1 = std::min(e.box.maxX(), screen.width);
        const float y0 = std::max(e.box.minY(), 0.0f), y1 = std::min(e.box.maxY(), screen.height);
        if (x1 <= x0 || y1 <= y0) continue;
        RefPtr<Label>& label = labels_[e.name];
        if (!label) {
            label = Label::createWithTTF(e.name, fontFile, kFontSize * scale);
            label->setColor({255, 255, 120});
            label->setAnchorPoint({0, 0});
        }
        const Size size = label->getContentSize();
        Rect r((x0 + x1 - size.width) / 2 - pad, (y0 + y1 - size.height) / 2 - pad,
               size.width + 2 * pad, size.height + 2 * pad);
        // Sprites that share a centre (the full-screen layers) get their names one under the
        // other instead of on top of each other.
        for (bool moved = true; moved;) {
            moved = false;
            for (const Rect& t : taken)
                if (r.intersectsRect(t)) {
                    r.origin.y = t.minY() - r.size.height - 1;
                    moved = true;
                }
        }
        r.origin.x = std::clamp(r.origin.x, 0.0f, std::max(0.0f, screen.width - r.size.width));
        r.origin.y = std::clamp(r.origin.y, 0.0f, std::max(0.0f, screen.height - r.size.height));
        taken.push_back(r);
        backing_->setContentSize(r.size);
        backing_->setPosition(r.origin);
        backing_->visit(renderer, identity, 255);
        label->setPosition(r.origin.x + pad, r.origin.y + pad);
        label->visit(renderer, identity, 255);
    }
}

}  // namespace engine
