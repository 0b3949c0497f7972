// Outlined distance-field shapes in box-relative coordinates.
#include "content/Pen.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// Projects the point on the line through a and b, with h as the fraction of the way from a to b.
// Clamping h to 0..1 makes points past an end measure to that end, which gives capsules their
// round caps. When a and b coincide, h is 0 and the result is the plain distance to a.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    float dd = bax * bax + bay * bay;
    float h = dd > 0 ? std::clamp((pax * bax + pay * bay) / dd, 0.0f, 1.0f) : 0.0f;
    float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy);
}

constexpr float kPi = 3.14159265f;

}  // namespace

// The rim is 2.5% of the shorter side within 1.5 to 5 pixels: a side of 100 gives 2.5, a side of
// 40 is raised to 1.5, and from 200 up it stays 5.
Pen::Pen(Canvas& canvas, float x, float y, float w, float h)
    : canvas_(canvas), x0_(x), y0_(y), w_(w), h_(h), side_(std::min(w, h)) {
    outline_ = std::clamp(side_ * 0.025f, 1.5f, 5.0f);
}

// Takes d in canvas pixels, negative inside the shape, and bounds that enclose the shape without
// its rim. Subtracting outline_ from d grows the shape by that many pixels. The rim must go first,
// since the colour then covers all of it but the border; an outline of 0 leaves it out.
void Pen::paint(const std::function<float(float, float)>& d, float bx0, float by0, float bx1,
                float by1, Colour c) {
    float m = outline_ + 2;
    Colour rim = c.scaled(0.35f);
    if (outline_ > 0) {
        canvas_.fill([&](float px, float py) { return d(px, py) - outline_; }, bx0 - m, by0 - m,
                     bx1 + m, by1 + m, rim);
    }
    canvas_.fill(d, bx0 - 2, by0 - 2, bx1 + 2, by1 + 2, c);
}

void Pen::circle(float cx, float cy, float r, Colour c) {
    float px = x(cx), py = y(cy), pr = len(r);
    paint([=](float qx, float qy) { return std::hypot(qx - px, qy - py) - pr; }, px - pr, py - pr,
          px + pr, py + pr, c);
}

void Pen::ellipse(float cx, float cy, float rx, float ry, Colour c) {
    float px = x(cx), py = y(cy), ax = std::max(0.5f, rx * w_), ay = std::max(0.5f, ry * h_);
    // Scales the relative distance back to pixels by the smaller radius, so it is exact along the
    // shorter axis and an estimate elsewhere. The half-pixel minimum of both radii keeps the
    // divisions below from dividing by zero.
    float k = std::min(ax, ay);
    paint(
        [=](float qx, float qy) {
            float u = (qx - px) / ax, v = (qy - py) / ay;
            return (std::sqrt(u * u + v * v) - 1) * k;
        },
        px - ax, py - ay, px + ax, py + ay, c);
}

void Pen::capsule(float x1, float y1, float x2, float y2, float r, Colour c) {
    float ax = x(x1), ay = y(y1), bx = x(x2), by = y(y2), pr = len(r);
    paint([=](float qx, float qy) { return segmentDistance(qx, qy, ax, ay, bx, by) - pr; },
          std::min(ax, bx) - pr, std::min(ay, by) - pr, std::max(ax, bx) + pr,
          std::max(ay, by) + pr, c);
}

void Pen::box(float x1, float y1, float x2, float y2, float radius, Colour c) {
    float ax = x(std::min(x1, x2)), ay = y(std::min(y1, y2));
    float bx = x(std::max(x1, x2)), by = y(std::max(y1, y2));
    float cx = (ax + bx) / 2, cy = (ay + by) / 2, hx = (bx - ax) / 2, hy = (by - ay) / 2;
    // A radius above half the width or height would turn the inner box inside out, so it is capped
    // there.
    float rr = std::min({len(radius), hx, hy});
    paint(
        [=](float qx, float qy) {
            // Measures to the box shrunk by rr, then takes rr off again, which rounds the corners.
            // With hx = hy = 10 and rr = 4, the centre gives dx = dy = -6 and so -6 - 4 = -10.
            float dx = std::abs(qx - cx) - hx + rr, dy = std::abs(qy - cy) - hy + rr;
            float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - rr;
        },
        ax, ay, bx, by, c);
}

void Pen::polygon(const std::vector<Point>& points, Colour c) {
    if (points.size() < 3) return;
    std::vector<Point> p;
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    for (const Point& q : points) {
        p.push_back({x(q.x), y(q.y)});
        bx0 = std::min(bx0, p.back().x);
        by0 = std::min(by0, p.back().y);
        bx1 = std::max(bx1, p.back().x);
        by1 = std::max(by1, p.back().y);
    }
    // Only distances up to the outline and its soft edge change a pixel: edges farther away
    // than that from a pixel are not measured, which spares most of the work on large shapes.
    const float reach = outline_ + 2;
    paint(
        [p, reach](float qx, float qy) {
            float d = 1e9f;
            bool inside = false;
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if (qx >= std::min(p[i].x, p[j].x) - reach &&
                    qx <= std::max(p[i].x, p[j].x) + reach &&
                    qy >= std::min(p[i].y, p[j].y) - reach &&
                    qy <= std::max(p[i].y, p[j].y) + reach)
                    d = std::min(d, segmentDistance(qx, qy, p[j].x, p[j].y, p[i].x, p[i].y));
                // Counts the edges crossed by a ray to the right; an odd count means inside. The
                // first test also rules out level edges, whose division would be by zero, and
                // counts a corner shared by two edges once.
                if ((p[i].y > qy) != (p[j].y > qy) &&
                    qx < (p[j].x - p[i].x) * (qy - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                    inside = !inside;
            }
            return inside ? -d : d;
        },
        bx0, by0, bx1, by1, c);
}

void Pen::ring(float cx, float cy, float r, float thickness, Colour c) {
    float px = x(cx), py = y(cy), pr = len(r), ht = len(thickness) / 2;
    // The band is centred on r: r 0.4 with thickness 0.1 covers 0.35 to 0.45, with a rim on both
    // its edges.
    paint([=](float qx, float qy) { return std::abs(std::hypot(qx - px, qy - py) - pr) - ht; },
          px - pr - ht, py - pr - ht, px + pr + ht, py + pr + ht, c);
}

void Pen::glow(float cx, float cy, float r, Colour c, float hollow) {
    float px = x(cx), py = y(cy), pr = len(r);
    canvas_.shade(
        [=](float qx, float qy) {
            float d = std::hypot(qx - px, qy - py) / pr;
            if (d >= 1) return c.withAlpha(0);
            float a = 1 - d;
            // Moves the peak from the centre out to the fraction hollow of the radius, which must
            // stay below 1. With hollow 0.6, d = 0.8 gives a = 0.5, squared to a quarter of the
            // alpha, and the centre is clear.
            if (hollow > 0) a = std::max(0.0f, 1 - std::abs(d - hollow) / (1 - hollow));
            return c.withAlpha(c.a * a * a);
        },
        px - pr, py - pr, px + pr, py + pr);
}

void Pen::star(float cx, float cy, float r, int n, float inner, float turn, Colour c) {
    std::vector<Point> pts;
    // Undoes the box scaling that polygon applies, so the star stays regular in a box that isn't
    // square: at 200 by 100, r 0.5 becomes 0.25 and 0.5, both 50 pixels.
    float rx = r * side_ / w_, ry = r * side_ / h_;
    for (int i = 0; i < n * 2; ++i) {
        // Steps half a point at a time, alternating tips and notches. Since y runs down, the -kPi
        // / 2 puts the first tip at the top; turn is in whole turns, clockwise.
        float a = turn * 2 * kPi + kPi * static_cast<float>(i) / static_cast<float>(n) - kPi / 2;
        float k = (i % 2 == 0) ? 1.0f : inner;
        pts.push_back({cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k});
    }
    polygon(pts, c);
}

}  // namespace content
