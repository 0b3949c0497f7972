// What of a frame must be drawn again: the draw calls of the new frame are paired in order with
// the last frame's, and every call left without a partner (it moved, changed, appeared or went
// away) damages its box. A pixel outside every such box is covered by the same calls in the same
// order in both frames, so it keeps the pixel it had. The boxes are gathered into a few disjoint
// rectangles, which are all that is cleared, drawn and shown again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Pixels, rows top first.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Calls are looked for this far ahead in the other list: a call that appeared or went away
// (an enemy spawned or killed) shifts the rest of the list by one, and a few such a frame are
// paired up again; further apart, calls are taken as changed, which damages more but never
// wrongly.
constexpr size_t kDamageLookahead = 32;

// Walks the last frame's calls (`before` of them) and the new frame's (`now`), pairing calls for
// which same(i, j) holds, in the order of both lists; calls it leaves unpaired go to
// lostBefore(i) and lostNow(j). Nothing is allocated.
template <class Same, class LostBefore, class LostNow>
void pairDrawCalls(size_t before, size_t now, Same&& same, LostBefore&& lostBefore,
                   LostNow&& lostNow) {
    size_t i = 0, j = 0;
    while (i < before && j < now) {
        if (same(i, j)) {
            ++i;
            ++j;
            continue;
        }
        // The nearer of: the new call found further on in the old list (calls before it went
        // away), or the old call found further on in the new list (calls before it appeared).
        size_t ahead = 0, behind = 0;
        for (size_t k = 1; k <= kDamageLookahead && i + k < before && !ahead; ++k)
            if (same(i + k, j)) ahead = k;
        for (size_t k = 1; k <= kDamageLookahead && j + k < now && !behind; ++k)
            if (same(i, j + k)) behind = k;
        if (ahead && (!behind || ahead <= behind)) {
            for (size_t k = 0; k < ahead; ++k)
                lostBefore(i + k);
            i += ahead;
        } else if (behind) {
            for (size_t k = 0; k < behind; ++k)
                lostNow(j + k);
            j += behind;
        } else {
            lostBefore(i++);
            lostNow(j++);
        }
    }
    while (i < before)
        lostBefore(i++);
    while (j < now)
        lostNow(j++);
}

// Boxes gathered, strip by strip of rows, into disjoint rectangles. Capacity is kept from frame
// to frame.
class DamageRegion {
  public:
    static constexpr int kStripRows = 16;
    // Spans of one strip closer than this are drawn and shown as one: a rectangle costs the
    // window system a request, and drawing a command once more per rectangle.
    static constexpr int kJoinGap = 32;
    static constexpr size_t kSpansPerStrip = 6;
    // Damage over this share of the frame is taken as all of it, drawn and shown in one piece.
    static constexpr double kWholeShare = 0.7;

    // Empty, for a frame of width x height pixels.
    void reset(int width, int height);
    // Pixels x0..x1, y0..y1 (ends excluded), cut to the frame.
    void add(int x0, int y0, int x1, int y1);
    void addWhole() { whole_ = true; }
    bool isWhole() const { return whole_; }
    // The rectangles, top to bottom, disjoint, covering every pixel added (the whole frame when
    // that was added or most of it was); empty when nothing was.
    const std::vector<PixelRect>& finish();
    const std::vector<PixelRect>& rects() const { return rects_; }

  private:
    struct Span {
        int x0, x1, y0, y1;
    };
    struct Strip {
        std::array<Span, kSpansPerStrip> spans;
        size_t count = 0;
    };
    void addToStrip(Strip& strip, Span span);

    int width_ = 0, height_ = 0;
    bool whole_ = false;
    std::vector<Strip> strips_;
    std::vector<PixelRect> rects_;
};

}  // namespace engine
