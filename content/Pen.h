// Draws outlined cartoon shapes in coordinates relative to a box: (0,0) its top-left corner,
// (1,1) its bottom-right corner. Lengths given as "r" are fractions of the box's shorter side.
#pragma once

#include <vector>

#include "content/Canvas.h"

namespace content {

struct Point {
    float x = 0, y = 0;
};

class Pen {
  public:
    Pen(Canvas& canvas, float x, float y, float w, float h);

    float x(float fx) const { return x0_ + fx * w_; }
    float y(float fy) const { return y0_ + fy * h_; }
    float len(float r) const { return r * side_; }
    float outline() const { return outline_; }
    void setOutline(float pixels) { outline_ = pixels; }

    // Each shape is painted twice: a dark rim outline() pixels wide, then its colour.
    void circle(float cx, float cy, float r, Colour c);
    void ellipse(float cx, float cy, float rx, float ry, Colour c);  // rx of width, ry of height
    void capsule(float x1, float y1, float x2, float y2, float r, Colour c);
    void box(float x1, float y1, float x2, float y2, float radius, Colour c);
    void polygon(const std::vector<Point>& points, Colour c);
    void ring(float cx, float cy, float r, float thickness, Colour c);
    // A soft radial glow without outline: full colour at the centre fading out at radius r.
    void glow(float cx, float cy, float r, Colour c, float hollow = 0);
    // A regular star with n points; inner is the inner radius as a fraction of r.
    void star(float cx, float cy, float r, int n, float inner, float turn, Colour c);

    Canvas& canvas() { return canvas_; }

  private:
    void paint(const std::function<float(float, float)>& d, float bx0, float by0, float bx1,
               float by1, Colour c);

    Canvas& canvas_;
    float x0_, y0_, w_, h_, side_, outline_;
};

}  // namespace content
