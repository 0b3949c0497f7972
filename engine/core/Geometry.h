// Points, sizes, rectangles, colours and 2D affine transforms in the engine's point space
// (origin bottom left, y up).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Plain value types for 2D layout and drawing. A Rect is a Vec2 corner plus a Size and computes
// its far edges on request; an Affine maps single points, or a whole Rect by way of its four
// corners. Comparisons are exact and member by member, so floats that differ by a rounding error
// are unequal. Sizes are stored as given, negative ones included.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// Closed rectangle: points on the edges are inside, and rectangles that only touch intersect.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }
    // Neighbours share their common edge: {0, 0, 10, 10} and {10, 0, 10, 10} both contain (10, 5).
    // With a negative width or height no point is inside, as the max edge lies below the min edge.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the answer. The strict < is what lets
        // touching edges count: with maxX 10 against minX 10 there is no gap.
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `inner`: (this * inner)(p) = this(inner(p)).
    constexpr Affine operator*(const Affine& m) const {
        // The translation of m passes through this one's a, b, c and d, so order matters: a scale
        // by 2 times a move by (3, 0) gives tx = 6, the reverse gives tx = 3.
        return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Affine inverted() const {
        float det = a * d - b * c;
        // A zero determinant means the plane was flattened to a line or a point, as by a scale of
        // 0. The caller gets the identity and no other sign of it.
        if (det == 0) return identity();
        float inv = 1.0f / det;
        // For x' = 2x + 6 with d = 2, det is 4 and inv 0.25, giving a = 0.5 and tx = -3; x' = 10
        // goes back to 2.
        return {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Axis-aligned box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed because a rotation can make a different one the extreme on
        // each side. A quarter turn to the left takes {0, 0, 4, 2} to {-2, 0, 2, 4}.
        Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                     apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace engine
