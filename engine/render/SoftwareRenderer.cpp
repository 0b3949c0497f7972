// Software rasterising on pixman: quads become compositing commands (a source region of a
// picture, a transform from frame pixels to it, a sampling mode, an opacity and a tint) that each
// band of the frame draws on its own thread, with per-band pixman images so no state is shared.
#include "engine/render/SoftwareRenderer.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Cores.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr double kEpsilon = 1.0 / 512;
// A picture shown scaled over at least this many pixels is drawn from a copy scaled once.
constexpr double kScaledCopyMinPixels = 128.0 * 128.0;
constexpr int kScaledCopyMaxSide = 8192;
// Scaled copies (pixels of their own) not drawn for this many frames are let go.
constexpr uint64_t kKeepUnusedFrames = 120;
// A band's images over pictures' regions are small descriptions over pixels the pictures own:
// kept for a minute unused, so the frames of an animation cycle, and the enemies that come back
// every few seconds, find theirs again rather than making and freeing them as they go.
constexpr uint64_t kKeepUnusedSourceFrames = 3600;
// Copies of pictures only mirrored or turned (animation frames stored turned among them) are
// kept as long as the bands' images over them: an animation played again within the minute
// finds its copies and their images, and makes and frees nothing.
constexpr uint64_t kKeepUnusedTurnedFrames = kKeepUnusedSourceFrames;
constexpr uint64_t kSweepEvery = 60;
constexpr unsigned kMaxBands = 8;
constexpr size_t kInitialCommands = 4096;

bool isInteger(double v) {
    return std::abs(v - std::round(v)) < kEpsilon;
}
bool isNear(double v, double target) {
    return std::abs(v - target) < kEpsilon;
}

uint32_t premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto scale = [a](uint8_t x) { return static_cast<uint32_t>((x * a + 127) / 255); };
    return static_cast<uint32_t>(a) << 24 | scale(r) << 16 | scale(g) << 8 | scale(b);
}

enum class Sampling : uint8_t {
    Copy,      // pixel for pixel at a whole-pixel offset, no transform
    Exact,     // a transform of whole pixels (mirrors, quarter turns), nearest texel
    Bilinear,  // any other transform
};

// Columns [x0, x1) of a row; empty when x0 >= x1.
struct Run {
    int x0 = 0, x1 = 0;
    bool operator==(const Run&) const = default;
};

// The end of the run of pixels from x (before `end`) whose alpha is `alpha`, 0 or 255: four
// pixels at a time while all four are, then one at a time. Large pictures are measured in the
// frame that first draws them, mostly long runs of sky or of solid ground.
constexpr uint64_t kTwoAlphas = 0xff000000ff000000ull;
int runEnd(const uint32_t* row, int x, int end, uint32_t alpha) {
    for (; x + 4 <= end; x += 4) {
        uint64_t a, b;
        std::memcpy(&a, row + x, sizeof a);
        std::memcpy(&b, row + x + 2, sizeof b);
        if (alpha ? (a & b & kTwoAlphas) != kTwoAlphas : ((a | b) & kTwoAlphas) != 0) break;
    }
    while (x < end && (row[x] >> 24) == alpha)
        ++x;
    return x;
}
// One past the last pixel of [from, end) that is not fully transparent; from when there is none.
int runStart(const uint32_t* row, int from, int end) {
    for (; end - 4 >= from; end -= 4) {
        uint64_t a, b;
        std::memcpy(&a, row + end - 4, sizeof a);
        std::memcpy(&b, row + end - 2, sizeof b);
        if (((a | b) & kTwoAlphas) != 0) break;
    }
    while (end > from && (row[end - 1] >> 24) == 0)
        --end;
    return end;
}

// Where a picture has pixels: for each group of kSpanRows rows, the columns from the first to the
// last pixel that is not fully transparent, and whether every pixel between them is opaque. A
// copy skips the empty parts of a picture (the sky of a scenery layer) and copies opaque ones.
// For each row, the longest run of opaque pixels: what the picture hides of what lies under it.
// Groups are a few rows high, so a ragged edge (a hill's outline) leaves most rows opaque.
constexpr int kSpanRows = 4;
// Large pictures without spans are drawn in pieces this many rows high, so what opaque pictures
// over them hide is cut from each piece.
constexpr int kPieceRows = 16;
struct RowSpans {
    struct Span {
        int x0 = 0, x1 = 0;
        bool opaque = false;
    };
    std::vector<Span> groups;
    std::vector<Run> opaqueRows;

    void measure(const uint32_t* bits, int stride, int w, int h) {
        groups.assign(static_cast<size_t>((h + kSpanRows - 1) / kSpanRows), Span{w, 0, true});
        opaqueRows.assign(static_cast<size_t>(h), Run{});
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
            const int first = runEnd(row, 0, w, 0);
            const int last = runStart(row, first, w);
            Span& g = groups[static_cast<size_t>(y / kSpanRows)];
            if (first >= last) continue;
            Run& longest = opaqueRows[static_cast<size_t>(y)];
            for (int x = first; x < last;) {
                const uint32_t alpha = row[x] >> 24;
                if (alpha != 255) {
                    x = alpha == 0 ? runEnd(row, x, last, 0) : x + 1;
                    continue;
                }
                const int start = x;
                x = runEnd(row, x, last, 255);
                if (x - start > longest.x1 - longest.x0) longest = {start, x};
            }
            // Opaque between its ends when its longest opaque run is all of it.
            g.opaque = g.opaque && longest.x0 == first && longest.x1 == last;
            g.x0 = std::min(g.x0, first);
            g.x1 = std::max(g.x1, last);
        }
        // Opaque over the group's whole extent: every row reaches both ends of the span opaque
        // (and is opaque between its own ends, checked above).
        for (int gi = 0; gi * kSpanRows < h; ++gi) {
            Span& g = groups[static_cast<size_t>(gi)];
            if (g.x0 >= g.x1) continue;
            for (int y = gi * kSpanRows; y < std::min(h, (gi + 1) * kSpanRows) && g.opaque; ++y) {
                const uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
                if ((row[g.x0] >> 24) != 255 || (row[g.x1 - 1] >> 24) != 255) g.opaque = false;
            }
        }
    }
};

// What is worked out once from a picture's pixels and kept with it: whether every pixel is one
// colour (drawn as a fill), and its spans, measured the first time it is copied large.
struct PictureAnalysis : Texture::Analysis {
    bool flat = false;
    uint32_t colour = 0;  // premultiplied, when flat
    bool spansMeasured = false;
    RowSpans spans;
};

uint32_t mulChannel(uint32_t v, uint32_t f) {
    return (v * f + 127) / 255;
}

// A premultiplied pixel with each channel scaled by the same channel of `by`.
uint32_t scaledPixel(uint32_t p, uint32_t by) {
    return mulChannel(p >> 24, by >> 24) << 24 |
           mulChannel((p >> 16) & 0xff, (by >> 16) & 0xff) << 16 |
           mulChannel((p >> 8) & 0xff, (by >> 8) & 0xff) << 8 | mulChannel(p & 0xff, by & 0xff);
}

// A picture region turned by any angle, resampled bilinearly (weights of 7 bits, texels past the
// region repeating its edge, as the GPU clamps) and laid over dest wherever a pixel's centre lies
// inside the quad, each channel scaled by `by` (the tint times the opacity). t maps a pixel of
// the destination's space to a region texel, coverage maps it to the quad's unit square; dest
// is pixel (x0, y0) of that space, rows `stride` pixels apart. One loop, no allocation: the
// general compositing path costs several times as much for these.
struct TurnedSource {
    const uint32_t* bits;
    int stride, width, height;
    bool opaque;
};

// The first and last steps i (from 0) at which q + i * dq lies in [lo, hi], widened by one each
// way (the caller checks each step); first > last when there is none.
void stepsWithin(int64_t q, int64_t dq, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    auto floorDiv = [](int64_t a, int64_t b) {
        const int64_t d = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? d - 1 : d;
    };
    if (dq == 0) {
        if (q < lo || q > hi) first = 1, last = 0;
        return;
    }
    int64_t a = floorDiv(lo - q, dq), b = floorDiv(hi - q, dq);
    if (a > b) std::swap(a, b);
    first = std::max(first, a - 1);
    last = std::min(last, b + 1);
}

// 0..255 of each channel of p times f / 255, two channels at a time.
uint32_t scaledBy(uint32_t p, uint32_t f) {
    uint32_t rb = (p & 0x00ff00ffu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((p >> 8) & 0x00ff00ffu) * f + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | ag << 8;
}

// d times (255 - p's alpha) / 255, plus p, each channel held at 255.
uint32_t over(uint32_t p, uint32_t d) {
    const uint32_t keep = 255 - (p >> 24);
    if (keep == 0) return p;
    const uint32_t kept = scaledBy(d, keep);
    uint32_t rb = (kept & 0x00ff00ffu) + (p & 0x00ff00ffu);
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00ff00ffu;
    uint32_t ag = ((kept >> 8) & 0x00ff00ffu) + ((p >> 8) & 0x00ff00ffu);
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00010001u))) & 0x00ff00ffu;
    return rb | ag << 8;
}

// The steps of [first, last] at which q + i * dq lies in [lo, hi], exactly: the steps found
// by stepsWithin with the one each way it may have too many taken off.
void exactSteps(int64_t q, int64_t dq, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
    stepsWithin(q, dq, lo, hi, first, last);
    auto within = [&](int64_t i) { return q + i * dq >= lo && q + i * dq <= hi; };
    while (first <= last && !within(first))
        ++first;
    while (last >= first && !within(last))
        --last;
}

// Two texels side by side are read as one 64-bit word, the left one its low half.
static_assert(std::endian::native == std::endian::little);

// The bilinear blend of four texels, two across from each of two rows (the first one in the
// low half), with weights of 7 bits (wx, wy of 128 toward the right and bottom ones): each
// column blended down, then the two across, the sum's 14 fraction bits dropped.
#if defined(__SSE2__) && defined(__x86_64__)
inline uint32_t blended(uint64_t top, uint64_t bottom, uint32_t wx, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(bottom)), zero);
    // Eight channels of at most 255 x 128: the left texel's four, then the right's.
    const __m128i down =
        _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<int16_t>(128 - wy))),
                      _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<int16_t>(wy))));
    // Each left channel beside its right one, weighed and summed in 32 bits.
    const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
    const __m128i across =
        _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int>(wx << 16 | (128 - wx))));
    const __m128i words = _mm_packs_epi32(_mm_srli_epi32(across, 14), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
}
#else
// 16-bit lanes: blue, red, green, alpha from the low end.
inline uint64_t spread(uint32_t p) {
    return (p & 0x00ff00ffu) | static_cast<uint64_t>(p & 0xff00ff00u) << 24;
}
inline uint32_t blended(uint64_t top, uint64_t bottom, uint32_t wx, uint32_t wy) {
    constexpr uint64_t kLanes = 0x0000ffff0000ffffull;
    const uint64_t left = spread(static_cast<uint32_t>(top)) * (128 - wy) +
                          spread(static_cast<uint32_t>(bottom)) * wy;
    const uint64_t right = spread(static_cast<uint32_t>(top >> 32)) * (128 - wy) +
                           spread(static_cast<uint32_t>(bottom >> 32)) * wy;
    // Blue and green, then red and alpha, 32 bits apart.
    const uint64_t even = (left & kLanes) * (128 - wx) + (right & kLanes) * wx;
    const uint64_t odd = ((left >> 16) & kLanes) * (128 - wx) + ((right >> 16) & kLanes) * wx;
    return static_cast<uint32_t>(((even >> 14) & 0xffu) | ((even >> 38) & 0xff00u) |
                                 ((odd << 2) & 0xff0000u) | ((odd >> 22) & 0xff000000u));
}
#endif

// One pixel of a turned picture laid over *out: the bilinear blend of texels `top` (the one at
// u, v in its low half, the next one across in its high half) and `bottom` (the two below),
// weighed by the fractions of u and v (16.16).
template <bool kScaled>
inline void turnedPixel(uint32_t* out, uint64_t top, uint64_t bottom, uint32_t fu, uint32_t fv,
                        uint32_t by) {
    uint32_t p;
    // Four equal texels blend to themselves (the weights sum to one): a clear pixel leaves the
    // frame as it is, and inside a picture nothing needs weighing.
    if (top == bottom && static_cast<uint32_t>(top) == top >> 32) {
        if (!top) return;
        p = static_cast<uint32_t>(top);
    } else {
        p = blended(top, bottom, (fu >> 9) & 0x7f, (fv >> 9) & 0x7f);
    }
    if (kScaled) p = scaledPixel(p, by);
    if (p >> 24 == 255)
        *out = p;
    else if (p)
        *out = over(p, *out);
}

// Steps first..last of a row of drawTurned, every one inside the quad: where all four texels
// lie inside the region, without clamping and in 32 bits; along its edges, clamped.
template <bool kScaled>
void turnedRow(uint32_t* out, int64_t first, int64_t last, int64_t u, int64_t v, int64_t ux,
               int64_t vx, const TurnedSource& src, uint32_t by) {
    // Opaque pictures' alpha, whatever their pixels hold, for both texels of a row.
    const uint64_t force2 = src.opaque ? 0xff000000ff000000ull : 0;
    const int64_t lastU = src.width - 1, lastV = src.height - 1;
    auto clamped = [&](int64_t from, int64_t to) {
        for (int64_t i = from; i <= to; ++i) {
            const int64_t ui = (u + i * ux) >> 16, vi = (v + i * vx) >> 16;
            const uint32_t* r1 = src.bits + std::clamp<int64_t>(vi, 0, lastV) * src.stride;
            const uint32_t* r2 = src.bits + std::clamp<int64_t>(vi + 1, 0, lastV) * src.stride;
            const int64_t u1 = std::clamp<int64_t>(ui, 0, lastU);
            const int64_t u2 = std::clamp<int64_t>(ui + 1, 0, lastU);
            turnedPixel<kScaled>(out + i, (r1[u1] | static_cast<uint64_t>(r1[u2]) << 32) | force2,
                                 (r2[u1] | static_cast<uint64_t>(r2[u2]) << 32) | force2,
                                 static_cast<uint32_t>(u + i * ux),
                                 static_cast<uint32_t>(v + i * vx), by);
        }
    };
    // Inside: 0 <= u < lastU and 0 <= v < lastV (in 16.16), so u + 1 and v + 1 are texels too.
    int64_t a = first, b = last;
    if (lastU > 0 && lastV > 0 && src.width < 32768 && src.height < 32768) {
        exactSteps(u, ux, 0, lastU * pixman_fixed_1 - 1, a, b);
        exactSteps(v, vx, 0, lastV * pixman_fixed_1 - 1, a, b);
    } else {
        a = last + 1;
    }
    if (a > b) {
        clamped(first, last);
        return;
    }
    clamped(first, a - 1);
    uint32_t iu = static_cast<uint32_t>(u + a * ux), iv = static_cast<uint32_t>(v + a * vx);
    const uint32_t du = static_cast<uint32_t>(ux), dv = static_cast<uint32_t>(vx);
    const size_t stride = static_cast<size_t>(src.stride);
    for (int64_t i = a; i <= b; ++i, iu += du, iv += dv) {
        // Two texels across at once, from this row and the next.
        const uint32_t* texel = src.bits + (iv >> 16) * stride + (iu >> 16);
        uint64_t top, bottom;
        std::memcpy(&top, texel, sizeof top);
        std::memcpy(&bottom, texel + stride, sizeof bottom);
        turnedPixel<kScaled>(out + i, top | force2, bottom | force2, iu, iv, by);
    }
    clamped(b + 1, last);
}

void drawTurned(uint32_t* dest, int stride, int x0, int y0, int w, int h, const TurnedSource& src,
                const pixman_transform_t& t, const pixman_transform_t& coverage, uint32_t by) {
    // A point of the space (the centre of pixel x, y) through a transform, in 16.16.
    auto at = [](const pixman_transform_t& m, int row, int x, int y) {
        const int64_t fx = static_cast<int64_t>(x) * pixman_fixed_1 + pixman_fixed_1 / 2;
        const int64_t fy = static_cast<int64_t>(y) * pixman_fixed_1 + pixman_fixed_1 / 2;
        return ((m.matrix[row][0] * fx + m.matrix[row][1] * fy + 0x8000) >> 16) + m.matrix[row][2];
    };
    const int64_t ux = t.matrix[0][0], vx = t.matrix[1][0];
    const int64_t sx = coverage.matrix[0][0], tx = coverage.matrix[1][0];
    for (int row = 0; row < h; ++row) {
        const int y = y0 + row;
        const int64_t s0 = at(coverage, 0, x0, y), t0 = at(coverage, 1, x0, y);
        // The columns whose centres lie inside the quad: those that map into (0, 1] of both
        // edges (nearest sampling of the quad's one-pixel coverage).
        int64_t first = 0, last = w - 1;
        exactSteps(s0, sx, 1, pixman_fixed_1, first, last);
        exactSteps(t0, tx, 1, pixman_fixed_1, first, last);
        if (first > last) continue;
        const int64_t u = at(t, 0, x0, y) - pixman_fixed_1 / 2;
        const int64_t v = at(t, 1, x0, y) - pixman_fixed_1 / 2;
        uint32_t* out = dest + static_cast<ptrdiff_t>(row) * stride;
        if (by == 0xffffffffu)
            turnedRow<false>(out, first, last, u, v, ux, vx, src, by);
        else
            turnedRow<true>(out, first, last, u, v, ux, vx, src, by);
    }
}

// The coverage of an upright quad for drawTurned: every pixel of the box drawn is inside it.
pixman_transform_t wholeBox() {
    pixman_transform_t inside{};
    inside.matrix[0][2] = inside.matrix[1][2] = pixman_fixed_1 / 2;
    inside.matrix[2][2] = pixman_fixed_1;
    return inside;
}

struct Command {
    const RowSpans* spans = nullptr;  // Copy: where the source picture has pixels
    int spansX = 0, spansY = 0;       // the region's top left in the spans' picture
    const uint32_t* bits = nullptr;   // top left of the source region; null for a solid quad
    int stride = 0, width = 0, height = 0;
    // Copy: the pixels the bands' image covers (the whole picture when the region is part of
    // one, so that every frame of an atlas is drawn through one image) and the region's top left
    // in them.
    const uint32_t* picture = nullptr;
    int pictureWidth = 0, pictureHeight = 0, pictureX = 0, pictureY = 0;
    bool opaque = false;
    uint32_t solid = 0;  // a solid quad's premultiplied colour
    Sampling sampling = Sampling::Copy;
    bool turned = false;                 // not axis-aligned: the quad's own coverage masks its box
    int ox = 0, oy = 0;                  // Copy: the frame pixel of the region's top left
    pixman_transform_t transform{};      // frame pixel to region pixel
    pixman_transform_t coverage{};       // turned: frame pixel to the unit square of the quad
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // frame pixels drawn
    uint8_t alpha = 255;
    bool tinted = false;
    uint32_t tintMask = 0;  // per-channel coverage: tint times opacity
    // The pixels id of the picture drawn from: its pixels may change in place at the same bits.
    uint64_t source = 0;
};

// Whether two commands draw the same pixels over the same box: every field that decides a pixel
// (the pieces' split and the hidden parts only save work and are left out).
bool sameDrawing(const Command& a, const Command& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.bits == b.bits &&
           a.source == b.source && a.solid == b.solid && a.ox == b.ox && a.oy == b.oy &&
           a.stride == b.stride && a.width == b.width && a.height == b.height &&
           a.opaque == b.opaque && a.sampling == b.sampling && a.turned == b.turned &&
           a.alpha == b.alpha && a.tinted == b.tinted && a.tintMask == b.tintMask &&
           a.picture == b.picture && a.pictureWidth == b.pictureWidth &&
           a.pictureHeight == b.pictureHeight && a.pictureX == b.pictureX &&
           a.pictureY == b.pictureY &&
           std::memcmp(&a.transform, &b.transform, sizeof a.transform) == 0 &&
           std::memcmp(&a.coverage, &b.coverage, sizeof a.coverage) == 0;
}
// A field added to Command that decides a pixel must be compared above, or a frame drawn only
// where it changed would keep a stale pixel: the size stands guard (on 64-bit builds).
static_assert(sizeof(void*) != 8 || sizeof(Command) == 192, "compare the new field in sameDrawing");

// A rectangle of the frame where a command is drawn: what is left of it once the parts hidden
// under opaque pictures drawn later are taken away. opaque: every pixel of the command in it is
// opaque (a copy then replaces the frame's pixels instead of blending).
struct Piece {
    uint32_t command = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool opaque = false;
};

struct SourceKey {
    const uint32_t* bits;
    int stride, width, height;
    bool opaque, transformed;
    bool operator==(const SourceKey&) const = default;
};
struct SourceKeyHash {
    size_t operator()(const SourceKey& k) const {
        size_t h = std::hash<const void*>()(k.bits);
        for (int v : {k.stride, k.width, k.height, k.opaque ? 1 : 0, k.transformed ? 1 : 0})
            h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
};

// pixman's general compositing path takes its scanline buffers from the stack up to about 680
// pixels and allocates wider ones on every call; wide rectangles go through it in pieces.
constexpr int kCompositeMaxWidth = 640;
void composite(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dest,
               int sx, int sy, int mx, int my, int dx, int dy, int w, int h) {
    for (int x = 0; x < w; x += kCompositeMaxWidth)
        pixman_image_composite32(op, src, mask, dest, sx + x, sy, mx + x, my, dx + x, dy,
                                 std::min(kCompositeMaxWidth, w - x), h);
}

pixman_image_t* onePixel(uint32_t* pixel, pixman_repeat_t repeat, bool componentAlpha) {
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, pixel, 4);
    pixman_image_set_repeat(image, repeat);
    if (componentAlpha) pixman_image_set_component_alpha(image, 1);
    return image;
}

// One horizontal band of the frame with the images its thread composites with. Images wrap
// pictures' pixels without copying them; the transform and filter a command sets on an image
// stay with that band.
struct Band {
    int y0 = 0, y1 = 0;
    pixman_image_t* dest = nullptr;
    uint32_t solidPixel = 0, maskPixel = 0, tintPixel = 0;
    uint32_t dotPixel = 0, dotTintPixel = 0;
    pixman_image_t* solid = nullptr;  // 1 x 1, repeated: a solid colour
    pixman_image_t* mask = nullptr;   // 1 x 1, repeated: the opacity
    pixman_image_t* tint = nullptr;   // 1 x 1, repeated, per channel: tint times opacity
    // 1 x 1, not repeated, sampled nearest through a quad's coverage transform: the pixels whose
    // centres a turned quad covers, as the GPU fills them, times the opacity (or the tint).
    pixman_image_t* dot = nullptr;
    pixman_image_t* dotTint = nullptr;
    // Where small tinted quads are resampled and tinted before they are laid over the frame.
    static constexpr int kScratchSide = 128;
    std::vector<uint32_t> scratchPixels;
    pixman_image_t* scratch = nullptr;
    struct Cached {
        pixman_image_t* image;
        uint64_t lastUsed;
    };
    std::unordered_map<SourceKey, Cached, SourceKeyHash> sources;

    uint32_t* frameBits = nullptr;
    int frameWidth = 0;

    Band(uint32_t* frame, int width, int top, int bottom)
        : y0(top), y1(bottom), frameBits(frame), frameWidth(width) {
        dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, bottom - top, frame + top * width,
                                        width * 4);
        solid = onePixel(&solidPixel, PIXMAN_REPEAT_NORMAL, false);
        mask = onePixel(&maskPixel, PIXMAN_REPEAT_NORMAL, false);
        tint = onePixel(&tintPixel, PIXMAN_REPEAT_NORMAL, true);
        dot = onePixel(&dotPixel, PIXMAN_REPEAT_NONE, false);
        dotTint = onePixel(&dotTintPixel, PIXMAN_REPEAT_NONE, true);
        for (pixman_image_t* image : {dot, dotTint})
            pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        scratchPixels.assign(static_cast<size_t>(kScratchSide) * kScratchSide, 0);
        scratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScratchSide, kScratchSide,
                                           scratchPixels.data(), kScratchSide * 4);
        sources.reserve(256);
    }
    ~Band() {
        for (auto& [key, cached] : sources)
            pixman_image_unref(cached.image);
        for (pixman_image_t* image : {dest, solid, mask, tint, dot, dotTint, scratch})
            pixman_image_unref(image);
    }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    pixman_image_t* source(const Command& c, uint64_t frame) {
        // Resampled, the region's edges are where its texels repeat: an image of its own.
        const bool transformed = c.sampling != Sampling::Copy;
        const SourceKey key =
            transformed
                ? SourceKey{c.bits, c.stride, c.width, c.height, c.opaque, true}
                : SourceKey{c.picture, c.stride, c.pictureWidth, c.pictureHeight, c.opaque, false};
        auto found = sources.find(key);
        if (found != sources.end()) {
            found->second.lastUsed = frame;
            return found->second.image;
        }
        pixman_image_t* image =
            pixman_image_create_bits(c.opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, key.width,
                                     key.height, const_cast<uint32_t*>(key.bits), key.stride * 4);
        if (!transformed) pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        sources.emplace(key, Cached{image, frame});
        return image;
    }

    void sweep(uint64_t frame) {
        for (auto it = sources.begin(); it != sources.end();) {
            if (it->second.lastUsed + kKeepUnusedSourceFrames < frame) {
                pixman_image_unref(it->second.image);
                it = sources.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The part of command c inside the piece and this band.
    void draw(const Command& c, const Piece& piece, uint64_t frame) {
        const int top = std::max(piece.y0, y0), bottom = std::min(piece.y1, y1);
        if (top >= bottom) return;
        const int w = piece.x1 - piece.x0, h = bottom - top;
        const int dx = piece.x0, dy = top - y0;
        if (!c.bits) {
            const pixman_op_t op = (c.solid >> 24) == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            if (c.sampling == Sampling::Copy) {
                solidPixel = c.solid;
                composite(op, solid, nullptr, dest, 0, 0, 0, 0, dx, dy, w, h);
            } else {
                solidPixel = c.solid;
                dotPixel = 0xff000000u;
                pixman_image_set_transform(dot, &c.coverage);
                composite(PIXMAN_OP_OVER, solid, dot, dest, 0, 0, dx, top, dx, dy, w, h);
            }
            return;
        }
        if (c.turned && c.sampling == Sampling::Bilinear) {
            const uint32_t by =
                c.tinted ? c.tintMask : static_cast<uint32_t>(c.alpha) * 0x01010101u;
            drawTurned(frameBits + static_cast<ptrdiff_t>(top) * frameWidth + dx, frameWidth, dx,
                       top, w, h, {c.bits, c.stride, c.width, c.height, c.opaque}, c.transform,
                       c.coverage, by);
            return;
        }
        if (c.sampling == Sampling::Bilinear && !c.tinted && c.alpha == 255 &&
            (c.transform.matrix[0][0] <= 0 || c.transform.matrix[0][1] != 0)) {
            // A picture shown scaled and mirrored or turned a quarter has no fast path in
            // pixman: the same bilinear samples from our own loop, every pixel of the box inside
            // the quad.
            drawTurned(frameBits + static_cast<ptrdiff_t>(top) * frameWidth + dx, frameWidth, dx,
                       top, w, h, {c.bits, c.stride, c.width, c.height, c.opaque}, c.transform,
                       wholeBox(), 0xffffffffu);
            return;
        }
        pixman_image_t* src = source(c, frame);
        int sx = dx, sy = top;
        if (c.sampling == Sampling::Copy) {
            sx = dx - c.ox + c.pictureX;
            sy = top - c.oy + c.pictureY;
        } else {
            pixman_image_set_transform(src, &c.transform);
            pixman_image_set_filter(
                src, c.sampling == Sampling::Exact ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                nullptr, 0);
            // Like a GPU's clamped sampling: texels past the region repeat its edge.
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        }
        // Opacity (and tint) masks: repeated single pixels, or the coverage of a turned quad.
        pixman_image_t* opacity = nullptr;
        pixman_image_t* tinting = tint;
        int mx = 0, my = 0;
        if (c.turned) {
            dotPixel = static_cast<uint32_t>(c.alpha) << 24;
            dotTintPixel = c.tintMask;
            pixman_image_set_transform(dot, &c.coverage);
            pixman_image_set_transform(dotTint, &c.coverage);
            opacity = dot;
            tinting = dotTint;
            mx = dx;
            my = top;
        } else if (c.alpha != 255 || c.tinted) {
            maskPixel = static_cast<uint32_t>(c.alpha) << 24;
            tintPixel = c.tintMask;
            opacity = mask;
        }
        if (!c.tinted) {
            const pixman_op_t op = piece.opaque && !opacity ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            composite(op, src, opacity, dest, sx, sy, mx, my, dx, dy, w, h);
            return;
        }
        // Tinted: the destination keeps what the picture's coverage leaves of it, then the
        // picture's colours, each channel scaled by the tint, are added.
        if (w <= kScratchSide && h <= kScratchSide) {
            // Small tinted quads (particles): the picture is resampled into scratch pixels, tinted
            // there, and laid over the frame; pixman's general path would allocate each call.
            composite(PIXMAN_OP_SRC, src, nullptr, scratch, sx, sy, 0, 0, 0, 0, w, h);
            for (int y = 0; y < h; ++y) {
                uint32_t* row = scratchPixels.data() + static_cast<ptrdiff_t>(y) * kScratchSide;
                for (int x = 0; x < w; ++x)
                    if (row[x]) row[x] = scaledPixel(row[x], c.tintMask);
            }
            if (c.turned) dotPixel = 0xff000000u;
            composite(PIXMAN_OP_OVER, scratch, c.turned ? dot : nullptr, dest, 0, 0, mx, my, dx, dy,
                      w, h);
            return;
        }
        composite(PIXMAN_OP_OUT_REVERSE, src, opacity, dest, sx, sy, mx, my, dx, dy, w, h);
        composite(PIXMAN_OP_ADD, src, tinting, dest, sx, sy, mx, my, dx, dy, w, h);
    }
};

struct ScaledKey {
    uint64_t pixelsId;
    int x, y, width, height, shownWidth, shownHeight;
    // Bit 0: the picture's u runs along the frame's y (turned a quarter); bit 1: u runs against
    // it; bit 2: v runs against it. kFreeTurn: turned by any angle, as `turn` says.
    int orientation;
    // A freely turned quad: copy pixel to region texel, and to the quad's unit square.
    std::array<pixman_fixed_t, 12> turn{};
    // Tinted copies: the tint times the opacity (premultiplied); 0 for an untinted copy.
    uint32_t tint = 0;
    bool operator==(const ScaledKey&) const = default;
};
constexpr int kFreeTurn = 8;
struct ScaledKeyHash {
    size_t operator()(const ScaledKey& k) const {
        size_t h = std::hash<uint64_t>()(k.pixelsId);
        for (int v : {k.x, k.y, k.width, k.height, k.shownWidth, k.shownHeight, k.orientation})
            h = h * 1000003u ^ static_cast<size_t>(v);
        h = h * 1000003u ^ k.tint;
        for (pixman_fixed_t v : k.turn)
            h = h * 1000003u ^ static_cast<size_t>(static_cast<uint32_t>(v));
        return h;
    }
};
// Turned quads whose box has at least this many pixels are drawn from a copy once steady.
constexpr int kTurnedCopyMinPixels = 64 * 64;

// The transform t moved so that pixel (0, 0) is frame pixel (x, y); false if it does not fit.
bool movedTransform(pixman_transform_t& t, int x, int y) {
    for (int row = 0; row < 2; ++row) {
        const int64_t moved = static_cast<int64_t>(t.matrix[row][2]) +
                              static_cast<int64_t>(t.matrix[row][0]) * x +
                              static_cast<int64_t>(t.matrix[row][1]) * y;
        if (moved > INT32_MAX || moved < INT32_MIN) return false;
        t.matrix[row][2] = static_cast<pixman_fixed_t>(moved);
    }
    return true;
}

// A picture region scaled, mirrored and turned to the size and orientation it is shown at, drawn
// as a whole-pixel copy. Made once it has been asked for half a second of frames in a row, so a
// picture whose scale is animated does not make one every few frames.
constexpr int kSteadyFramesBeforeCopy = 30;
struct ScaledCopy {
    std::vector<uint32_t> pixels;
    RowSpans spans;
    // Spans are looked up only for copies drawn large, in pieces: measured for those alone.
    void measureSpans(int w, int h) {
        if (static_cast<double>(w) * h >= kScaledCopyMinPixels)
            spans.measure(pixels.data(), w, w, h);
    }
    uint64_t lastUsed = 0;
    uint64_t keepUnused = kKeepUnusedFrames;
};

}  // namespace

struct SoftwareRenderer::Impl {
    Size logical;
    int width, height;
    double scaleX, scaleY;
    std::vector<uint32_t> frame;
    std::vector<std::unique_ptr<Band>> bands;
    std::vector<Command> commands;
    uint32_t clear = 0xff000000u;
    uint64_t frameNumber = 0;
    // This frame's pieces, the last command's first: bands draw them from the back.
    std::vector<Piece> pieces;
    // For each frame row, the columns that opaque pictures drawn later cover (one run a row:
    // where two do not touch, the longer is kept); rows covered across the whole width.
    std::vector<Run> cover;
    int coveredRows = 0;
    DrawStats stats;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled;
    // The rectangles this frame draws, and what the damage is worked out from: whether only they
    // are drawn, and the last frame's commands and clear colour.
    std::vector<PixelRect> clips;
    bool onlyDamage = false;
    DamageRegion damage;
    std::vector<Command> drawn;
    uint32_t drawnClear = 0;
    bool drawnValid = false;

    // The picture's analysis, worked out the first time it is drawn.
    static PictureAnalysis& analysisOf(Texture* texture, const TexturePixels& px) {
        if (auto* known = dynamic_cast<PictureAnalysis*>(texture->analysis())) return *known;
        auto made = std::make_unique<PictureAnalysis>();
        made->pixelsId = texture->pixelsId();
        const int w = texture->pixelsWide(), h = texture->pixelsHigh();
        const uint32_t first = px.opaque ? px.data[0] | 0xff000000u : px.data[0];
        const uint32_t forced = px.opaque ? 0xff000000u : 0;
        bool flat = w > 0 && h > 0;
        for (int y = 0; y < h && flat; ++y) {
            const uint32_t* row = px.data + static_cast<ptrdiff_t>(y) * px.stride;
            for (int x = 0; x < w; ++x)
                if ((row[x] | forced) != first) {
                    flat = false;
                    break;
                }
        }
        made->flat = flat;
        made->colour = first;
        PictureAnalysis& analysis = *made;
        texture->setAnalysis(std::move(made));
        return analysis;
    }

    static const RowSpans* spansOf(Texture* texture, const TexturePixels& px) {
        PictureAnalysis& analysis = analysisOf(texture, px);
        if (!analysis.spansMeasured) {
            analysis.spans.measure(px.data, px.stride, texture->pixelsWide(),
                                   texture->pixelsHigh());
            analysis.spansMeasured = true;
        }
        return &analysis.spans;
    }

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable start, done;
    uint64_t generation = 0;
    unsigned remaining = 0;
    bool stopping = false;

    Impl(Size logicalSize, int w, int h, unsigned bandCount)
        : logical(logicalSize),
          width(std::max(1, w)),
          height(std::max(1, h)),
          scaleX(logicalSize.width > 0 ? width / static_cast<double>(logicalSize.width) : 1),
          scaleY(logicalSize.height > 0 ? height / static_cast<double>(logicalSize.height) : 1),
          frame(static_cast<size_t>(width) * height, 0xff000000u) {
        if (bandCount == 0) bandCount = availableCores();
        // Bands of fewer than 16 rows cost more in hand-over than they save.
        bandCount =
            std::clamp(bandCount, 1u, std::min(kMaxBands, std::max(1u, unsigned(height / 16))));
        for (unsigned i = 0; i < bandCount; ++i) {
            const int top = static_cast<int>(static_cast<int64_t>(height) * i / bandCount);
            const int bottom = static_cast<int>(static_cast<int64_t>(height) * (i + 1) / bandCount);
            bands.push_back(std::make_unique<Band>(frame.data(), width, top, bottom));
        }
        commands.reserve(kInitialCommands);
        drawn.reserve(kInitialCommands);
        clips.reserve(64);
        scaled.reserve(64);
        for (unsigned i = 1; i < bandCount; ++i)
            threads.emplace_back([this, i] { work(i); });
    }

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        start.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

    void work(unsigned index) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping) return;
                seen = generation;
            }
            drawBand(*bands[index]);
            std::lock_guard<std::mutex> lock(mutex);
            if (--remaining == 0) done.notify_one();
        }
    }

    // The clear colour where no opaque picture covers the frame, in the rectangle's part of the
    // band, rows of equal cover at a time.
    void clearBand(const Band& band, const PixelRect& clip) {
        auto fill = [this](int x, int y, int w, int h) {
            if (w <= 0 || h <= 0) return;
            if (!pixman_fill(frame.data(), width, 32, x, y, w, h, clear))
                for (int row = y; row < y + h; ++row)
                    std::fill_n(frame.begin() + static_cast<ptrdiff_t>(row) * width + x, w, clear);
        };
        const int left = clip.x, right = clip.x + clip.w;
        const int bottom = std::min(band.y1, clip.y + clip.h);
        for (int y = std::max(band.y0, clip.y); y < bottom;) {
            const Run run = cover[static_cast<size_t>(y)];
            int end = y + 1;
            while (end < bottom && cover[static_cast<size_t>(end)] == run)
                ++end;
            if (run.x0 >= run.x1) {
                fill(left, y, right - left, end - y);
            } else {
                fill(left, y, std::min(right, run.x0) - left, end - y);
                fill(std::max(left, run.x1), y, right - std::max(left, run.x1), end - y);
            }
            y = end;
        }
    }

    // The band's part of every rectangle drawn this frame: cleared, then each piece cut to it.
    void drawBand(Band& band) {
        for (const PixelRect& clip : clips) {
            if (clip.y >= band.y1 || clip.y + clip.h <= band.y0) continue;
            clearBand(band, clip);
            const bool whole = clip.x == 0 && clip.w == width;
            for (size_t i = pieces.size(); i-- > 0;) {
                Piece piece = pieces[i];
                if (!whole) {
                    piece.x0 = std::max(piece.x0, clip.x);
                    piece.x1 = std::min(piece.x1, clip.x + clip.w);
                    if (piece.x0 >= piece.x1) continue;
                }
                piece.y0 = std::max(piece.y0, clip.y);
                piece.y1 = std::min(piece.y1, clip.y + clip.h);
                if (piece.y0 >= piece.y1) continue;
                band.draw(commands[piece.command], piece, frameNumber);
            }
        }
        if (frameNumber % kSweepEvery == 0) band.sweep(frameNumber);
    }

    void coverRow(int y, int x0, int x1) {
        if (x0 >= x1) return;
        Run& run = cover[static_cast<size_t>(y)];
        const bool wasFull = run.x0 == 0 && run.x1 == width;
        if (run.x0 >= run.x1)
            run = {x0, x1};
        else if (x0 <= run.x1 && x1 >= run.x0)
            run = {std::min(run.x0, x0), std::max(run.x1, x1)};
        else if (x1 - x0 > run.x1 - run.x0)
            run = {x0, x1};
        if (!wasFull && run.x0 == 0 && run.x1 == width) ++coveredRows;
    }

    // What command c hides of the commands before it: its opaque pixels, where they are known.
    // Turned quads, tinted or translucent pictures hide nothing.
    void addCover(const Command& c) {
        if (c.turned || c.alpha != 255 || c.tinted) return;
        const bool whole =
            c.bits ? c.opaque : c.sampling == Sampling::Copy && (c.solid >> 24) == 255;
        if (whole) {
            for (int y = c.y0; y < c.y1; ++y)
                coverRow(y, c.x0, c.x1);
        } else if (c.spans && c.sampling == Sampling::Copy) {
            const int shift = c.ox - c.spansX;
            for (int y = c.y0; y < c.y1; ++y) {
                const Run run = c.spans->opaqueRows[static_cast<size_t>(y - c.oy + c.spansY)];
                coverRow(y, std::max(c.x0, run.x0 + shift), std::min(c.x1, run.x1 + shift));
            }
        }
    }

    // Columns x0..x1 of rows y0..y1 of a command, less what is covered in every one of the rows.
    void addPiece(uint32_t command, int x0, int x1, int y0, int y1, bool opaque) {
        int lo = 0, hi = width;
        for (int y = y0; y < y1 && lo < hi; ++y) {
            lo = std::max(lo, cover[static_cast<size_t>(y)].x0);
            hi = std::min(hi, cover[static_cast<size_t>(y)].x1);
        }
        auto add = [&](int a, int b) {
            if (a >= b) return;
            pieces.push_back({command, a, b, y0, y1, opaque});
            stats.pixels += static_cast<uint64_t>(b - a) * static_cast<uint64_t>(y1 - y0);
        };
        if (lo >= hi) {
            add(x0, x1);
        } else {
            add(x0, std::min(x1, lo));
            add(std::max(x0, hi), x1);
        }
    }

    void addPieces(uint32_t index) {
        const Command& c = commands[index];
        if (c.spans && c.sampling == Sampling::Copy) {
            // Group by group of the picture's rows, over the columns that have pixels.
            // Groups of the same extent and opacity one after another make one piece, up to
            // kPieceRows high (what is covered is cut from a piece in all its rows at once).
            const auto& groups = c.spans->groups;
            for (int y = c.y0; y < c.y1;) {
                const int row = y - c.oy + c.spansY;
                size_t group = static_cast<size_t>(row / kSpanRows);
                const RowSpans::Span& span = groups[group];
                int end = std::min(c.y1, y + kSpanRows - row % kSpanRows);
                while (end < c.y1 && end - y < kPieceRows && ++group < groups.size() &&
                       groups[group].x0 == span.x0 && groups[group].x1 == span.x1 &&
                       groups[group].opaque == span.opaque)
                    end = std::min(c.y1, end + kSpanRows);
                const int shift = c.ox - c.spansX;
                addPiece(index, std::max(c.x0, span.x0 + shift), std::min(c.x1, span.x1 + shift), y,
                         end, span.opaque);
                y = end;
            }
        } else if (static_cast<double>(c.x1 - c.x0) * (c.y1 - c.y0) >= kScaledCopyMinPixels) {
            for (int y = c.y0; y < c.y1; y += kPieceRows)
                addPiece(index, c.x0, c.x1, y, std::min(c.y1, y + kPieceRows), false);
        } else {
            addPiece(index, c.x0, c.x1, c.y0, c.y1, false);
        }
    }

    // From the last command back: each command's pieces, then what it hides. Once the whole
    // frame is covered the commands before are hidden and nothing needs clearing.
    void plan() {
        pieces.clear();
        cover.assign(static_cast<size_t>(height), Run{});
        coveredRows = 0;
        stats = DrawStats{};
        stats.commands = commands.size();
        for (size_t i = commands.size(); i-- > 0 && coveredRows < height;) {
            addPieces(static_cast<uint32_t>(i));
            addCover(commands[i]);
        }
        stats.pieces = pieces.size();
    }

    // The rectangles this frame draws: all of it, or, when only what changed is drawn, the boxes
    // of the commands that the last frame's list and this one do not share.
    void findClips() {
        clips.clear();
        if (!onlyDamage) {
            clips.push_back({0, 0, width, height});
            return;
        }
        damage.reset(width, height);
        if (!drawnValid || clear != drawnClear) {
            damage.addWhole();
        } else {
            const auto box = [this](const Command& c) { damage.add(c.x0, c.y0, c.x1, c.y1); };
            pairDrawCalls(
                drawn.size(), commands.size(),
                [this](size_t i, size_t j) { return sameDrawing(drawn[i], commands[j]); },
                [&](size_t i) { box(drawn[i]); }, [&](size_t j) { box(commands[j]); });
        }
        const std::vector<PixelRect>& rects = damage.finish();
        clips.assign(rects.begin(), rects.end());
    }

    // This frame's commands become the last frame's, for the next frame's damage.
    void keepDrawn() {
        if (onlyDamage) {
            std::swap(commands, drawn);
            drawnClear = clear;
            drawnValid = true;
        }
        commands.clear();
    }

    void drawBands() {
        findClips();
        if (clips.empty()) {
            // Nothing changed: the frame holds this frame already.
            pieces.clear();
            stats = DrawStats{};
            stats.commands = commands.size();
            if (frameNumber % kSweepEvery == 0) sweepScaled();
            return;
        }
        plan();
        if (bands.size() > 1) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                remaining = static_cast<unsigned>(bands.size() - 1);
                ++generation;
            }
            start.notify_all();
        }
        drawBand(*bands[0]);
        if (bands.size() > 1) {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [&] { return remaining == 0; });
        }
        if (frameNumber % kSweepEvery == 0) sweepScaled();
    }

    void sweepScaled() {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (it->second.lastUsed + it->second.keepUnused < frameNumber)
                it = scaled.erase(it);
            else
                ++it;
        }
    }

    // The region's pixels with each channel scaled by the key's tint, kept for how it is shown.
    const ScaledCopy* tintedCopy(const ScaledKey& key, const uint32_t* bits, int stride, int w,
                                 int h, bool opaque) {
        if (auto found = scaled.find(key); found != scaled.end()) {
            found->second.lastUsed = frameNumber;
            return &found->second;
        }
        std::vector<uint32_t> reused = recycled(key);
        ScaledCopy& copy = scaled[key];
        copy.pixels = std::move(reused);
        copy.lastUsed = frameNumber;
        // A flash comes back every few seconds in the same colour: kept as long as regions are.
        copy.keepUnused = kKeepUnusedSourceFrames;
        copy.pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const uint32_t* from = bits + static_cast<ptrdiff_t>(y) * stride;
            uint32_t* to = copy.pixels.data() + static_cast<ptrdiff_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = opaque ? from[x] | 0xff000000u : from[x];
                to[x] = p ? scaledPixel(p, key.tint) : 0;
            }
        }
        copy.measureSpans(w, h);
        return &copy;
    }

    // Sizes asked for, in a few slots (a size once steady keeps its slot while it is asked for),
    // so that a picture whose size is animated allocates nothing.

    struct Candidate {
        ScaledKey key{};
        uint64_t lastSeen = 0;
        int steadyFrames = 0;  // 0: a free slot
    };
    std::array<Candidate, 64> candidates{};

    // The region scaled to its shown size and orientation, once it has been asked for steadily
    // (at once when it is only mirrored or turned: then every frame asks for the same copy).
    // `scale` is the texels per pixel across and down (in 1/65536), when the region is upright or
    // turned a quarter: steadiness is then the scale's, so that the frames of an animation
    // trimmed to different sizes count toward one another's copies.
    const ScaledCopy* scaledCopy(const ScaledKey& key, const uint32_t* bits, int stride,
                                 bool opaque, bool atOnce,
                                 std::optional<std::pair<int, int>> scale = std::nullopt) {
        auto found = scaled.find(key);
        if (found != scaled.end()) {
            found->second.lastUsed = frameNumber;
            return &found->second;
        }
        if (atOnce) {
            ScaledCopy* copy = made(key, bits, stride, opaque);
            copy->keepUnused = kKeepUnusedTurnedFrames;
            return copy;
        }
        // Steadiness is the size's, whichever region of the picture is shown at it and however
        // it is stored: an animated picture held at one size (a boss through the frames of its
        // cycle) gets a copy of each frame once its size has held.
        ScaledKey size = key;
        size.x = size.y = size.width = size.height = 0;
        // Frames stored turned in the atlas among upright ones: the same size on screen.
        if (size.orientation != kFreeTurn) size.orientation = 0;
        if (scale) {
            size.shownWidth = scale->first;
            size.shownHeight = scale->second;
        }
        Candidate* candidate = nullptr;
        for (Candidate& c : candidates)
            if (c.steadyFrames > 0 && c.key == size) candidate = &c;
        if (!candidate) {
            // A free slot, else the one asked for longest ago: sizes asked for every frame keep
            // theirs while animation frames and passing pictures come and go.
            Candidate* slot = &candidates[0];
            for (Candidate& c : candidates) {
                if (c.steadyFrames == 0) {
                    slot = &c;
                    break;
                }
                if (c.lastSeen < slot->lastSeen ||
                    (c.lastSeen == slot->lastSeen && c.steadyFrames < slot->steadyFrames))
                    slot = &c;
            }
            *slot = {size, frameNumber, 1};
            return nullptr;
        }
        if (candidate->lastSeen != frameNumber) {
            candidate->steadyFrames =
                candidate->lastSeen + 1 == frameNumber ? candidate->steadyFrames + 1 : 1;
            candidate->lastSeen = frameNumber;
        }
        if (candidate->steadyFrames < kSteadyFramesBeforeCopy) return nullptr;
        return made(key, bits, stride, opaque);
    }

    // The pixels of a copy of the same region, tint and orientation at another size that this
    // frame has not drawn (a picture whose size changes): reused for the new one, so a flash on
    // a picture that grows and shrinks keeps one copy, not one for each size it passes.
    std::vector<uint32_t> recycled(const ScaledKey& key) {
        for (auto it = scaled.begin(); it != scaled.end(); ++it) {
            const ScaledKey& k = it->first;
            if (k.pixelsId == key.pixelsId && k.x == key.x && k.y == key.y &&
                k.width == key.width && k.height == key.height &&
                k.orientation == key.orientation && k.tint == key.tint && k.turn == key.turn &&
                it->second.lastUsed < frameNumber && it->second.keepUnused != kKeepUnusedFrames) {
                std::vector<uint32_t> pixels = std::move(it->second.pixels);
                scaled.erase(it);
                return pixels;
            }
        }
        return {};
    }

    ScaledCopy* made(const ScaledKey& key, const uint32_t* bits, int stride, bool opaque) {
        std::vector<uint32_t> reused = recycled(key);
        ScaledCopy& copy = scaled[key];
        copy.pixels = std::move(reused);
        build(copy, key, bits, stride, opaque);
        copy.lastUsed = frameNumber;
        return &copy;
    }

    // The region resampled into the copy's pixels. A freely turned quad is drawn into them just
    // as it is drawn into the frame: through its transform, masked by the pixels whose centres
    // it covers.
    static void build(ScaledCopy& copy, const ScaledKey& key, const uint32_t* bits, int stride,
                      bool opaque) {
        copy.pixels.assign(static_cast<size_t>(key.shownWidth) * key.shownHeight, 0);
        pixman_transform_t t{};
        if (key.orientation == kFreeTurn) {
            // Drawn into the copy just as into the frame.
            pixman_transform_t coverage{};
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) {
                    t.matrix[row][col] = key.turn[static_cast<size_t>(row * 3 + col)];
                    coverage.matrix[row][col] = key.turn[static_cast<size_t>(6 + row * 3 + col)];
                }
            t.matrix[2][2] = coverage.matrix[2][2] = pixman_fixed_1;
            drawTurned(copy.pixels.data(), key.shownWidth, 0, 0, key.shownWidth, key.shownHeight,
                       {bits, stride, key.width, key.height, opaque}, t, coverage, 0xffffffffu);
            copy.measureSpans(key.shownWidth, key.shownHeight);
            return;
        }
        // The region is resampled with u along x and v down y, where the scaled path is fast,
        // and then laid into the copy turned or upside down: the same texels as resampling it
        // through the turned transform, without the general path's cost per pixel. Mirrored
        // across, it is resampled from its texels mirrored: u run backward would weigh them
        // the other way round.
        const bool turned = key.orientation & 1, uBack = key.orientation & 2,
                   vBack = key.orientation & 4;
        const int uSpan = turned ? key.shownHeight : key.shownWidth;
        const int vSpan = turned ? key.shownWidth : key.shownHeight;
        const bool reoriented = turned || vBack;
        thread_local std::vector<uint32_t> upright, mirrored;
        if (uBack) {
            mirrored.resize(static_cast<size_t>(key.width) * key.height);
            for (int y = 0; y < key.height; ++y) {
                const uint32_t* from = bits + static_cast<ptrdiff_t>(y) * stride;
                uint32_t* to = mirrored.data() + static_cast<ptrdiff_t>(y) * key.width;
                for (int x = 0; x < key.width; ++x)
                    to[x] = from[key.width - 1 - x];
            }
            bits = mirrored.data();
            stride = key.width;
        }
        if (reoriented) upright.assign(static_cast<size_t>(uSpan) * vSpan, 0);
        uint32_t* into = reoriented ? upright.data() : copy.pixels.data();
        if (uSpan == key.width && vSpan == key.height) {
            // At its own size (an atlas frame stored turned) the samples are the texels.
            const uint32_t force = opaque ? 0xff000000u : 0;
            for (int y = 0; y < vSpan; ++y) {
                const uint32_t* from = bits + static_cast<ptrdiff_t>(y) * stride;
                uint32_t* to = into + static_cast<ptrdiff_t>(y) * uSpan;
                for (int x = 0; x < uSpan; ++x)
                    to[x] = from[x] | force;
            }
        } else {
            pixman_image_t* src =
                pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, key.width,
                                         key.height, const_cast<uint32_t*>(bits), stride * 4);
            pixman_image_t* dst =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, uSpan, vSpan, into, uSpan * 4);
            pixman_f_transform f{};
            f.m[0][0] = static_cast<double>(key.width) / uSpan;
            f.m[1][1] = static_cast<double>(key.height) / vSpan;
            f.m[2][2] = 1;
            pixman_transform_from_pixman_f_transform(&t, &f);
            pixman_image_set_transform(src, &t);
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
            composite(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, uSpan, vSpan);
            for (pixman_image_t* image : {src, dst})
                pixman_image_unref(image);
        }
        if (reoriented) {
            // Copy pixel (x, y) shows the resampled pixel at u (x, or y when turned), v (the
            // other, counted from the far side when it runs backward).
            for (int y = 0; y < key.shownHeight; ++y) {
                uint32_t* row = copy.pixels.data() + static_cast<ptrdiff_t>(y) * key.shownWidth;
                for (int x = 0; x < key.shownWidth; ++x) {
                    const int u = turned ? y : x;
                    int v = turned ? x : y;
                    if (vBack) v = vSpan - 1 - v;
                    row[x] = upright[static_cast<size_t>(v) * uSpan + u];
                }
            }
        }
        copy.measureSpans(key.shownWidth, key.shownHeight);
    }

    void record(Texture* texture, const Vertex (&c)[4]);
};

void SoftwareRenderer::Impl::record(Texture* texture, const Vertex (&c)[4]) {
    const Color4B color = c[0].color;
    if (color.a == 0) return;
    TexturePixels px;
    if (texture) {
        px = texture->cpuPixels();
        if (!px.data) return;
    }
    double X[4], Y[4];
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (int i = 0; i < 4; ++i) {
        X[i] = c[i].position.x * scaleX;
        Y[i] = (logical.height - c[i].position.y) * scaleY;
        minX = std::min(minX, X[i]);
        maxX = std::max(maxX, X[i]);
        minY = std::min(minY, Y[i]);
        maxY = std::max(maxY, Y[i]);
    }
    // Frame pixels from the quad's edges: P maps (s, t) along the first two edges to pixels.
    const double ex1 = X[1] - X[0], ey1 = Y[1] - Y[0], ex2 = X[2] - X[0], ey2 = Y[2] - Y[0];
    const double det = ex1 * ey2 - ex2 * ey1;
    if (std::abs(det) < 1e-9) return;
    const double p00 = ey2 / det, p01 = -ex2 / det, p10 = -ey1 / det, p11 = ex1 / det;
    const bool axisAligned = (std::abs(ey1) < kEpsilon && std::abs(ex2) < kEpsilon) ||
                             (std::abs(ex1) < kEpsilon && std::abs(ey2) < kEpsilon);

    Command cmd;
    // The copy a whole-pixel command draws from: the region itself, or a scaled copy of it.
    ScaledKey copiedAs{};
    // Texels of the corners, and the region of the picture they span.
    double U[3] = {0, 1, 0}, V[3] = {0, 0, 1};
    int rx = 0, ry = 0, rw = 1, rh = 1;
    if (texture) {
        const double tw = texture->pixelsWide(), th = texture->pixelsHigh();
        double u0 = 1e30, u1 = -1e30, v0 = 1e30, v1 = -1e30;
        for (int i = 0; i < 4; ++i) {
            const double u = c[i].u * tw, v = c[i].v * th;
            if (i < 3) {
                U[i] = u;
                V[i] = v;
            }
            u0 = std::min(u0, u);
            u1 = std::max(u1, u);
            v0 = std::min(v0, v);
            v1 = std::max(v1, v);
        }
        rx = std::clamp(static_cast<int>(std::floor(u0 + 1e-3)), 0, texture->pixelsWide());
        ry = std::clamp(static_cast<int>(std::floor(v0 + 1e-3)), 0, texture->pixelsHigh());
        const int rx1 =
            std::clamp(static_cast<int>(std::ceil(u1 - 1e-3)), 0, texture->pixelsWide());
        const int ry1 =
            std::clamp(static_cast<int>(std::ceil(v1 - 1e-3)), 0, texture->pixelsHigh());
        rw = rx1 - rx;
        rh = ry1 - ry;
        if (rw <= 0 || rh <= 0) return;
        copiedAs = {texture->pixelsId(), rx, ry, rw, rh, rw, rh, 0};
        cmd.bits = px.data + static_cast<ptrdiff_t>(ry) * px.stride + rx;
        cmd.stride = px.stride;
        cmd.width = rw;
        cmd.height = rh;
        cmd.opaque = px.opaque;
        cmd.alpha = color.a;
        cmd.tinted = color.r != 255 || color.g != 255 || color.b != 255;
        if (cmd.tinted) cmd.tintMask = premultiplied(color.r, color.g, color.b, color.a);
    } else {
        cmd.solid = premultiplied(color.r, color.g, color.b, color.a);
    }

    // Region texel of a frame point: u = a x + b y + e, v = cc x + d y + f (T times P inverse).
    const double tu1 = U[1] - U[0], tu2 = U[2] - U[0], tv1 = V[1] - V[0], tv2 = V[2] - V[0];
    double a = tu1 * p00 + tu2 * p10, b = tu1 * p01 + tu2 * p11;
    double cc = tv1 * p00 + tv2 * p10, d = tv1 * p01 + tv2 * p11;
    double e = U[0] - rx - a * X[0] - b * Y[0];
    double f = V[0] - ry - cc * X[0] - d * Y[0];

    // Pixels whose centres the quad covers; a turned quad's box, the picture's edges cut it.
    if (axisAligned) {
        cmd.x0 = static_cast<int>(std::ceil(minX - 0.5 - 1e-4));
        cmd.x1 = static_cast<int>(std::ceil(maxX - 0.5 - 1e-4));
        cmd.y0 = static_cast<int>(std::ceil(minY - 0.5 - 1e-4));
        cmd.y1 = static_cast<int>(std::ceil(maxY - 0.5 - 1e-4));
    } else {
        cmd.x0 = static_cast<int>(std::floor(minX));
        cmd.x1 = static_cast<int>(std::ceil(maxX));
        cmd.y0 = static_cast<int>(std::floor(minY));
        cmd.y1 = static_cast<int>(std::ceil(maxY));
    }

    const bool upright = std::abs(b) < kEpsilon && std::abs(cc) < kEpsilon;
    const bool unitScale = upright ? isNear(std::abs(a), 1) && isNear(std::abs(d), 1)
                                   : std::abs(a) < kEpsilon && std::abs(d) < kEpsilon &&
                                         isNear(std::abs(b), 1) && isNear(std::abs(cc), 1);
    const double shownPixels = (maxX - minX) * (maxY - minY);
    const bool large = texture && axisAligned && shownPixels >= kScaledCopyMinPixels;
    if (large && unitScale && !(isInteger(e) && isInteger(f))) {
        // A large picture at a fraction of a pixel is placed on the nearest whole pixel.
        e = std::round(e);
        f = std::round(f);
    }
    if (texture && unitScale && isInteger(e) && isInteger(f)) {
        a = std::round(a);
        b = std::round(b);
        cc = std::round(cc);
        d = std::round(d);
        e = std::round(e);
        f = std::round(f);
        if (a == 1 && d == 1) {
            cmd.sampling = Sampling::Copy;
            cmd.ox = static_cast<int>(-e);
            cmd.oy = static_cast<int>(-f);
        } else {
            cmd.sampling = Sampling::Exact;
        }
    } else {
        cmd.sampling = texture ? Sampling::Bilinear : Sampling::Exact;
        if (!texture && axisAligned) cmd.sampling = Sampling::Copy;
    }
    // Large pictures shown scaled, pictures turned a quarter off whole pixels, and pictures
    // mirrored or turned at their own size are drawn from a copy made for their size and
    // orientation.
    const bool quarter = !upright && axisAligned;
    const int orientation =
        quarter ? 1 | (b < 0 ? 2 : 0) | (cc < 0 ? 4 : 0) : (a < 0 ? 2 : 0) | (d < 0 ? 4 : 0);
    const bool onlyTurned = unitScale && orientation != 0;
    if (texture && axisAligned && cmd.sampling != Sampling::Copy &&
        (large || onlyTurned || (quarter && cmd.sampling == Sampling::Bilinear))) {
        const int shownW = static_cast<int>(std::lround(maxX - minX));
        const int shownH = static_cast<int>(std::lround(maxY - minY));
        if (shownW > 0 && shownH > 0 && shownW <= kScaledCopyMaxSide &&
            shownH <= kScaledCopyMaxSide) {
            const ScaledKey key{texture->pixelsId(), rx, ry, rw, rh, shownW, shownH, orientation};
            // A tinted picture (a hit flash) gets its copy at once: it is drawn from a tinted
            // copy of it below, rather than resampled and tinted every frame of the flash.
            const auto fixed = [](double texelsPerPixel) {
                return static_cast<int>(
                    std::lround(std::min(std::abs(texelsPerPixel), 1e4) * 65536));
            };
            const std::pair<int, int> scale =
                quarter ? std::pair{fixed(b), fixed(cc)} : std::pair{fixed(a), fixed(d)};
            if (const ScaledCopy* copy = scaledCopy(key, cmd.bits, cmd.stride, cmd.opaque,
                                                    onlyTurned || (cmd.tinted && large), scale)) {
                copiedAs = key;
                cmd.bits = copy->pixels.data();
                cmd.stride = shownW;
                cmd.width = shownW;
                cmd.height = shownH;
                if (unitScale && cmd.sampling == Sampling::Bilinear) {
                    // At a fraction of a pixel: the upright copy resampled there.
                    a = d = 1;
                    b = cc = 0;
                    e = -minX;
                    f = -minY;
                } else {
                    if (static_cast<double>(shownW) * shownH >= kScaledCopyMinPixels)
                        cmd.spans = &copy->spans;
                    cmd.sampling = Sampling::Copy;
                    cmd.ox = static_cast<int>(std::lround(minX));
                    cmd.oy = static_cast<int>(std::lround(minY));
                    cmd.x0 = cmd.ox;
                    cmd.y0 = cmd.oy;
                    cmd.x1 = cmd.ox + shownW;
                    cmd.y1 = cmd.oy + shownH;
                }
            }
        }
    }
    if (cmd.sampling == Sampling::Copy && texture && !cmd.spans &&
        static_cast<double>(cmd.width) * cmd.height >= kScaledCopyMinPixels) {
        cmd.spans = spansOf(texture, px);
        cmd.spansX = rx;
        cmd.spansY = ry;
    }
    if (cmd.sampling == Sampling::Copy && texture) {
        cmd.x0 = std::max(cmd.x0, cmd.ox);
        cmd.y0 = std::max(cmd.y0, cmd.oy);
        cmd.x1 = std::min(cmd.x1, cmd.ox + cmd.width);
        cmd.y1 = std::min(cmd.y1, cmd.oy + cmd.height);
    }
    cmd.turned = !axisAligned;
    if (cmd.turned) {
        // (s, t) along the quad's first two edges, 0..1 inside it.
        pixman_f_transform ft{};
        ft.m[0][0] = p00;
        ft.m[0][1] = p01;
        ft.m[0][2] = -(p00 * X[0] + p01 * Y[0]);
        ft.m[1][0] = p10;
        ft.m[1][1] = p11;
        ft.m[1][2] = -(p10 * X[0] + p11 * Y[0]);
        ft.m[2][2] = 1;
        pixman_transform_from_pixman_f_transform(&cmd.coverage, &ft);
    }
    if (cmd.sampling != Sampling::Copy && texture) {
        pixman_f_transform ft{};
        ft.m[0][0] = a;
        ft.m[0][1] = b;
        ft.m[0][2] = e;
        ft.m[1][0] = cc;
        ft.m[1][1] = d;
        ft.m[1][2] = f;
        ft.m[2][2] = 1;
        pixman_transform_from_pixman_f_transform(&cmd.transform, &ft);
    }
    // A turned picture held still is drawn from a copy made once it has been steady.
    const int boxW = cmd.x1 - cmd.x0, boxH = cmd.y1 - cmd.y0;
    if (cmd.turned && texture && cmd.alpha == 255 && !cmd.tinted &&
        boxW * boxH >= kTurnedCopyMinPixels && boxW <= kScaledCopyMaxSide &&
        boxH <= kScaledCopyMaxSide) {
        pixman_transform_t t = cmd.transform, coverage = cmd.coverage;
        if (movedTransform(t, cmd.x0, cmd.y0) && movedTransform(coverage, cmd.x0, cmd.y0)) {
            ScaledKey key{texture->pixelsId(), rx, ry, rw, rh, boxW, boxH, kFreeTurn};
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) {
                    key.turn[static_cast<size_t>(row * 3 + col)] = t.matrix[row][col];
                    key.turn[static_cast<size_t>(6 + row * 3 + col)] = coverage.matrix[row][col];
                }
            if (const ScaledCopy* copy = scaledCopy(key, cmd.bits, cmd.stride, cmd.opaque, false)) {
                cmd.bits = copy->pixels.data();
                cmd.stride = cmd.width = boxW;
                cmd.height = boxH;
                cmd.opaque = false;
                cmd.turned = false;
                cmd.sampling = Sampling::Copy;
                cmd.ox = cmd.x0;
                cmd.oy = cmd.y0;
                if (boxW * boxH >= kScaledCopyMinPixels) cmd.spans = &copy->spans;
            }
        }
    }
    cmd.x0 = std::max(cmd.x0, 0);
    cmd.y0 = std::max(cmd.y0, 0);
    cmd.x1 = std::min(cmd.x1, width);
    cmd.y1 = std::min(cmd.y1, height);
    if (cmd.x0 >= cmd.x1 || cmd.y0 >= cmd.y1) return;
    if (texture && !cmd.turned && analysisOf(texture, px).flat) {
        // A picture of one colour (a translucent layer over the scene) shown upright is a fill
        // of that colour over the pixels it covers: resampled, every texel is the same.
        const uint32_t by =
            cmd.tinted ? cmd.tintMask : static_cast<uint32_t>(cmd.alpha) * 0x01010101u;
        const uint32_t solid = scaledPixel(analysisOf(texture, px).colour, by);
        if (!solid) return;
        const int x0 = cmd.x0, y0 = cmd.y0, x1 = cmd.x1, y1 = cmd.y1;
        cmd = Command{};
        cmd.solid = solid;
        cmd.x0 = x0;
        cmd.y0 = y0;
        cmd.x1 = x1;
        cmd.y1 = y1;
        commands.push_back(cmd);
        return;
    }
    // A tinted picture placed pixel for pixel (a hit flash holds its colour for many frames) is
    // drawn from a copy tinted once, laid over the frame as it would be blended.
    if (cmd.tinted && !cmd.turned && cmd.sampling == Sampling::Copy && texture &&
        (cmd.width > Band::kScratchSide || cmd.height > Band::kScratchSide)) {
        ScaledKey key = copiedAs;
        key.tint = cmd.tintMask;
        const ScaledCopy* copy =
            tintedCopy(key, cmd.bits, cmd.stride, cmd.width, cmd.height, cmd.opaque);
        cmd.bits = copy->pixels.data();
        cmd.stride = cmd.width;
        cmd.opaque = false;
        cmd.tinted = false;
        cmd.alpha = 255;
        cmd.spans = nullptr;
        if (static_cast<double>(cmd.width) * cmd.height >= kScaledCopyMinPixels) {
            cmd.spans = &copy->spans;
            cmd.spansX = cmd.spansY = 0;
        }
    }
    cmd.picture = cmd.bits;
    cmd.pictureWidth = cmd.width;
    cmd.pictureHeight = cmd.height;
    if (texture && cmd.stride == px.stride &&
        cmd.bits == px.data + static_cast<ptrdiff_t>(ry) * px.stride + rx) {
        cmd.picture = px.data;
        cmd.pictureWidth = texture->pixelsWide();
        cmd.pictureHeight = texture->pixelsHigh();
        cmd.pictureX = rx;
        cmd.pictureY = ry;
    }
    commands.push_back(cmd);
}

SoftwareRenderer::SoftwareRenderer(Size logicalSize, int pixelWidth, int pixelHeight,
                                   unsigned bands)
    : impl_(std::make_unique<Impl>(logicalSize, pixelWidth, pixelHeight, bands)) {}

SoftwareRenderer::~SoftwareRenderer() = default;

void SoftwareRenderer::beginFrame(Color4B clear) {
    current_ = FrameStats{};
    runOpen_ = false;
    runTexture_ = nullptr;
    impl_->commands.clear();
    impl_->clear = premultiplied(clear.r, clear.g, clear.b, clear.a);
    ++impl_->frameNumber;
}

void SoftwareRenderer::drawQuad(Texture* texture, const Vertex (&corners)[4]) {
    if (!runOpen_ || texture != runTexture_) {
        ++current_.drawCalls;
        runTexture_ = texture;
        runOpen_ = true;
    }
    ++current_.quads;
    const size_t before = impl_->commands.size();
    impl_->record(texture, corners);
    if (texture && impl_->commands.size() > before)
        impl_->commands.back().source = texture->pixelsId();
}

void SoftwareRenderer::setDrawsOnlyDamage(bool on) {
    impl_->onlyDamage = on;
    impl_->drawnValid = false;
}

void SoftwareRenderer::damageWhole() {
    impl_->drawnValid = false;
}

const std::vector<PixelRect>& SoftwareRenderer::lastDamage() const {
    return impl_->clips;
}

void SoftwareRenderer::endFrame() {
    impl_->drawBands();
    lastDraw_ = impl_->stats;
    impl_->keepDrawn();
    runOpen_ = false;
    runTexture_ = nullptr;
    last_ = current_;
}

const uint32_t* SoftwareRenderer::pixels() const {
    return impl_->frame.data();
}
int SoftwareRenderer::width() const {
    return impl_->width;
}
int SoftwareRenderer::height() const {
    return impl_->height;
}
Size SoftwareRenderer::logicalSize() const {
    return impl_->logical;
}
unsigned SoftwareRenderer::bandCount() const {
    return static_cast<unsigned>(impl_->bands.size());
}
SoftwareRenderer::DrawStats SoftwareRenderer::lastDrawStats() const {
    return lastDraw_;
}
size_t SoftwareRenderer::scaledCopyCount() const {
    return impl_->scaled.size();
}

}  // namespace engine
