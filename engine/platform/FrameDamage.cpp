// Changed-pixel copies between a frame and the picture a window shows.
#include "engine/platform/FrameDamage.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Rows are searched a block at a time with memcmp, which the C library vectorises; only the
// block holding the first (or last) difference is then looked at pixel by pixel.
constexpr int kBlock = 64;

int firstDifference(const uint32_t* a, const uint32_t* b, int n) {
    int i = 0;
    while (i < n) {
        const int len = std::min(kBlock, n - i);
        if (std::memcmp(a + i, b + i, static_cast<size_t>(len) * 4) != 0) break;
        i += len;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// One past the last difference, searching from the end; the row is known to differ at `first`.
int lastDifference(const uint32_t* a, const uint32_t* b, int first, int n) {
    int end = n;
    while (end - first > kBlock &&
           std::memcmp(a + end - kBlock, b + end - kBlock, static_cast<size_t>(kBlock) * 4) == 0)
        end -= kBlock;
    while (end > first && a[end - 1] == b[end - 1])
        --end;
    return end;
}

// A rectangle pays for itself only when it saves more pixels than one request costs the
// window system; strips closer than that are shown as one.
constexpr long kRectCost = 32 * 32;

long area(const PixelRect& r) {
    return static_cast<long>(r.w) * r.h;
}

void add(std::vector<PixelRect>& damage, PixelRect r) {
    if (!damage.empty()) {
        PixelRect& last = damage.back();
        if (last.y + last.h == r.y) {
            const int x0 = std::min(last.x, r.x), x1 = std::max(last.x + last.w, r.x + r.w);
            const PixelRect merged{x0, last.y, x1 - x0, last.h + r.h};
            if (area(merged) <= area(last) + area(r) + kRectCost) {
                last = merged;
                return;
            }
        }
    }
    damage.push_back(r);
}

}  // namespace

void FrameDamage::update(const uint32_t* frame, int framePitch, uint32_t* shown, int shownPitch,
                         int width, int height, bool whole, std::vector<PixelRect>& damage) {
    damage.clear();
    if (width <= 0 || height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (whole) {
        for (int y = 0; y < height; ++y)
            std::memcpy(shown + static_cast<long>(y) * shownPitch,
                        frame + static_cast<long>(y) * framePitch, rowBytes);
        damage.push_back({0, 0, width, height});
        return;
    }
    for (int top = 0; top < height; top += kStripRows) {
        const int bottom = std::min(height, top + kStripRows);
        int x0 = width, x1 = 0, y0 = -1, y1 = -1;
        for (int y = top; y < bottom; ++y) {
            const uint32_t* src = frame + static_cast<long>(y) * framePitch;
            uint32_t* dst = shown + static_cast<long>(y) * shownPitch;
            const int first = firstDifference(src, dst, width);
            if (first == width) continue;
            const int end = lastDifference(src, dst, first, width);
            std::memcpy(dst + first, src + first, static_cast<size_t>(end - first) * 4);
            x0 = std::min(x0, first);
            x1 = std::max(x1, end);
            if (y0 < 0) y0 = y;
            y1 = y + 1;
        }
        if (y0 >= 0) add(damage, {x0, y0, x1 - x0, y1 - y0});
    }
}

}  // namespace engine
