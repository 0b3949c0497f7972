// The placeholder painters: one small drawing per kind of thing the game shows, varied by the
// frame's place in its animation (t from 0 to 1) and by a hash of its name.
#include "content/Painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "content/Pen.h"

namespace content {

namespace {

// Draws placeholder pictures in code. paintFrame and paintPicture make a canvas and choose a phase
// and a seed name; paintShape then looks up the style's shape in a fixed table and calls that
// painter with a Ctx holding the pen, style, phase and seed. Painters mostly work in fractions of
// the box, with y growing downwards, and draw back to front, so the order of their calls decides
// what covers what. Movement comes from the phase and variety from the hashed name, so equal input
// gives an equal drawing.
constexpr float kPi = 3.14159265f;

const Colour kWhite = Colour::hex("#ffffff");
const Colour kInk = Colour::hex("#1a1a22");
const Colour kSkin = Colour::hex("#f3c79a");
const Colour kRed = Colour::hex("#e03030");

// Everything a painter gets for one drawing. It owns nothing: the references must stay valid until
// the painter returns, which matters where a painter builds a second Ctx for another one.
struct Ctx {
    Pen& p;
    const Style& s;
    float t;
    uint32_t seed;
    TextRenderer& text;
    Canvas& canvas;
    IntRect box;

    Colour c() const { return s.colour; }
    Colour a() const { return s.accent; }
    // Sine measured in whole turns. With a whole k the motion closes on itself, as t = 0 and t = 1
    // give the same value; offset shifts the start, so 0.25 begins at the peak.
    float sn(float k = 1, float offset = 0) const { return std::sin(2 * kPi * (t * k + offset)); }
    // A pseudo-random number in [0, 1) fixed by the name and i.
    float rnd(uint32_t i) const {
        // The index is spread over all bits before it meets the seed, so neighbouring values of i
        // give unrelated numbers. Unsigned overflow wraps by definition and is part of the mixing.
        uint32_t v = seed ^ (i * 0x9e3779b9u);
        v ^= v >> 16;
        v *= 0x7feb352du;
        v ^= v >> 15;
        v *= 0x846ca68bu;
        v ^= v >> 16;
        // 24 bits fit a float exactly, so the largest result stays below 1. Callers rely on that:
        // 3 + int(rnd * 3) can be 3, 4 or 5 but not 6.
        return static_cast<float>(v & 0xffffff) / 16777216.0f;
    }
    // Poses are space-separated words, such as "winged hit".
    bool pose(const char* name) const {
        // The added spaces make the search match whole words, so "hit" is not found in
        // "shieldhit", and the first and last words need no special case.
        std::string words = " " + s.pose + " ";
        return words.find(" " + std::string(name) + " ") != std::string::npos;
    }
};

using ShapeFn = void (*)(Ctx&);

// look runs from -1 (left) to 1 (right). The shift of 0.35 radii plus the pupil's own 0.5 comes to
// 0.85, which keeps the pupil inside the white.
void eye(Pen& p, float x, float y, float r, float look, bool angry = false) {
    p.circle(x, y, r, kWhite);
    // Radii are scaled by len, positions by the box width, so the ratio turns a share of the
    // radius into a horizontal position. The floor of 1 guards against dividing by the width of an
    // empty box.
    p.circle(x + look * r * 0.35f * p.len(1) / std::max(1.0f, p.x(1) - p.x(0)), y, r * 0.5f, kInk);
    if (angry) p.capsule(x - r * 0.6f, y - r * 1.2f, x + r * 0.4f, y - r * 0.7f, r * 0.22f, kInk);
}

// Two eyes at x1 and x2, level at y.
void eyes(Pen& p, float x1, float x2, float y, float r, float look, bool angry = false) {
    eye(p, x1, y, r, look, angry);
    eye(p, x2, y, r, look, angry);
}

void crossEye(Pen& p, float x, float y, float r) {
    p.capsule(x - r, y - r, x + r, y + r, r * 0.3f, kInk);
    p.capsule(x - r, y + r, x + r, y - r, r * 0.3f, kInk);
}

// maxW and maxH are shares of the box, turned into pixels before a size between 8 and 64 is
// sought. The word is centred on (cx, cy).
void drawWord(Ctx& c, float cx, float cy, float maxW, float maxH, const std::string& word) {
    if (word.empty()) return;
    int w = static_cast<int>(maxW * static_cast<float>(c.box.w));
    int h = static_cast<int>(maxH * static_cast<float>(c.box.h));
    int size = c.text.fittingSize(word, w, h, 8, 64);
    // A size of 0 leaves the word out and the rest of the picture stands.
    if (size == 0) return;
    Canvas t = c.text.render(word, size);
    // Half the rendered word's size is taken off to centre it; the row length is four bytes a
    // pixel.
    c.canvas.blit(t.pixels().data(), t.width(), t.height(), t.width() * 4,
                  static_cast<int>(c.p.x(cx)) - t.width() / 2,
                  static_cast<int>(c.p.y(cy)) - t.height() / 2);
}

// --- characters ---------------------------------------------------------------------------------

void hero(Ctx& c) {
    // The pose only chooses the feet, hands, bob and body colour; one shared sequence below then
    // draws every pose. The first matching branch wins, and a pose with no branch keeps the
    // standing values set here.
    Pen& p = c.p;
    float t = c.t, bob = 0;
    Point footA{0.4f, 0.97f}, footB{0.6f, 0.97f}, handBack{0.36f, 0.6f}, handFront{0.64f, 0.6f};
    Colour body = c.c();
    bool hurt = c.pose("hurt");
    if (c.pose("run") || c.pose("statue")) {
        // Each hand swings against the foot of its own side. The bob takes the absolute value of a
        // double-speed sine, so the body only ever moves down from rest.
        float s = c.sn();
        bob = 0.012f * std::abs(c.sn(2));
        footA = {0.5f + 0.2f * s, 0.97f};
        footB = {0.5f - 0.2f * s, 0.97f};
        handBack = {0.5f - 0.17f * s, 0.6f};
        handFront = {0.5f + 0.17f * s, 0.6f};
    } else if (c.pose("jump")) {
        // The jump has an airborne part up to 0.58 and a landing part after it. In each, k goes
        // from 0 up to 1 and back: at t = 0.29 the feet are at their highest, 0.83 and 0.77.
        if (t < 0.58f) {
            float k = std::sin(kPi * t / 0.58f);
            footA = {0.36f, 0.95f - 0.12f * k};
            footB = {0.62f, 0.93f - 0.16f * k};
            handBack = {0.28f, 0.3f - 0.08f * k};
            handFront = {0.72f, 0.3f - 0.08f * k};
        } else {
            float k = std::sin(kPi * (t - 0.58f) / 0.42f);
            // y grows downwards, so this bob sinks the body into a crouch over planted feet.
            bob = 0.07f * k;
            footA = {0.3f, 0.97f};
            footB = {0.7f, 0.97f};
            handBack = {0.22f, 0.55f + bob};
            handFront = {0.78f, 0.55f + bob};
        }
    } else if (c.pose("punch")) {
        float ext = std::sin(kPi * t);
        footA = {0.36f, 0.97f};
        footB = {0.66f, 0.97f};
        handBack = {0.4f, 0.55f};
        handFront = {0.58f + 0.36f * ext, 0.44f};
    } else if (c.pose("combo")) {
        // ext is 0 at t = 0, 0.25, 0.5 and 0.75, the moments when the striking hand changes, so
        // the swap happens while the arm is drawn in. At t = 0.125 the front hand is fully out at
        // x = 0.94.
        float ext = std::abs(c.sn(2));
        bool front = static_cast<int>(t * 4) % 2 == 0;
        footA = {0.34f, 0.97f};
        footB = {0.68f, 0.97f};
        handBack = front ? Point{0.42f, 0.55f} : Point{0.58f + 0.36f * ext, 0.36f};
        handFront = front ? Point{0.58f + 0.36f * ext, 0.46f} : Point{0.45f, 0.55f};
    } else if (hurt) {
        body = body.mixed(kRed, 0.55f);
        footA = {0.34f, 0.97f};
        footB = {0.62f, 0.97f};
        handBack = {0.18f, 0.3f};
        handFront = {0.8f, 0.32f};
    } else if (c.pose("wave")) {
        handFront = {0.78f + 0.1f * c.sn(), 0.12f};
    } else if (c.pose("throw")) {
        handFront = {0.72f, 0.06f};
    }
    float legR = 0.075f, armR = 0.06f;
    // The far arm comes before the body and the near arm after the head, which gives the figure
    // its depth; the far one is also darker.
    p.capsule(0.37f, 0.4f + bob, handBack.x, handBack.y, armR, body.scaled(0.8f));
    p.circle(handBack.x, handBack.y, 0.075f, kSkin.scaled(0.9f));
    p.capsule(0.43f, 0.66f + bob, footA.x, footA.y - 0.03f, legR, c.a());
    p.capsule(0.57f, 0.66f + bob, footB.x, footB.y - 0.03f, legR, c.a());
    p.box(0.3f, 0.3f + bob, 0.7f, 0.7f + bob, 0.12f, body);
    p.box(0.3f, 0.6f + bob, 0.7f, 0.68f + bob, 0.02f, c.a().scaled(0.6f));
    p.circle(0.5f, 0.16f + bob, 0.22f, kSkin);
    p.box(0.3f, 0.02f + bob, 0.7f, 0.1f + bob, 0.05f, c.a());
    if (hurt) {
        crossEye(p, 0.58f, 0.16f + bob, 0.035f);
        crossEye(p, 0.7f, 0.16f + bob, 0.035f);
    } else {
        eye(p, 0.58f, 0.16f + bob, 0.05f, 1);
        eye(p, 0.7f, 0.16f + bob, 0.05f, 1);
    }
    p.capsule(0.63f, 0.4f + bob, handFront.x, handFront.y, armR, body);
    p.circle(handFront.x, handFront.y, 0.08f, kSkin);
    // Poses match as whole words, so "shieldhit" must be asked for by itself. Neither word moves a
    // limb: the shield is laid over whatever stance was drawn.
    if (c.pose("shield") || c.pose("shieldhit")) {
        Colour steel = Colour::hex("#9fb3c8");
        Colour sh = c.pose("shieldhit") ? kWhite : steel;
        p.ellipse(0.82f, 0.5f, 0.16f, 0.3f, sh);
        p.ellipse(0.82f, 0.5f, 0.08f, 0.15f, sh.scaled(0.7f));
    }
}

void grum(Ctx& c) {
    Pen& p = c.p;
    Colour skin = c.c();
    // The slide is a separate side view and returns before the front view below.
    if (c.pose("slide")) {
        float k = c.sn();
        for (int i = 0; i < 4; ++i)
            p.capsule(0.02f, 0.3f + 0.15f * i, 0.18f + 0.06f * k, 0.3f + 0.15f * i, 0.02f,
                      kWhite.withAlpha(0.8f));
        p.capsule(0.3f, 0.78f, 0.12f, 0.9f, 0.08f, c.a());
        p.ellipse(0.55f, 0.62f, 0.36f, 0.26f, skin);
        p.circle(0.84f, 0.42f, 0.2f, skin);
        eye(p, 0.86f, 0.38f, 0.05f, 1, true);
        p.capsule(0.7f, 0.6f, 0.95f, 0.7f + 0.05f * k, 0.07f, skin.scaled(0.85f));
        return;
    }
    float k = std::sin(kPi * c.t);
    // Both fists come down and go up once per animation: 0.12 at t = 0, 0.62 at t = 0.5.
    float fistY = 0.12f + 0.5f * k;
    p.capsule(0.3f, 0.45f, 0.14f, fistY, 0.09f, skin.scaled(0.85f));
    p.capsule(0.7f, 0.45f, 0.86f, fistY, 0.09f, skin.scaled(0.85f));
    p.capsule(0.38f, 0.8f, 0.34f, 0.96f, 0.1f, c.a());
    p.capsule(0.62f, 0.8f, 0.66f, 0.96f, 0.1f, c.a());
    p.ellipse(0.5f, 0.6f, 0.34f, 0.3f, skin);
    p.ellipse(0.5f, 0.66f, 0.2f, 0.16f, skin.scaled(1.25f));
    p.circle(0.5f, 0.25f, 0.18f, skin);
    eyes(p, 0.43f, 0.57f, 0.23f, 0.05f, 0, true);
    p.capsule(0.43f, 0.33f, 0.57f, 0.33f, 0.02f, kInk);
    p.circle(0.14f, fistY, 0.12f, skin.scaled(0.7f));
    p.circle(0.86f, fistY, 0.12f, skin.scaled(0.7f));
}

void humanoid(Ctx& c) {
    Pen& p = c.p;
    float s = c.sn();
    float lift = c.pose("jump") ? 0.22f * std::abs(std::sin(kPi * c.t)) : 0.0f;
    float sq = c.pose("jump") ? 0.78f : 1.0f;  // the figure fits under its highest hop
    // Without "jump" this returns y unchanged. With it, heights shrink to 78% and shift down to
    // make headroom: the crown at 0.05 becomes 0.259, and at the full lift of 0.22 it is still
    // inside the box at 0.039. Any new part of the figure has to go through Y, or it will come
    // loose in the hop.
    auto Y = [&](float y) { return 0.22f + (y - 0.22f) * sq + (1 - sq) * 0.78f - lift; };
    bool big = c.pose("big");
    float w = big ? 0.34f : 0.24f;
    // The legs swing by opposite amounts from one shared sine.
    p.capsule(0.45f, Y(0.68f), 0.45f + 0.15f * s, Y(0.96f), 0.07f, c.a().scaled(0.7f));
    p.capsule(0.55f, Y(0.68f), 0.55f - 0.15f * s, Y(0.96f), 0.07f, c.a().scaled(0.7f));
    p.capsule(0.5f - w, Y(0.4f), 0.3f - w * 0.5f, Y(0.62f + 0.05f * s), 0.06f, c.c().scaled(0.8f));
    p.box(0.5f - w, Y(0.32f), 0.5f + w, Y(0.72f), 0.1f, c.c());
    p.ellipse(0.5f, Y(0.18f), big ? 0.26f : 0.22f, 0.13f * sq, c.c().scaled(1.15f));
    eyes(p, 0.4f, 0.55f, Y(0.17f), 0.05f, -1, true);
    p.capsule(0.5f + w, Y(0.4f), 0.72f + w * 0.5f, Y(0.62f - 0.05f * s), 0.06f, c.c().scaled(0.9f));
    if (c.pose("trident")) {
        p.capsule(0.14f, Y(0.95f), 0.14f, Y(0.08f), 0.025f, c.a());
        for (float dx : {-0.08f, 0.0f, 0.08f})
            p.capsule(0.14f + dx, Y(0.16f), 0.14f + dx, Y(0.04f), 0.02f, c.a());
    }
    p.box(0.5f - w, Y(0.58f), 0.5f + w, Y(0.64f), 0.02f, c.a());
}

// --- enemies ------------------------------------------------------------------------------------

void eyeball(Ctx& c) {
    Pen& p = c.p;
    // The gaze wanders between -1.0 and -0.2, so the eye keeps looking to the left.
    float look = -0.6f + 0.4f * c.sn();
    // The pose words are independent and can be combined. Stalks and wings are drawn before the
    // body, which hides their roots.
    if (c.pose("stalks"))
        for (int i = 0; i < 4; ++i) {
            // A quarter turn between neighbours makes the stalks sway one after another.
            float x = 0.3f + 0.13f * i, tip = x + 0.05f * c.sn(1, i * 0.25f);
            p.capsule(x, 0.3f, tip, 0.08f, 0.025f, c.c().scaled(0.8f));
            eye(p, tip, 0.08f, 0.055f, look);
        }
    if (c.pose("wings")) {
        float f = 0.2f * c.sn();
        p.polygon({{0.3f, 0.45f}, {0.0f, 0.2f + f}, {0.1f, 0.65f}}, c.a());
        p.polygon({{0.7f, 0.45f}, {1.0f, 0.2f + f}, {0.9f, 0.65f}}, c.a());
    }
    p.ellipse(0.5f, 0.6f, 0.36f, c.pose("stalks") ? 0.36f : 0.38f, c.c());
    if (c.pose("two")) {
        eye(p, 0.36f, 0.55f, 0.14f, look);
        eye(p, 0.64f, 0.55f, 0.14f, look);
    } else {
        eye(p, 0.46f, 0.55f, 0.2f, look);
    }
    p.capsule(0.38f, 0.84f, 0.62f, 0.84f + 0.03f * c.sn(), 0.02f, kInk);
}

void beast(Ctx& c) {
    Pen& p = c.p;
    float s = c.sn();
    for (int i = 0; i < 4; ++i) {
        // Even and odd legs take opposite signs, so neighbours swing apart.
        float x = 0.35f + 0.13f * i, sw = (i % 2 ? s : -s) * 0.07f;
        p.capsule(x, 0.6f, x + sw, 0.94f, 0.05f, c.c().scaled(0.75f));
    }
    p.capsule(0.85f, 0.45f, 0.98f, 0.25f + 0.1f * s, 0.035f, c.c().scaled(0.8f));
    p.ellipse(0.56f, 0.5f, 0.32f, 0.24f, c.c());
    p.ellipse(0.56f, 0.58f, 0.2f, 0.1f, c.a());
    p.polygon({{0.18f, 0.2f}, {0.24f, 0.04f}, {0.3f, 0.22f}}, c.c().scaled(0.8f));
    p.ellipse(0.22f, 0.38f, 0.16f, 0.2f, c.c().scaled(1.1f));
    if (c.pose("horn")) p.polygon({{0.08f, 0.34f}, {0.0f, 0.1f}, {0.16f, 0.3f}}, kWhite);
    eye(p, 0.18f, 0.33f, 0.06f, -1, true);
    p.polygon({{0.06f, 0.46f}, {0.2f, 0.44f}, {0.1f, 0.52f}}, kWhite);
}

void blob(Ctx& c) {
    Pen& p = c.p;
    float s = c.sn();
    for (int i = 0; i < 2; ++i) {
        float x = 0.2f + 0.14f * i, tip = x - 0.04f + 0.04f * c.sn(1, 0.3f * i);
        p.capsule(x, 0.45f, tip, 0.12f, 0.03f, c.c().scaled(0.8f));
        eye(p, tip, 0.12f, 0.07f, -1);
    }
    // The width gains what the height loses, which reads as a soft body squashing: 0.49 by 0.27 at
    // one end, 0.43 by 0.33 at the other.
    p.ellipse(0.52f, 0.66f, 0.46f + 0.03f * s, 0.3f - 0.03f * s, c.c());
    for (int i = 0; i < 4; ++i)
        p.circle(0.3f + 0.15f * i, 0.56f + 0.05f * c.sn(1, i * 0.2f), 0.05f, c.a());
    p.capsule(0.1f, 0.8f, 0.3f, 0.82f, 0.02f, kInk);
}

// One wing goes in before the body and one after it. Their tips move against each other: with flap
// at 1 the far tip is at y = 0.85 and the near one at 0.15, with flap at 0 they are at 0.05 and
// 0.95.
void bird(Ctx& c) {
    Pen& p = c.p;
    float flap = 0.5f + 0.5f * c.sn();
    p.polygon({{0.8f, 0.55f}, {1.0f, 0.4f}, {0.98f, 0.72f}}, c.a());
    p.polygon({{0.45f, 0.5f}, {0.62f, 0.5f}, {0.78f, 0.05f + 0.8f * flap}}, c.c().scaled(0.75f));
    p.ellipse(0.56f, 0.56f, 0.28f, 0.22f, c.c());
    if (c.pose("bee"))
        for (int i = 0; i < 3; ++i)
            p.capsule(0.48f + 0.1f * i, 0.4f, 0.48f + 0.1f * i, 0.72f, 0.03f, kInk);
    p.ellipse(0.26f, 0.46f, 0.15f, 0.2f, c.c().scaled(1.1f));
    p.polygon({{0.14f, 0.42f}, {0.0f, 0.5f}, {0.14f, 0.56f}}, c.a().scaled(0.9f));
    eye(p, 0.24f, 0.42f, 0.06f, -1, true);
    p.polygon({{0.5f, 0.5f}, {0.66f, 0.5f}, {0.6f, 0.95f - 0.8f * flap}}, c.c().scaled(0.9f));
}

void spider(Ctx& c) {
    Pen& p = c.p;
    // Eight legs unless the pose says five or six. The count must stay above 1, because legs - 1
    // divides below to spread the knees from 0.2 to 0.8.
    int legs = c.pose("five") ? 5 : (c.pose("six") ? 6 : 8);
    for (int i = 0; i < legs; ++i) {
        float x = 0.2f + 0.6f * static_cast<float>(i) / static_cast<float>(legs - 1);
        // Every second leg is half a turn out of step.
        float sw = 0.05f * c.sn(1, 0.5f * (i % 2));
        p.capsule(0.5f, 0.5f, x, 0.2f + sw, 0.03f, c.c().scaled(0.7f));
        p.capsule(x, 0.2f + sw, x + (x - 0.5f) * 0.3f, 0.95f, 0.03f, c.c().scaled(0.7f));
    }
    p.ellipse(0.62f, 0.45f, 0.24f, 0.3f, c.c());
    p.ellipse(0.62f, 0.45f, 0.1f, 0.14f, c.a());
    p.ellipse(0.32f, 0.55f, 0.16f, 0.2f, c.c().scaled(1.1f));
    eye(p, 0.26f, 0.5f, 0.05f, -1);
    eye(p, 0.36f, 0.5f, 0.05f, -1);
}

void spiky(Ctx& c) {
    Pen& p = c.p;
    p.star(0.5f, 0.5f, 0.48f, 14, 0.72f, c.t / 14, c.c());
    p.circle(0.5f, 0.5f, 0.3f, c.a());
    eyes(p, 0.4f, 0.6f, 0.46f, 0.08f, -1, true);
}

// A body of round segments from the tail (last) to the head (first), swaying as a wave.
void segments(Ctx& c, int n, int first, float x0, float step, float sway, float r0, float dr) {
    // Counting down draws the parts nearest the head last, so they overlap those behind. A caller
    // that draws its own head passes first = 1 to leave part 0 out.
    for (int i = n - 1; i >= first; --i) {
        // The offsets run over one whole turn along the body, so a full wave travels through it.
        float x = x0 + step * i, y = 0.55f + sway * c.sn(1, i / static_cast<float>(n));
        c.p.circle(x, y, r0 - dr * i, i % 2 ? c.c() : c.a());
    }
}

void worm(Ctx& c) {
    Pen& p = c.p;
    segments(c, 6, 1, 0.12f, 0.15f, 0.2f, 0.36f, 0.0f);
    // This stands exactly where segments would put part 0, x0 and the same sway at offset 0, but
    // larger. A change to the arguments above has to be repeated here and for the eye.
    p.circle(0.12f, 0.55f + 0.2f * c.sn(), 0.42f, c.a());
    eye(p, 0.1f, 0.5f + 0.2f * c.sn(), 0.12f, -1, true);
}

void balloon(Ctx& c) {
    Pen& p = c.p;
    float sway = 0.04f * c.sn();
    // Only the upper ends of the ropes follow the sway; the basket stays still, so the balloon
    // seems to pull at it.
    p.capsule(0.3f + sway, 0.55f, 0.42f, 0.78f, 0.01f, kInk);
    p.capsule(0.7f + sway, 0.55f, 0.58f, 0.78f, 0.01f, kInk);
    p.ellipse(0.5f + sway, 0.32f, 0.36f, 0.3f, c.c());
    p.ellipse(0.5f + sway, 0.32f, 0.12f, 0.3f, c.a());
    p.box(0.38f, 0.76f, 0.62f, 0.96f, 0.05f, Colour::hex("#8a5a2b"));
    eyes(p, 0.42f + sway, 0.58f + sway, 0.3f, 0.05f, -1, true);
}

void rocket(Ctx& c) {
    Pen& p = c.p;
    // The flame flickers three times per animation, its radius going between 0.15 and 0.3. It is
    // drawn first, so the hull covers its front half.
    float fl = 0.5f + 0.5f * c.sn(3);
    p.circle(0.88f, 0.5f, 0.15f + 0.15f * fl, Colour::hex("#ffb020"));
    p.polygon({{0.7f, 0.3f}, {0.86f, 0.05f}, {0.86f, 0.35f}}, c.a());
    p.polygon({{0.7f, 0.7f}, {0.86f, 0.95f}, {0.86f, 0.65f}}, c.a());
    p.capsule(0.2f, 0.5f, 0.82f, 0.5f, 0.36f, c.c());
    p.polygon({{0.2f, 0.2f}, {0.0f, 0.5f}, {0.2f, 0.8f}}, c.a());
    eye(p, 0.32f, 0.45f, 0.14f, -1, true);
}

void frog(Ctx& c) {
    Pen& p = c.p;
    // Two hops per animation. The feet stay at y = 0.96 while everything else rises, so the legs
    // stretch.
    float hop = 0.15f * std::abs(std::sin(kPi * c.t * 2));
    p.capsule(0.22f, 0.8f - hop, 0.1f, 0.96f, 0.06f, c.c().scaled(0.8f));
    p.capsule(0.78f, 0.8f - hop, 0.9f, 0.96f, 0.06f, c.c().scaled(0.8f));
    p.ellipse(0.5f, 0.62f - hop, 0.42f, 0.26f, c.c());
    p.ellipse(0.5f, 0.7f - hop, 0.26f, 0.14f, c.a());
    eye(p, 0.3f, 0.34f - hop, 0.14f, -1);
    eye(p, 0.7f, 0.34f - hop, 0.14f, -1);
    p.capsule(0.3f, 0.6f - hop, 0.7f, 0.6f - hop, 0.015f, kInk);
}

void cloudy(Ctx& c) {
    Pen& p = c.p;
    const float puffs[5][3] = {{0.25f, 0.55f, 0.22f},
                               {0.45f, 0.38f, 0.3f},
                               {0.68f, 0.45f, 0.26f},
                               {0.8f, 0.62f, 0.18f},
                               {0.45f, 0.65f, 0.25f}};
    // Each puff grows and shrinks by 6%, a fifth of a turn after the one before, so the outline
    // seems to roll.
    for (int i = 0; i < 5; ++i)
        p.circle(puffs[i][0], puffs[i][1], puffs[i][2] * (1 + 0.06f * c.sn(1, i * 0.2f)), c.c());
    if (c.pose("angry")) {
        eyes(p, 0.38f, 0.58f, 0.5f, 0.08f, -1, true);
        p.polygon({{0.5f, 0.72f}, {0.42f, 0.98f}, {0.56f, 0.84f}}, c.a());
    } else {
        p.ellipse(0.5f, 0.72f, 0.3f, 0.06f, c.a().withAlpha(0.6f));
    }
}

void tornado(Ctx& c) {
    Pen& p = c.p;
    // Layers go from the foot upwards, widening from 0.1 to 0.43. The sway is multiplied by i / 7,
    // so the foot stays on its spot while the top swings most.
    for (int i = 0; i < 7; ++i) {
        float y = 0.9f - 0.12f * i, rx = 0.1f + 0.055f * i;
        p.ellipse(0.5f + 0.12f * c.sn(1, i / 7.0f) * (i / 7.0f), y, rx, 0.07f,
                  i % 2 ? c.c() : c.a());
    }
    eyes(p, 0.44f, 0.56f, 0.3f, 0.05f, -1, true);
}

void crab(Ctx& c) {
    Pen& p = c.p;
    // Shifted to run from 0 to 0.06, so the two claw halves open away from each other and never
    // cross.
    float pinch = 0.06f * (0.5f + 0.5f * c.sn(2));
    for (int i = 0; i < 3; ++i)
        p.capsule(0.3f + 0.1f * i, 0.7f, 0.22f + 0.12f * i, 0.96f, 0.025f, c.c().scaled(0.7f));
    p.ellipse(0.62f, 0.42f, 0.32f, 0.34f, c.a());
    p.ring(0.62f, 0.42f, 0.16f, 0.05f, c.a().scaled(0.7f));
    p.ellipse(0.34f, 0.64f, 0.2f, 0.16f, c.c());
    p.capsule(0.25f, 0.6f, 0.1f, 0.45f, 0.04f, c.c());
    p.polygon({{0.1f, 0.45f}, {0.0f, 0.3f - pinch}, {0.06f, 0.44f}}, c.c().scaled(1.1f));
    p.polygon({{0.1f, 0.45f}, {0.0f, 0.58f + pinch}, {0.06f, 0.46f}}, c.c().scaled(1.1f));
    eye(p, 0.28f, 0.5f, 0.06f, -1);
}

void fish(Ctx& c) {
    Pen& p = c.p;
    // u moves the upper and lower tips in mirror image, so the body narrows and widens as the tail
    // beats.
    float u = 0.12f * c.sn();
    p.capsule(0.75f, 0.5f, 1.0f, 0.45f - u, 0.025f, c.c().scaled(0.7f));
    p.polygon({{0.02f, 0.5f}, {0.42f, 0.08f + u}, {0.8f, 0.5f}, {0.42f, 0.92f - u}}, c.c());
    p.ellipse(0.38f, 0.5f, 0.16f, 0.12f, c.a());
    eye(p, 0.18f, 0.44f, 0.05f, -1, true);
    eye(p, 0.18f, 0.56f, 0.05f, -1, true);
}

void octopus(Ctx& c) {
    Pen& p = c.p;
    for (int i = 0; i < 6; ++i) {
        // Each arm bends to one side at the joint and to the other at its end, and the six offsets
        // spread one wave across all arms.
        float x = 0.2f + 0.12f * i, w = 0.07f * c.sn(1, i / 6.0f);
        p.capsule(x, 0.55f, x + w, 0.75f, 0.05f, c.c().scaled(0.85f));
        p.capsule(x + w, 0.75f, x - w, 0.96f, 0.04f, c.c().scaled(0.85f));
    }
    p.ellipse(0.5f, 0.36f, 0.34f, 0.32f, c.c());
    for (int i = 0; i < 3; ++i)
        p.circle(0.35f + 0.15f * i, 0.2f, 0.04f, c.a());
    eyes(p, 0.38f, 0.62f, 0.42f, 0.09f, -1, true);
}

void snake(Ctx& c) {
    Pen& p = c.p;
    // The radius shrinks by 0.02 a part, from 0.32 at part 1 to 0.18 at part 8. Part 0 is left to
    // the head drawn below, which does not sway with the body.
    segments(c, 9, 1, 0.12f, 0.1f, 0.22f, 0.34f, 0.02f);
    p.capsule(0.02f, 0.58f, 0.0f, 0.64f + 0.04f * c.sn(3), 0.03f, kRed);
    p.ellipse(0.12f, 0.55f, 0.12f, 0.3f, c.c().scaled(1.1f));
    eye(p, 0.1f, 0.45f, 0.08f, -1, true);
}

void seaWave(Ctx& c) {
    Pen& p = c.p;
    float s = 0.05f * c.sn();
    p.polygon({{0.0f, 1.0f},
               {0.05f, 0.6f},
               {0.2f, 0.3f + s},
               {0.45f, 0.08f},
               {0.7f, 0.1f - s},
               {0.9f, 0.3f},
               {0.72f, 0.35f},
               {0.62f, 0.5f + s},
               {0.9f, 0.75f},
               {1.0f, 1.0f}},
              c.c());
    for (int i = 0; i < 4; ++i)
        p.circle(0.4f + 0.14f * i, 0.1f + 0.04f * c.sn(1, i * 0.25f), 0.08f, c.a());
    // highWave draws through this painter and sets "plain" to get the water without a face.
    if (!c.pose("plain")) {
        eyes(p, 0.35f, 0.5f, 0.45f, 0.08f, -1, true);
    }
}

void heads(Ctx& c) {
    Pen& p = c.p;
    for (int i = 0; i < 3; ++i) {
        // A third of a turn between the heads makes them bob in succession.
        float x = 0.22f + 0.28f * i, top = 0.22f + 0.1f * c.sn(1, i / 3.0f);
        Colour col = i == 1 ? c.a() : c.c();
        p.capsule(x, 0.96f, x, top + 0.1f, 0.08f, col.scaled(0.8f));
        p.ellipse(x, top, 0.15f, 0.17f, col);
        eye(p, x - 0.04f, top - 0.02f, 0.05f, -1, true);
    }
}

// --- scenery and objects
// --------------------------------------------------------------------------

void block(Ctx& c) {
    Pen& p = c.p;
    // The body starts at 0.22 and the cap, drawn last, reaches down to 0.32; the overlap hides the
    // body's upper edge.
    p.box(0.0f, 0.22f, 1.0f, 1.0f, 0.08f, c.c());
    for (float y : {0.5f, 0.75f})
        p.capsule(0.04f, y, 0.96f, y, 0.012f, c.c().scaled(0.6f));
    for (int i = 0; i < 3; ++i) {
        // The middle joint is moved by 0.1, giving 0.25, 0.6 and 0.75.
        float x = 0.25f + 0.25f * i + (i % 2 ? 0.1f : 0.0f);
        p.capsule(x, 0.52f, x, 0.73f, 0.012f, c.c().scaled(0.6f));
    }
    p.box(0.0f, 0.0f, 1.0f, 0.32f, 0.1f, c.a());
}

void bush(Ctx& c) {
    Pen& p = c.p;
    // The bush swells and shrinks once: 0.55 of full size at t = 0, full at t = 0.5.
    float g = 0.55f + 0.45f * std::sin(kPi * c.t);
    std::vector<Point> pts;
    int spikes = 11;
    // 23 points run from left to right over the half circle above the bottom edge. Even ones are
    // tips and odd ones notches at 0.72 of the radius, so the outline both starts and ends on a
    // tip.
    for (int i = 0; i <= spikes * 2; ++i) {
        float a = kPi + kPi * static_cast<float>(i) / static_cast<float>(spikes * 2);
        float r = (i % 2 ? 0.72f : 1.0f) * g;
        pts.push_back({0.5f + 0.5f * r * std::cos(a), 1.0f + r * std::sin(a)});
    }
    p.polygon(pts, c.c());
    for (int i = 0; i < 5; ++i)
        p.circle(0.3f + 0.1f * i, 1.0f - g * (0.35f + 0.2f * c.rnd(i)), 0.05f, c.a());
}

void crystal(Ctx& c) {
    Pen& p = c.p;
    // The added twelfth makes a twelve-frame animation end at full height: its last t is 11/12,
    // which gives exactly 1, while its first frame stands at 0.3125.
    float g = c.pose("grow") ? 0.25f + 0.75f * (c.t + 1.0f / 12.0f) : 1.0f;
    int n = 3 + static_cast<int>(c.rnd(1) * 3);
    for (int i = 0; i < n; ++i) {
        // Each crystal stands at the middle of an equal slot; three of them stand at about 0.27,
        // 0.5 and 0.73.
        float x = 0.15f + 0.7f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        // Heights draw from indices 10 up and leans from 20 up, so the two do not follow each
        // other. The indices must stay fixed, or a named crystal would change its look.
        float h = g * (0.5f + 0.5f * c.rnd(10 + i)), w = 0.45f / static_cast<float>(n) + 0.04f;
        float lean = (c.rnd(20 + i) - 0.5f) * 0.15f;
        Colour col = i % 2 ? c.c() : c.c().scaled(1.2f);
        p.polygon({{x - w, 1.0f},
                   {x - w * 0.9f + lean, 1.0f - h * 0.8f},
                   {x + lean, 1.0f - h},
                   {x + w * 0.9f + lean, 1.0f - h * 0.8f},
                   {x + w, 1.0f}},
                  col);
        p.capsule(x + lean * 0.5f, 1.0f - h * 0.75f, x, 0.98f, 0.015f, c.a());
    }
}

void thunderCloud(Ctx& c) {
    Pen& p = c.p;
    // Three flashes per animation; the threshold below zero keeps the bolt lit for about 60% of
    // each.
    bool flash = c.sn(3) > -0.3f;
    if (flash)
        p.polygon({{0.5f, 0.35f},
                   {0.36f, 0.65f},
                   {0.5f, 0.63f},
                   {0.4f, 0.98f},
                   {0.68f, 0.55f},
                   {0.54f, 0.57f},
                   {0.64f, 0.35f}},
                  c.a());
    // Both ends of a streak use the same random number, so all streaks keep the same length and
    // slant.
    for (int i = 0; i < 6; ++i)
        p.capsule(0.15f + 0.14f * i, 0.45f + 0.3f * c.rnd(i), 0.12f + 0.14f * i,
                  0.55f + 0.3f * c.rnd(i), 0.012f, c.a().withAlpha(0.7f));
    const float puffs[4][3] = {
        {0.25f, 0.22f, 0.18f}, {0.5f, 0.14f, 0.24f}, {0.75f, 0.22f, 0.18f}, {0.5f, 0.28f, 0.2f}};
    // The puffs come after the bolt and the rain to cover their upper ends.
    for (auto& q : puffs)
        p.circle(q[0], q[1], q[2], flash ? c.c().scaled(1.2f) : c.c());
}

void geyser(Ctx& c) {
    Pen& p = c.p;
    // Half of a twenty-fifth is added so that 25 frames lie evenly about the peak: the first and
    // the last both give about 0.25 and neither falls to the bare minimum of 0.2.
    float g = 0.2f + 0.8f * std::sin(kPi * (c.t + 0.5f / 25.0f));
    p.capsule(0.5f, 0.98f, 0.5f + 0.04f * c.sn(2), 1.0f - g, 0.32f, c.c());
    p.capsule(0.5f, 0.98f, 0.5f + 0.04f * c.sn(2), 1.0f - g * 0.8f, 0.18f, c.a());
    // The drops ride on top of the column; the limit of 0.05 holds them near the upper edge when g
    // is close to 1.
    for (int i = 0; i < 4; ++i)
        p.circle(0.2f + 0.2f * i, std::max(0.05f, 1.02f - g - 0.05f * c.rnd(i)), 0.08f, c.a());
    p.ellipse(0.5f, 0.96f, 0.48f, 0.04f, c.c().scaled(0.6f));
}

void tree(Ctx& c) {
    Pen& p = c.p;
    Colour bark = c.a();
    // "hole" and "small" are complete drawings that return early, so "bulb" and "face" have an
    // effect only on the full-crowned tree.
    if (c.pose("hole")) {
        p.box(0.3f, 0.3f, 0.7f, 1.0f, 0.1f, bark);
        p.ellipse(0.5f, 0.6f, 0.1f, 0.12f, kInk);
        p.ellipse(0.5f, 0.22f, 0.46f, 0.2f, c.c());
        return;
    }
    float trunkTop = c.pose("small") ? 0.55f : 0.5f;
    p.box(0.42f, trunkTop, 0.58f, 1.0f, 0.05f, bark);
    p.capsule(0.5f, 0.75f, 0.3f, 0.6f, 0.03f, bark);
    if (c.pose("small")) {
        p.polygon({{0.1f, 0.65f}, {0.5f, 0.02f}, {0.9f, 0.65f}}, c.c());
        return;
    }
    const float blobs[4][3] = {
        {0.5f, 0.22f, 0.3f}, {0.28f, 0.38f, 0.24f}, {0.72f, 0.38f, 0.24f}, {0.5f, 0.42f, 0.26f}};
    for (auto& b : blobs)
        p.ellipse(b[0], b[1], b[2] * 0.9f, b[2] * 0.6f, c.c());
    if (c.pose("bulb"))
        for (int i = 0; i < 7; ++i)
            p.glow(0.2f + 0.6f * c.rnd(i), 0.15f + 0.35f * c.rnd(30 + i), 0.08f,
                   Colour::hex("#fff27a"));
    if (c.pose("face")) {
        eye(p, 0.4f, 0.3f, 0.06f, 0);
        eye(p, 0.6f, 0.3f, 0.06f, 0);
        p.ellipse(0.5f, 0.44f, 0.1f, 0.04f, kInk);
    }
}

void mushroom(Ctx& c) {
    Pen& p = c.p;
    // The stem reaches up to 0.45, under the cap that ends at 0.5, so no gap shows between them.
    p.box(0.38f, 0.45f, 0.62f, 1.0f, 0.1f, c.a());
    p.polygon({{0.02f, 0.5f}, {0.15f, 0.15f}, {0.5f, 0.02f}, {0.85f, 0.15f}, {0.98f, 0.5f}}, c.c());
    for (int i = 0; i < 4; ++i)
        p.circle(0.2f + 0.2f * i, 0.28f + 0.08f * (i % 2), 0.06f, kWhite);
}

void statue(Ctx& c) {
    Pen& p = c.p;
    p.box(0.1f, 0.8f, 0.9f, 1.0f, 0.03f, c.a());
    p.box(0.25f, 0.7f, 0.75f, 0.82f, 0.03f, c.a().scaled(0.85f));
    // A second pen over the part of the box from 0.25 to 0.75 across and 0.02 to 0.7 down. The
    // hero draws in its own 0 to 1 range and so lands shrunk on the pedestal.
    Pen figure(c.canvas, p.x(0.25f), p.y(0.02f), p.x(0.75f) - p.x(0.25f), p.y(0.7f) - p.y(0.02f));
    // The phase is fixed at 0, so the figure holds still whatever the frame. The style is passed
    // on whole, so its pose words also choose the hero's stance.
    Ctx inner{figure, c.s, 0, c.seed, c.text, c.canvas, c.box};
    hero(inner);
}

void rock(Ctx& c) {
    Pen& p = c.p;
    int n = 7 + static_cast<int>(c.rnd(2) * 3);
    std::vector<Point> pts;
    // The 7 to 9 corners keep equal angles and only their distance varies, from 0.38 to 0.5. The
    // outline therefore cannot cross itself and stays in the box; rnd(3) turns the whole stone.
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n) + c.rnd(3);
        float r = 0.38f + 0.12f * c.rnd(40 + i);
        pts.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    p.polygon(pts, c.c());
    p.capsule(0.35f, 0.35f, 0.5f, 0.55f, 0.015f, c.c().scaled(0.5f));
    p.capsule(0.5f, 0.55f, 0.62f, 0.5f, 0.015f, c.c().scaled(0.5f));
    p.ellipse(0.4f, 0.3f, 0.1f, 0.06f, c.a());
}

void cloud(Ctx& c) {
    Pen& p = c.p;
    int n = 4 + static_cast<int>(c.rnd(5) * 2);
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the outer puffs exactly at 0.2 and 0.8; n is 4 or 5, so the
        // divisor is not 0.
        float x = 0.2f + 0.6f * static_cast<float>(i) / static_cast<float>(n - 1);
        // An arch: the ends sit at 0.55 and, with five puffs, the middle one at 0.35.
        float y = 0.55f - 0.2f * std::sin(kPi * static_cast<float>(i) / static_cast<float>(n - 1));
        p.ellipse(x, y, 0.2f, 0.3f + 0.1f * c.rnd(50 + i), c.c());
    }
    p.ellipse(0.5f, 0.72f, 0.46f, 0.2f, c.a());
}

void highWave(Ctx& c) {
    // The pose is replaced, not added to, so other pose words are lost here. The copy must live
    // until seaWave returns, because the inner Ctx only refers to it.
    Style s = c.s;
    s.pose = "plain";
    Ctx inner{c.p, s, c.t, c.seed, c.text, c.canvas, c.box};
    seaWave(inner);
}

void sun(Ctx& c) {
    Pen& p = c.p;
    p.star(0.5f, 0.5f, 0.5f, 12, 0.7f, c.t / 12, c.a());
    p.circle(0.5f, 0.5f, 0.34f, c.c());
}

void moon(Ctx& c) {
    Pen& p = c.p;
    p.circle(0.5f, 0.5f, 0.46f, c.c());
    p.circle(0.35f, 0.4f, 0.1f, c.a());
    p.circle(0.62f, 0.62f, 0.14f, c.a());
    p.circle(0.65f, 0.3f, 0.06f, c.a());
}

void planet(Ctx& c) {
    Pen& p = c.p;
    p.circle(0.5f, 0.5f, 0.4f, c.c());
    p.box(0.14f, 0.36f, 0.86f, 0.44f, 0.04f, c.a());
    p.box(0.12f, 0.56f, 0.88f, 0.62f, 0.03f, c.a());
    p.circle(0.86f, 0.16f, 0.1f, c.a().scaled(1.2f));
}

void glow(Ctx& c) {
    Pen& p = c.p;
    // The pulse runs from 0.7 to 1, so the glow does not grow past the box.
    float pulse = 0.85f + 0.15f * c.sn();
    p.glow(0.5f, 0.5f, 0.5f * pulse, c.c(), c.pose("ring") ? 0.7f : 0.0f);
    // The spark starts at the top and goes round clockwise once per animation: (0.5, 0.15) at t =
    // 0, (0.85, 0.5) at t = 0.25.
    if (c.pose("ring"))
        p.glow(0.5f + 0.35f * std::sin(2 * kPi * c.t), 0.5f - 0.35f * std::cos(2 * kPi * c.t),
               0.12f, c.a());
}

void burst(Ctx& c) {
    Pen& p = c.p;
    // An explosion at rest, waiting for the next blast where the last one was: a faint ember.
    if (c.pose("rest")) {
        p.glow(0.5f, 0.5f, 0.06f, c.a().withAlpha(0.5f));
        return;
    }
    // The sine starts at 0.15 of its half turn, so the blast is already at about 0.7 of full size
    // at t = 0, peaks near t = 0.41 and shrinks towards 0.45.
    float grow = 0.45f + 0.55f * std::sin(kPi * (0.15f + 0.85f * c.t));
    if (c.pose("sparkle")) {
        for (int i = 0; i < 5; ++i) {
            // The sparks keep a fifth of a turn apart while the ring makes half a turn, moves out
            // from 0.15 to 0.4 and lets each star shrink to half.
            float a = 2 * kPi * (i / 5.0f + c.t * 0.5f);
            float r = 0.15f + 0.25f * c.t;
            p.star(0.5f + r * std::cos(a), 0.5f + r * std::sin(a), 0.14f * (1 - 0.5f * c.t), 5,
                   0.45f, c.t, i % 2 ? c.c() : c.a());
        }
        return;
    }
    p.star(0.5f, 0.5f, 0.5f * grow, 9, 0.5f, c.t * 0.5f, c.c());
    p.star(0.5f, 0.5f, 0.3f * grow, 7, 0.5f, -c.t, c.a());
}

void dust(Ctx& c) {
    Pen& p = c.p;
    float spread = 0.1f + 0.25f * c.t;
    // The cloud thins to half its opacity as it spreads from 0.1 towards 0.35.
    Colour col = c.c().withAlpha(1.0f - 0.5f * c.t);
    for (int i = 0; i < 6; ++i) {
        // Each puff is pushed off its even place by up to 1 radian, fixed by the name, and the
        // ring is flattened to 0.6 of its height.
        float a = 2 * kPi * i / 6.0f + c.rnd(i);
        p.circle(0.5f + spread * std::cos(a), 0.6f + spread * 0.6f * std::sin(a),
                 0.14f + 0.1f * c.rnd(10 + i), col);
    }
    p.circle(0.5f, 0.62f, 0.16f, c.a().withAlpha(1.0f - 0.5f * c.t));
}

void crack(Ctx& c) {
    Pen& p = c.p;
    // The half step of a twentieth centres 20 frames on the widest moment, so first and last
    // match, as in geyser.
    float k = std::sin(kPi * (c.t + 0.5f / 20.0f));
    std::vector<Point> top, bottom;
    for (int i = 0; i <= 12; ++i) {
        // Both edges share one zigzag, so the gap has the same height all along, 0.1 + 0.44 * k,
        // while its line wanders.
        float x = i / 12.0f, zig = (i % 2 ? 0.18f : -0.18f) * (0.5f + 0.5f * c.rnd(i));
        top.push_back({x, 0.5f + zig - 0.05f - 0.22f * k});
        bottom.push_back({x, 0.5f + zig + 0.05f + 0.22f * k});
    }
    std::vector<Point> shape = top;
    // The lower edge is added from right to left to go round the opening; in its stored order the
    // outline would cross itself.
    shape.insert(shape.end(), bottom.rbegin(), bottom.rend());
    p.polygon(shape, c.c());
    for (int i = 0; i < 6; ++i)
        p.circle(0.1f + 0.16f * i, 0.5f - 0.4f * k * c.rnd(20 + i), 0.12f, c.a());
}

void medallion(Ctx& c) {
    Pen& p = c.p;
    // Turning is faked by narrowing the width. The floor of 0.14 keeps the coin visible edge-on at
    // t = 0.5, and the absolute value makes the loop close.
    float spin = std::max(0.14f, std::abs(std::cos(kPi * c.t)));
    p.ellipse(0.5f, 0.5f, 0.48f * spin, 0.48f, c.c());
    p.ellipse(0.5f, 0.5f, 0.36f * spin, 0.36f, c.c().scaled(1.3f));
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners alternate between radius 0.28 and 0.12 for a five-pointed star. Taking off a
        // quarter turn sets the first tip at the top, and spin narrows the star along with the
        // coin.
        float a = kPi * i / 5.0f - kPi / 2, r = i % 2 ? 0.12f : 0.28f;
        pts.push_back({0.5f + r * std::cos(a) * spin, 0.5f + r * std::sin(a)});
    }
    p.polygon(pts, c.a());
}

void button(Ctx& c) {
    Pen& p = c.p;
    bool pressed = c.pose("pressed");
    // A pressed face shrinks by 0.06 on each side and darkens. The word's area follows, from 0.8
    // to 0.68 wide and 0.03 lower, so the label may be set smaller too.
    float in = pressed ? 0.06f : 0.0f;
    Colour face = pressed ? c.c().scaled(0.7f) : c.c();
    p.box(0.03f + in, 0.03f + in, 0.97f - in, 0.97f - in, 0.25f, face);
    p.box(0.12f + in, 0.08f + in, 0.88f - in, 0.3f, 0.2f, face.scaled(1.25f));
    drawWord(c, 0.5f, 0.52f + in * 0.5f, 0.8f - 2 * in, 0.45f, c.s.word);
}

void badge(Ctx& c) {
    Pen& p = c.p;
    float bounce = 0.03f * c.sn();
    p.ellipse(0.5f, 0.5f + bounce, 0.46f, 0.42f, c.c());
    p.ellipse(0.5f, 0.5f + bounce, 0.36f, 0.32f, c.c().scaled(1.2f));
    if (!c.s.word.empty()) drawWord(c, 0.5f, 0.5f + bounce, 0.66f, 0.4f, c.s.word);
    // The spark circles as in glow, on a slightly flattened path, and adds the bounce to stay with
    // the disc.
    p.circle(0.5f + 0.4f * std::sin(2 * kPi * c.t), 0.5f - 0.36f * std::cos(2 * kPi * c.t) + bounce,
             0.07f, c.a());
}

void pawn(Ctx& c) {
    Pen& p = c.p;
    p.polygon({{0.2f, 0.35f}, {0.8f, 0.35f}, {0.5f, 0.98f}}, c.c());
    p.circle(0.5f, 0.32f, 0.4f, c.c());
    p.circle(0.5f, 0.32f, 0.18f, c.a());
}

void dash(Ctx& c) {
    c.p.capsule(0.12f, 0.5f, 0.88f, 0.5f, 0.36f, c.c());
}

void dragon(Ctx& c) {
    Pen& p = c.p;
    // "hit" implies the dazed eye and also reddens the body; "dazed" alone changes only the eye.
    bool hit = c.pose("hit"), dazed = hit || c.pose("dazed");
    Colour body = hit ? c.c().mixed(kRed, 0.6f) : c.c();
    float jaw = 0.08f * (0.5f + 0.5f * c.sn(2));
    float breathe = 0.02f * c.sn();
    if (c.pose("winged"))
        p.polygon({{0.55f, 0.35f}, {0.75f, 0.0f + breathe * 3}, {0.98f, 0.1f}, {0.8f, 0.45f}},
                  c.a().scaled(0.8f));
    p.capsule(0.82f, 0.7f, 0.98f, 0.42f + 0.06f * c.sn(), 0.05f, body.scaled(0.8f));
    p.capsule(0.5f, 0.75f, 0.46f, 0.97f, 0.06f, body.scaled(0.8f));
    p.capsule(0.75f, 0.75f, 0.78f, 0.97f, 0.06f, body.scaled(0.8f));
    for (int i = 0; i < 5; ++i) {
        float x = 0.45f + 0.09f * i;
        p.polygon(
            {{x - 0.04f, 0.38f + breathe}, {x, 0.26f + breathe}, {x + 0.04f, 0.38f + breathe}},
            c.a());
    }
    p.ellipse(0.64f, 0.6f + breathe, 0.3f, 0.26f, body);
    p.ellipse(0.6f, 0.66f + breathe, 0.18f, 0.14f, c.a().scaled(1.1f));
    p.capsule(0.5f, 0.5f, 0.3f, 0.28f, 0.1f, body);
    // The lower jaw goes in before the head, which covers the hinge. Only its front corner moves,
    // by up to 0.08, twice per animation.
    p.polygon({{0.14f, 0.3f}, {0.04f, 0.3f + jaw + 0.04f}, {0.3f, 0.36f}}, body.scaled(0.8f));
    p.ellipse(0.24f, 0.24f, 0.14f, 0.1f, body);
    p.polygon({{0.24f, 0.16f}, {0.3f, 0.02f}, {0.3f, 0.17f}}, c.a());
    p.polygon({{0.18f, 0.16f}, {0.2f, 0.04f}, {0.24f, 0.16f}}, c.a());
    if (dazed)
        crossEye(p, 0.2f, 0.22f, 0.03f);
    else
        eye(p, 0.2f, 0.22f, 0.04f, -1, true);
}

// A dragon hovering with its wings spread, seen from the front: its head turned to the right
// above its chest, its belly, legs and tail below. The lower jaw is a sprite of its own, hinged
// just below the snout's root at (0.36, 0.46) of the box, so the head has the upper jaw only.
void hoveringDragon(Ctx& c) {
    Pen& p = c.p;
    bool hit = c.pose("hit");
    Colour body = hit ? c.c().mixed(kRed, 0.6f) : c.c();
    float flap = 0.05f * c.sn();
    // The wings come first so that the body hides their roots; both tips add the same flap and
    // beat together.
    p.polygon({{0.34f, 0.56f}, {0.0f, 0.04f + flap}, {0.12f, 0.3f}, {0.02f, 0.62f}},
              c.a().scaled(0.8f));
    p.polygon({{0.58f, 0.56f}, {1.0f, 0.04f + flap}, {0.88f, 0.3f}, {0.98f, 0.62f}},
              c.a().scaled(0.8f));
    p.capsule(0.6f, 0.84f, 0.9f, 0.92f, 0.05f, body.scaled(0.8f));
    p.capsule(0.9f, 0.92f, 0.97f, 0.72f, 0.04f, body.scaled(0.8f));
    p.polygon({{0.93f, 0.72f}, {0.98f, 0.6f}, {1.0f, 0.74f}}, c.a());
    for (float x : {0.28f, 0.56f}) {
        p.capsule(x, 0.82f, x, 0.95f, 0.05f, body.scaled(0.85f));
        // Three claws per foot, 0.04 apart and centred on the leg.
        for (int k = -1; k <= 1; ++k)
            p.polygon({{x + 0.04f * k - 0.015f, 0.97f},
                       {x + 0.04f * k, 1.0f},
                       {x + 0.04f * k + 0.015f, 0.97f}},
                      kWhite);
    }
    p.ellipse(0.42f, 0.72f, 0.26f, 0.2f, body);
    p.ellipse(0.4f, 0.76f, 0.15f, 0.13f, c.a().scaled(1.1f));
    for (int i = 0; i < 3; ++i)
        p.capsule(0.3f, 0.7f + 0.05f * i, 0.5f, 0.7f + 0.05f * i, 0.008f, c.a().scaled(0.8f));
    p.capsule(0.44f, 0.58f, 0.3f, 0.4f, 0.08f, body);
    p.polygon({{0.22f, 0.3f}, {0.14f, 0.14f}, {0.28f, 0.28f}}, c.a());
    p.polygon({{0.31f, 0.28f}, {0.31f, 0.12f}, {0.37f, 0.29f}}, c.a());
    p.ellipse(0.29f, 0.37f, 0.11f, 0.1f, body);
    p.polygon({{0.27f, 0.3f}, {0.8f, 0.36f}, {0.8f, 0.44f}, {0.33f, 0.47f}}, body);
    // The teeth hang from the lower edge of the snout. Their bases follow that edge by fixed
    // numbers, so moving the snout means moving them too.
    for (int i = 0; i < 5; ++i) {
        float x = 0.42f + 0.075f * i;
        p.polygon({{x, 0.445f}, {x + 0.025f, 0.5f}, {x + 0.05f, 0.44f}}, kWhite);
    }
    p.circle(0.76f, 0.38f, 0.015f, kInk);
    if (hit)
        crossEye(p, 0.33f, 0.34f, 0.035f);
    else
        eye(p, 0.33f, 0.34f, 0.045f, 1, true);
}

void serpent(Ctx& c) {
    Pen& p = c.p;
    bool hit = c.pose("hit");
    Colour body = hit ? c.c().mixed(kRed, 0.6f) : c.c();
    float sway = 0.05f * c.sn(), jaw = 0.1f * (0.5f + 0.5f * c.sn(2));
    // The foot of the neck stays at x = 0.5 while the head, jaw and spines all add sway, so the
    // neck leans and nothing comes apart.
    p.capsule(0.5f, 1.0f, 0.48f + sway, 0.45f, 0.2f, body.scaled(0.85f));
    for (int i = 0; i < 4; ++i)
        p.polygon({{0.62f + sway, 0.5f + 0.12f * i},
                   {0.8f + sway, 0.55f + 0.12f * i},
                   {0.62f + sway, 0.6f + 0.12f * i}},
                  c.a());
    p.polygon({{0.2f + sway, 0.36f}, {0.02f + sway, 0.4f + jaw}, {0.4f + sway, 0.44f}},
              body.scaled(0.75f));
    p.ellipse(0.38f + sway, 0.3f, 0.32f, 0.14f, body);
    if (hit)
        crossEye(p, 0.36f + sway, 0.26f, 0.03f);
    else
        eye(p, 0.36f + sway, 0.26f, 0.05f, -1, true);
}

void tail(Ctx& c) {
    Pen& p = c.p;
    for (int i = 0; i < 9; ++i) {
        // f goes from 0 at the root to 1 at the tip. The sideways swing is multiplied by it, so
        // the root stands still and the tip moves up to 0.25 either way.
        float f = i / 8.0f;
        float x = 0.5f + 0.25f * f * std::sin(kPi * f + 2 * kPi * c.t), y = 0.95f - 0.8f * f;
        p.circle(x, y, 0.26f - 0.18f * f, i % 2 ? c.c() : c.c().scaled(0.85f));
    }
    // The loop's formula for x at f = 1, repeated so that the spike sits on the last circle; both
    // have to change together.
    float tipX = 0.5f + 0.25f * std::sin(kPi + 2 * kPi * c.t);
    p.polygon({{tipX - 0.15f, 0.18f}, {tipX, 0.0f}, {tipX + 0.15f, 0.18f}}, c.a());
}

void wing(Ctx& c) {
    Pen& p = c.p;
    p.polygon({{0.95f, 0.9f}, {0.7f, 0.05f}, {0.4f, 0.2f}, {0.1f, 0.3f}, {0.2f, 0.6f}}, c.c());
    // These three tips repeat corners of the membrane above, so each strut ends on the wing's
    // edge.
    for (Point tip : {Point{0.7f, 0.05f}, Point{0.4f, 0.2f}, Point{0.1f, 0.3f}})
        p.capsule(0.95f, 0.9f, tip.x, tip.y, 0.03f, c.a());
}

void paw(Ctx& c) {
    Pen& p = c.p;
    // The claws are drawn ahead of the pad, which hides their upper ends.
    for (int i = 0; i < 3; ++i) {
        float x = 0.2f + 0.3f * i;
        p.polygon({{x - 0.08f, 0.8f}, {x, 0.99f}, {x + 0.08f, 0.8f}}, c.a());
    }
    p.ellipse(0.5f, 0.55f, 0.46f, 0.35f, c.c());
    p.capsule(0.5f, 0.0f, 0.5f, 0.4f, 0.2f, c.c().scaled(0.85f));
}

void leg(Ctx& c) {
    Pen& p = c.p;
    p.capsule(0.7f, 0.1f, 0.45f, 0.6f, 0.16f, c.c());
    p.ellipse(0.4f, 0.78f, 0.32f, 0.16f, c.c().scaled(0.9f));
    for (int i = 0; i < 3; ++i)
        p.polygon({{0.12f + 0.2f * i, 0.84f}, {0.06f + 0.2f * i, 0.99f}, {0.2f + 0.2f * i, 0.9f}},
                  c.a());
}

void jaw(Ctx& c) {
    Pen& p = c.p;
    p.polygon({{0.0f, 0.1f}, {1.0f, 0.2f}, {0.95f, 0.8f}, {0.1f, 0.6f}}, c.c());
    for (int i = 0; i < 6; ++i)
        p.polygon(
            {{0.1f + 0.14f * i, 0.14f}, {0.17f + 0.14f * i, 0.02f}, {0.24f + 0.14f * i, 0.16f}},
            kWhite);
}

void log(Ctx& c) {
    Pen& p = c.p;
    p.capsule(0.1f, 0.5f, 0.9f, 0.5f, 0.45f, c.c());
    p.capsule(0.2f, 0.35f, 0.6f, 0.35f, 0.04f, c.c().scaled(0.7f));
    p.ellipse(0.9f, 0.5f, 0.08f, 0.44f, c.a());
    p.ellipse(0.9f, 0.5f, 0.03f, 0.2f, c.c().scaled(0.7f));
}

void orb(Ctx& c) {
    Pen& p = c.p;
    // The halo reaches 0.5 and the ball only 0.36, so a rim of light stays visible around it.
    p.glow(0.5f, 0.5f, 0.5f, c.a());
    p.circle(0.5f, 0.5f, 0.36f, c.c());
    p.capsule(0.35f, 0.4f, 0.6f, 0.3f, 0.05f, c.a());
    p.capsule(0.4f, 0.65f, 0.65f, 0.55f, 0.05f, c.a());
}

void boat(Ctx& c) {
    // The sea's near strip covers the lower part of the frame: the hull sits high in it, at the
    // waist of the hero standing in it, with a pennant on a short mast at the stern.
    Pen& p = c.p;
    p.capsule(0.92f, 0.2f, 0.92f, 0.0f, 0.02f, c.a().scaled(0.6f));
    p.polygon({{0.92f, 0.01f}, {0.8f, 0.05f}, {0.92f, 0.09f}}, kWhite);
    p.polygon({{0.0f, 0.18f}, {1.0f, 0.18f}, {0.86f, 0.58f}, {0.14f, 0.58f}}, c.c());
    p.box(0.04f, 0.18f, 0.96f, 0.25f, 0.02f, c.a());
    p.box(0.1f, 0.34f, 0.9f, 0.38f, 0.01f, c.c().scaled(0.7f));
}

void anchor(Ctx& c) {
    Pen& p = c.p;
    p.ring(0.5f, 0.12f, 0.1f, 0.05f, c.c());
    p.capsule(0.5f, 0.2f, 0.5f, 0.85f, 0.06f, c.c());
    p.capsule(0.3f, 0.32f, 0.7f, 0.32f, 0.05f, c.c());
    p.capsule(0.5f, 0.9f, 0.12f, 0.62f, 0.06f, c.c());
    p.capsule(0.5f, 0.9f, 0.88f, 0.62f, 0.06f, c.c());
    p.polygon({{0.02f, 0.55f}, {0.2f, 0.6f}, {0.08f, 0.72f}}, c.a());
    p.polygon({{0.98f, 0.55f}, {0.8f, 0.6f}, {0.92f, 0.72f}}, c.a());
}

void bow(Ctx& c) {
    Pen& p = c.p;
    // The pull only grows with t and does not return, so played in a loop the string snaps back at
    // the first frame.
    float pull = 0.2f * c.t;
    std::vector<Point> arc;
    for (int i = 0; i <= 8; ++i) {
        // A quarter circle from (0.1, 0.9) to (0.9, 0.1), cut into eight straight pieces.
        float a = kPi * 0.5f * i / 8.0f;
        arc.push_back({0.1f + 0.8f * std::sin(a), 0.9f - 0.8f * (1 - std::cos(a))});
    }
    // The middle of the string starts on the line between the two ends and is drawn down and to
    // the left by up to 0.2 on each axis.
    Point mid{0.45f - pull, 0.55f + pull};
    p.capsule(arc.front().x, arc.front().y, mid.x, mid.y, 0.015f, kWhite);
    p.capsule(mid.x, mid.y, arc.back().x, arc.back().y, 0.015f, kWhite);
    // The stave is drawn over the string, so its thicker strokes cover the string's ends.
    for (size_t i = 1; i < arc.size(); ++i)
        p.capsule(arc[i - 1].x, arc[i - 1].y, arc[i].x, arc[i].y, 0.06f, c.c());
    p.circle(0.66f, 0.34f, 0.07f, c.a());
}

void web(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(1.0f);
    int rays = 8;
    for (int i = 0; i < rays; ++i) {
        float a = 2 * kPi * i / rays;
        p.capsule(0.5f, 0.5f, 0.5f + 0.48f * std::cos(a), 0.5f + 0.48f * std::sin(a), 0.012f,
                  c.c());
    }
    for (float r : {0.14f, 0.28f, 0.42f})
        p.ring(0.5f, 0.5f, r, 0.02f, c.c());
    if (c.pose("caught")) p.circle(0.5f, 0.5f, 0.14f, c.a());
}

// --- loose pictures -----------------------------------------------------------------------------

void gradient(Ctx& c, Colour top, Colour bottom) {
    // A gradient fills the whole canvas and pays no heed to the box. The callback gets y in
    // pixels, hence the division by the height.
    float h = static_cast<float>(c.canvas.height());
    c.canvas.shade([&](float, float y) { return top.mixed(bottom, y / h); }, 0, 0,
                   static_cast<float>(c.canvas.width()), h);
}

void sky(Ctx& c) {
    gradient(c, c.c(), c.a());
    for (int i = 0; i < 10; ++i)
        c.p.glow(c.rnd(i), 0.1f + 0.5f * c.rnd(20 + i), 0.02f, kWhite.withAlpha(0.8f));
}

void tint(Ctx& c) {
    // One colour that fades to 80% of its own opacity at the bottom, so a half-clear tint stays
    // half-clear in proportion.
    gradient(c, c.c(), c.c().withAlpha(c.c().a * 0.8f));
}

void ground(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(3);
    // The slab runs past the box on the left, right and bottom, so only its upper edge and outline
    // lie inside.
    p.box(-0.02f, 0.0f, 1.02f, 1.2f, 0.05f, c.c());
    // The three index ranges start 100 apart for 60 stones, so position and size never share a
    // random number.
    for (int i = 0; i < 60; ++i)
        p.circle(c.rnd(i), 0.15f + 0.8f * c.rnd(100 + i), 0.03f + 0.03f * c.rnd(200 + i), c.a());
}

void strip(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(2);
    int tiles = 16;  // the width is a whole number of tiles, so the pair tiles without a seam
    for (int i = 0; i < tiles; ++i) {
        float x0 = static_cast<float>(i) / tiles, x1 = static_cast<float>(i + 1) / tiles;
        // An even number of tiles is needed as well: the last one then differs in colour from the
        // first, and the alternation goes on across the join.
        p.box(x0, 0.0f, x1, 1.0f, 0.1f, i % 2 ? c.c() : c.a());
    }
}

void treeline(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(2);
    int n = 16;
    for (int i = 0; i < n; ++i) {
        // Trees stand at the middle of their slots, leaving half a slot at each side, so a
        // repeated picture keeps the spacing across the join. A crown ends at 1 - h, which is 0.1
        // for the tallest trees.
        float x = (i + 0.5f) / n, h = 0.5f + 0.4f * c.rnd(i);
        p.box(x - 0.006f, 1.0f - h * 0.5f, x + 0.006f, 1.0f, 0.0f, c.a());
        p.ellipse(x, 1.0f - h * 0.6f, 0.04f, h * 0.4f, c.c());
    }
}

void hills(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(3);
    std::vector<Point> pts{{0.0f, 1.0f}};
    for (int i = 0; i <= 64; ++i) {
        float x = i / 64.0f;
        // Both waves fit a whole number of times, 3 and 2, so the ridge has the same height, 0.4,
        // at either end and the picture can repeat.
        pts.push_back({x, 0.4f + 0.3f * std::sin(2 * kPi * 3 * x) * std::cos(2 * kPi * 2 * x)});
    }
    pts.push_back({1.0f, 1.0f});
    p.polygon(pts, c.c());
    for (int i = 0; i < 3; ++i)
        p.ellipse(0.17f + 0.33f * i, 0.55f, 0.03f, 0.15f, c.a());
}

void fog(Ctx& c) {
    Pen& p = c.p;
    Colour col = c.c();
    float y0 = p.y(0), y1 = p.y(1);
    c.canvas.shade(
        [&](float, float y) {
            // A tent over the box height: 0 at the top and bottom, 1 in the middle, 0.5 a quarter
            // of the way down. The clamp covers rows just outside the box.
            float f = 1 - std::abs((y - y0) / (y1 - y0) * 2 - 1);
            return col.withAlpha(col.a * std::clamp(f, 0.0f, 1.0f));
        },
        p.x(0), y0, p.x(1), y1);
}

void waveBand(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(3);
    // A deep band is solid water from its crests to the bottom of its box, crests in the top
    // third, so what rises from behind it stays hidden below them.
    const float k = c.pose("deep") ? 0.34f : 1.0f;
    std::vector<Point> pts{{0.0f, 1.0f}};
    for (int i = 0; i <= 128; ++i) {
        float x = i / 128.0f;
        // Eight whole waves, so the ends meet. The surface lies between 0.1 and 0.5 of the box, or
        // between 0.034 and 0.17 for a deep band.
        pts.push_back({x, k * (0.3f + 0.2f * std::sin(2 * kPi * 8 * x))});
    }
    pts.push_back({1.0f, 1.0f});
    p.polygon(pts, c.c());
    for (int i = 0; i < 8; ++i)
        p.ellipse((i + 0.25f) / 8, k * 0.2f, 0.02f, k * 0.06f, c.a());
}

void scene(Ctx& c) {
    gradient(c, c.c(), c.a());
    // A pen of its own for the lower half of the canvas: ridge heights of 0.3 to 0.55 there fall
    // between 0.65 and 0.775 of the full picture.
    Pen p(c.canvas, 0, static_cast<float>(c.canvas.height()) * 0.5f,
          static_cast<float>(c.canvas.width()), static_cast<float>(c.canvas.height()) * 0.5f);
    p.setOutline(3);
    std::vector<Point> pts{{0.0f, 1.0f}};
    for (int i = 0; i <= 32; ++i)
        pts.push_back({i / 32.0f, 0.3f + 0.25f * c.rnd(i)});
    pts.push_back({1.0f, 1.0f});
    p.polygon(pts, c.a().scaled(0.6f));
}

void map(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(4);
    // The parchment leaves the sky open at the top right, where the girl waits on the sky
    // layer behind the map (her place: 0.77 of the width, 0.18 from the top).
    p.polygon({{0.02f, 0.04f},
               {0.71f, 0.04f},
               {0.72f, 0.34f},
               {0.82f, 0.34f},
               {0.83f, 0.04f},
               {0.98f, 0.04f},
               {0.98f, 0.96f},
               {0.02f, 0.96f}},
              c.c());
    // The world areas sit where the map's path chain puts the world icons (y up there), each
    // named below the middle, where its icon stands.
    const struct {
        float fx, fy;
        const char* colour;
        const char* name;
    } worlds[5] = {{0.39f, 0.24f, "#3d9b3d", "FOREST"},
                   {0.60f, 0.19f, "#a8d8f0", "ICE"},
                   {0.33f, 0.57f, "#f0a8d8", "CLOUD"},
                   {0.50f, 0.64f, "#8a3b2b", "DARK SUN"},
                   {0.62f, 0.51f, "#2b5f9b", "SEA"}};
    // fy counts from the bottom, so it is turned over for the pen: FOREST at 0.24 is drawn at
    // 0.76.
    for (auto& w : worlds)
        p.ellipse(w.fx, 1 - w.fy, 0.09f, 0.14f, Colour::hex(w.colour));
    p.box(0.47f, 0.1f, 0.53f, 0.3f, 0.01f, c.a());
    p.polygon({{0.45f, 0.12f}, {0.5f, 0.02f}, {0.55f, 0.12f}}, kRed);
    // Names get a second pass, so that no area or tower drawn later can cover them. Each sits
    // 0.115 below its area's centre.
    for (auto& w : worlds)
        drawWord(c, w.fx, 1 - w.fy + 0.115f, 0.12f, 0.045f, w.name);
}

void particle(Ctx& c) {
    Pen& p = c.p;
    p.setOutline(1);
    // "leaf" comes before "flake"; with neither word the particle is a plain soft dot.
    if (c.pose("leaf")) {
        p.ellipse(0.5f, 0.5f, 0.45f, 0.25f, c.c());
        p.capsule(0.1f, 0.5f, 0.9f, 0.5f, 0.03f, c.a());
    } else if (c.pose("flake")) {
        p.star(0.5f, 0.5f, 0.48f, 6, 0.35f, 0, c.c());
    } else {
        p.glow(0.5f, 0.5f, 0.5f, c.c());
    }
}

// The one list that makes a painter reachable: a shape missing here is unknown to knowsShape and
// draws nothing. Keys are the names used in styles and can differ from the function, as "wave"
// does from seaWave. The table is built on the first call, which C++ makes safe between threads,
// and is only read after that.
const std::map<std::string, ShapeFn>& shapes() {
    static const std::map<std::string, ShapeFn> table = {
        {"hero", hero},
        {"grum", grum},
        {"humanoid", humanoid},
        {"eyeball", eyeball},
        {"beast", beast},
        {"blob", blob},
        {"bird", bird},
        {"spider", spider},
        {"spiky", spiky},
        {"worm", worm},
        {"balloon", balloon},
        {"rocket", rocket},
        {"frog", frog},
        {"cloudy", cloudy},
        {"tornado", tornado},
        {"crab", crab},
        {"fish", fish},
        {"octopus", octopus},
        {"snake", snake},
        {"wave", seaWave},
        {"heads", heads},
        {"block", block},
        {"bush", bush},
        {"crystal", crystal},
        {"thundercloud", thunderCloud},
        {"geyser", geyser},
        {"tree", tree},
        {"mushroom", mushroom},
        {"statue", statue},
        {"rock", rock},
        {"cloud", cloud},
        {"highwave", highWave},
        {"sun", sun},
        {"moon", moon},
        {"planet", planet},
        {"glow", glow},
        {"burst", burst},
        {"dust", dust},
        {"crack", crack},
        {"medallion", medallion},
        {"button", button},
        {"badge", badge},
        {"pawn", pawn},
        {"dash", dash},
        {"dragon", dragon},
        {"hoveringdragon", hoveringDragon},
        {"serpent", serpent},
        {"tail", tail},
        {"wing", wing},
        {"paw", paw},
        {"leg", leg},
        {"jaw", jaw},
        {"log", log},
        {"orb", orb},
        {"boat", boat},
        {"anchor", anchor},
        {"bow", bow},
        {"web", web},
        {"sky", sky},
        {"tint", tint},
        {"ground", ground},
        {"strip", strip},
        {"treeline", treeline},
        {"hills", hills},
        {"fog", fog},
        {"waveband", waveBand},
        {"scene", scene},
        {"map", map},
        {"particle", particle},
    };
    return table;
}

}  // namespace

// The 32-bit FNV-1a scheme, xor first and then multiply. Bytes are read as unsigned so that values
// above 127 do not depend on the platform's char, and the result is the same in every run, which
// std::hash does not promise. A change here would alter every random look.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

bool Painter::knowsShape(const std::string& shape) {
    return shapes().count(shape) != 0;
}

// An unknown shape leaves the canvas as it was, without an error; a caller who needs to know asks
// knowsShape first.
void Painter::paintShape(Canvas& canvas, IntRect box, const Style& style, float phase,
                         const std::string& seedName) {
    auto it = shapes().find(style.shape);
    if (it == shapes().end()) return;
    Pen pen(canvas, static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
            static_cast<float>(box.h));
    // The context points at the local pen and at the arguments, so a painter must not keep it past
    // its return.
    Ctx ctx{pen, style, phase, nameHash(seedName), text_, canvas, box};
    it->second(ctx);
}

Canvas Painter::paintFrame(const FrameSpec& frame) {
    Canvas canvas(frame.width, frame.height);
    // index counts from 1, so frame 1 of 4 gets 0 and frame 4 gets 0.75. A single frame stays at
    // 0.
    float phase = frame.count > 1 ? static_cast<float>(frame.index - 1) / frame.count : 0.0f;
    // The frames of one animation share the random parts of their look.
    std::string seedName = frame.name;
    if (frame.count > 1) {
        // Drops the four characters of ".png" and then the trailing number, so "bush01.png" and
        // "bush07.png" both become "bush" and get the same spikes and berries. The name of an
        // animated frame must have at least four characters, or the erase throws.
        seedName.erase(seedName.size() - 4);
        while (!seedName.empty() && std::isdigit(static_cast<unsigned char>(seedName.back())))
            seedName.pop_back();
    }
    paintShape(canvas, frame.box, frame.style, phase, seedName);
    return canvas;
}

Canvas Painter::paintPicture(const PictureSpec& picture) {
    Canvas canvas(picture.width, picture.height);
    // A loose picture is not animated, so its phase is 0 and its whole file name is the seed: two
    // pictures that differ only in a number look different.
    paintShape(canvas, picture.box, picture.style, 0.0f, picture.name);
    return canvas;
}

}  // namespace content
