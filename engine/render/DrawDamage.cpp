// Damaged boxes gathered into few disjoint rectangles.
#include "engine/render/DrawDamage.h"

#include <algorithm>

namespace engine {

void DamageRegion::reset(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    whole_ = false;
    strips_.resize(static_cast<size_t>((height_ + kStripRows - 1) / kStripRows));
    for (Strip& s : strips_)
        s.count = 0;
    rects_.clear();
}

void DamageRegion::add(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (whole_ || x0 >= x1 || y0 >= y1) return;
    for (int top = y0 / kStripRows * kStripRows; top < y1; top += kStripRows)
        addToStrip(strips_[static_cast<size_t>(top / kStripRows)],
                   {x0, x1, std::max(y0, top), std::min(y1, top + kStripRows)});
}

void DamageRegion::addToStrip(Strip& strip, Span span) {
    // Joined with every span it meets or nearly meets; what that joins may meet others in turn.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < strip.count; ++i) {
            const Span& s = strip.spans[i];
            if (span.x0 > s.x1 + kJoinGap || s.x0 > span.x1 + kJoinGap) continue;
            span = {std::min(span.x0, s.x0), std::max(span.x1, s.x1), std::min(span.y0, s.y0),
                    std::max(span.y1, s.y1)};
            strip.spans[i] = strip.spans[--strip.count];
            joined = true;
            break;
        }
    }
    if (strip.count == kSpansPerStrip) {
        // No room: the new span joins the one nearest it (they do not meet, so they are apart).
        size_t nearest = 0;
        int gap = width_;
        for (size_t i = 0; i < strip.count; ++i) {
            const Span& s = strip.spans[i];
            const int g = std::max(span.x0 - s.x1, s.x0 - span.x1);
            if (g < gap) gap = g, nearest = i;
        }
        const Span s = strip.spans[nearest];
        strip.spans[nearest] = strip.spans[--strip.count];
        addToStrip(strip, {std::min(span.x0, s.x0), std::max(span.x1, s.x1),
                           std::min(span.y0, s.y0), std::max(span.y1, s.y1)});
        return;
    }
    strip.spans[strip.count++] = span;
}

const std::vector<PixelRect>& DamageRegion::finish() {
    rects_.clear();
    if (width_ == 0 || height_ == 0) return rects_;
    long area = 0;
    if (!whole_) {
        // A strip's spans left to right; a rectangle that the strip above made or grew, with the
        // same columns and ending where this span starts, grows down instead of adding one.
        std::array<size_t, kSpansPerStrip> above{}, here{};
        size_t aboveCount = 0;
        for (Strip& strip : strips_) {
            std::sort(strip.spans.begin(), strip.spans.begin() + static_cast<long>(strip.count),
                      [](const Span& a, const Span& b) { return a.x0 < b.x0; });
            size_t hereCount = 0;
            for (size_t i = 0; i < strip.count; ++i) {
                const Span& s = strip.spans[i];
                area += static_cast<long>(s.x1 - s.x0) * (s.y1 - s.y0);
                size_t index = rects_.size();
                for (size_t k = 0; k < aboveCount; ++k) {
                    const PixelRect& r = rects_[above[k]];
                    if (r.x == s.x0 && r.w == s.x1 - s.x0 && r.y + r.h == s.y0) index = above[k];
                }
                if (index == rects_.size())
                    rects_.push_back({s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0});
                else
                    rects_[index].h += s.y1 - s.y0;
                here[hereCount++] = index;
            }
            above = here;
            aboveCount = hereCount;
        }
    }
    if (whole_ || static_cast<double>(area) > kWholeShare * width_ * height_) {
        rects_.clear();
        rects_.push_back({0, 0, width_, height_});
    }
    return rects_;
}

}  // namespace engine
