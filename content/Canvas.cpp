// Compositing, cropping, placing and shrinking RGBA pictures.
#include "content/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace content {

namespace {

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Rounds the box outwards to whole pixels and clips it to w x h. The end values are exclusive: x
// from 1.2 to 3.1 becomes 1 to 4, covering pixels 1, 2 and 3. A box wholly outside gives an empty
// range.
void bounds(float x0, float y0, float x1, float y1, int w, int h, int& ix0, int& iy0, int& ix1,
            int& iy1) {
    ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    ix1 = std::min(w, static_cast<int>(std::ceil(x1)));
    iy1 = std::min(h, static_cast<int>(std::ceil(y1)));
}

}  // namespace

Colour Colour::hex(const char* text) {
    std::string s = text ? text : "";
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    unsigned long v = std::strtoul(s.c_str(), nullptr, 16);
    Colour c;
    // With eight digits the lowest byte is alpha; shifting it out leaves the same rrggbb layout as
    // the short form. For #ff000080 alpha is 128/255 and the rest is ff0000.
    if (s.size() == 8) {
        c.a = static_cast<float>(v & 0xff) / 255.0f;
        v >>= 8;
    }
    c.r = static_cast<float>((v >> 16) & 0xff) / 255.0f;
    c.g = static_cast<float>((v >> 8) & 0xff) / 255.0f;
    c.b = static_cast<float>(v & 0xff) / 255.0f;
    return c;
}

// Linear in all four channels: f = 0 gives this colour and f = 1 the other. f is not clamped.
Colour Colour::mixed(Colour o, float f) const {
    return {r + (o.r - r) * f, g + (o.g - g) * f, b + (o.b - b) * f, a + (o.a - a) * f};
}

// Zeroed bytes make a new canvas fully transparent. Width is widened to size_t first so the
// product is not computed in int.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0) {}

// Source-over compositing, clipped to the canvas, which lets shade and blit pass positions outside
// it. Half-opaque white over opaque black gives oa = 1 and a channel of 0.5, stored as 128.
void Canvas::blend(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || c.a <= 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    float da = p[3] / 255.0f;
    float sa = clamp01(c.a);
    float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto channel = [&](int i, float s) {
        float d = p[i] / 255.0f;
        // Each colour is weighted by its own alpha, then divided by the combined alpha because the
        // stored pixels are not premultiplied.
        float o = (s * sa + d * da * (1 - sa)) / oa;
        p[i] = static_cast<uint8_t>(std::lround(clamp01(o) * 255.0f));
    };
    channel(0, c.r);
    channel(1, c.g);
    channel(2, c.b);
    p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

void Canvas::shade(const std::function<Colour(float, float)>& colourAt, float x0, float y0,
                   float x1, float y1) {
    int ix0, iy0, ix1, iy1;
    bounds(x0, y0, x1, y1, width_, height_, ix0, iy0, ix1, iy1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x)
            blend(x, y, colourAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
}

// The pitch is in bytes, so source rows may carry padding after their w pixels.
void Canvas::blit(const uint8_t* rgba, int w, int h, int pitch, int x, int y) {
    for (int j = 0; j < h; ++j) {
        const uint8_t* row = rgba + static_cast<size_t>(j) * pitch;
        for (int i = 0; i < w; ++i) {
            const uint8_t* s = row + i * 4;
            if (s[3] == 0) continue;
            blend(x + i, y + j, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, s[3] / 255.0f});
        }
    }
}

IntRect Canvas::opaqueBounds() const {
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = &pixels_[static_cast<size_t>(y) * width_ * 4];
        for (int x = 0; x < width_; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // maxX still at -1 means no visible pixel was found. Otherwise both ends are inclusive, so
    // columns 3 to 7 give a width of 5.
    if (maxX < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// Rows are copied without clipping, so r must lie inside this canvas, as a rectangle from
// opaqueBounds does.
Canvas Canvas::crop(IntRect r) const {
    Canvas out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(&out.pixels_[static_cast<size_t>(y) * r.w * 4],
                    &pixels_[(static_cast<size_t>(y + r.y) * width_ + r.x) * 4],
                    static_cast<size_t>(r.w) * 4);
    return out;
}

// Overwrites the target, transparent pixels included, instead of blending; pixels falling outside
// are skipped. Rotated, a 4x2 source fills a 2x4 region and its top-left pixel lands at (1, 0).
void Canvas::place(const Canvas& src, int x, int y, bool rotated) {
    for (int v = 0; v < src.height_; ++v) {
        for (int u = 0; u < src.width_; ++u) {
            // Turned clockwise, source pixel (u, v) lands at (h - 1 - v, u) of the region.
            int tx = rotated ? x + src.height_ - 1 - v : x + u;
            int ty = rotated ? y + u : y + v;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            std::memcpy(&pixels_[(static_cast<size_t>(ty) * width_ + tx) * 4],
                        &src.pixels_[(static_cast<size_t>(v) * src.width_ + u) * 4], 4);
        }
    }
}

// The factor must be at least 1. Leftover columns and rows are dropped: width 10 at factor 4 gives
// 2, read from the first 8 columns.
Canvas Canvas::shrunk(int factor) const {
    int w = std::max(1, width_ / factor), h = std::max(1, height_ / factor);
    Canvas out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    // Clamping matters when a side is shorter than the factor: the output is still
                    // one pixel there, and the edge pixel is read repeatedly.
                    int sx = std::min(width_ - 1, x * factor + i);
                    int sy = std::min(height_ - 1, y * factor + j);
                    const uint8_t* p = &pixels_[(static_cast<size_t>(sy) * width_ + sx) * 4];
                    float a = p[3] / 255.0f;
                    // Weighting by alpha keeps hidden colours of transparent pixels from tinting
                    // the edges. One opaque red pixel among four gives red 255 with alpha 64, not
                    // a darkened red.
                    acc[0] += p[0] * a;
                    acc[1] += p[1] * a;
                    acc[2] += p[2] * a;
                    acc[3] += a;
                }
            }
            uint8_t* o = &out.pixels_[(static_cast<size_t>(y) * w + x) * 4];
            float n = static_cast<float>(factor * factor);
            // A fully transparent block has no weight to divide by, so its colour stays at zero.
            if (acc[3] > 0) {
                for (int c = 0; c < 3; ++c)
                    o[c] =
                        static_cast<uint8_t>(std::lround(std::clamp(acc[c] / acc[3], 0.f, 255.f)));
            }
            o[3] = static_cast<uint8_t>(std::lround(acc[3] / n * 255.0f));
        }
    }
    return out;
}

}  // namespace content
