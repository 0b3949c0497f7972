// Pairing two frames' draw calls, and gathering the boxes of the unpaired ones into rectangles.
#include "engine/render/DrawDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace engine {
// Tests the two steps that decide what part of a frame to redraw. Strings stand in for draw lists
// and go through pairDrawCalls, whose callbacks report what stayed unpaired; corner boxes go
// through a DamageRegion, and the rectangles it returns are checked pixel by pixel. One region
// serves every case, in the order reset, add, finish. PrintTo sits in namespace engine because
// gtest finds it by argument-dependent lookup, and it makes failed comparisons of rectangles
// readable.
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}
}  // namespace engine

namespace {

using engine::DamageRegion;
using engine::PixelRect;

// Calls are letters; the letters each list leaves unpaired.
std::pair<std::string, std::string> unpaired(const std::string& before, const std::string& now) {
    std::string lostBefore, lostNow;
    // The callbacks append as they are called, so the expected strings also fix the order of the
    // reports: "abc" against "XYZ" must report a, then b, then c.
    engine::pairDrawCalls(
        before.size(), now.size(), [&](size_t i, size_t j) { return before[i] == now[j]; },
        [&](size_t i) { lostBefore += before[i]; }, [&](size_t j) { lostNow += now[j]; });
    return {lostBefore, lostNow};
}

TEST(PairDrawCalls, LeavesUnpairedWhatChangedAndPairsTheRestInOrder) {
    struct Case {
        const char* name;
        std::string before, now, lostBefore, lostNow;
    };
    // In "two swapped", pairs may not cross, so only one of b and c can stay paired; the table
    // expects c to stay and b to be reported on both sides.
    const Case cases[] = {
        {"the same list", "abcdef", "abcdef", "", ""},
        {"one call changed", "abcdef", "abXdef", "c", "X"},
        {"one appeared", "abcdef", "abcXdef", "", "X"},
        {"one went away", "abcdef", "abdef", "c", ""},
        {"the first went away", "abcdef", "bcdef", "a", ""},
        {"appended", "abc", "abcXY", "", "XY"},
        {"two swapped", "abcd", "acbd", "b", "b"},
        {"everything changed", "abc", "XYZ", "abc", "XYZ"},
        {"from nothing", "", "ab", "", "ab"},
        {"to nothing", "ab", "", "ab", ""},
    };
    for (const Case& c : cases) {
        const auto [lostBefore, lostNow] = unpaired(c.before, c.now);
        EXPECT_EQ(lostBefore, c.lostBefore) << c.name;
        EXPECT_EQ(lostNow, c.lostNow) << c.name;
    }
}

TEST(PairDrawCalls, PairedCallsAreTheSameInTheSameOrderWhateverTheLists) {
    // Lists of a few letters, so that calls repeat, and far apart, beyond the look-ahead.
    uint32_t seed = 7;
    // The comma operator steps the seed first, then returns a value from 0 to 999 taken from its
    // upper bits, as the low bits of such a generator repeat quickly. The fixed seed makes a
    // failing round repeatable.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 1000; };
    for (int round = 0; round < 300; ++round) {
        std::string before, now;
        const size_t n = next() % 80, m = next() % 80;
        for (size_t i = 0; i < n; ++i)
            before += static_cast<char>('a' + next() % 5);
        // Testing n == 0 first keeps j % n from dividing by zero. Otherwise about a third of the
        // letters are random and the rest copy before, starting over when m exceeds n.
        for (size_t j = 0; j < m; ++j)
            now += n == 0 || next() % 3 == 0 ? static_cast<char>('a' + next() % 5) : before[j % n];
        // What the lists keep once their unpaired calls are taken out.
        std::vector<bool> lostBefore(n), lostNow(m);
        engine::pairDrawCalls(
            n, m, [&](size_t i, size_t j) { return before[i] == now[j]; },
            [&](size_t i) { lostBefore[i] = true; }, [&](size_t j) { lostNow[j] = true; });
        std::string keptBefore, keptNow;
        for (size_t i = 0; i < n; ++i)
            if (!lostBefore[i]) keptBefore += before[i];
        for (size_t j = 0; j < m; ++j)
            if (!lostNow[j]) keptNow += now[j];
        // Equal strings show that the pairs match in order, not that enough calls were paired; the
        // table in the test above covers that.
        EXPECT_EQ(keptBefore, keptNow) << before << " / " << now;
    }
}

// Adds up each rectangle separately, so a pixel under two of them counts twice; the overlap check
// relies on this.
long area(const std::vector<PixelRect>& rects) {
    long n = 0;
    for (const PixelRect& r : rects)
        n += static_cast<long>(r.w) * r.h;
    return n;
}

// Right and bottom edges are exclusive: {10,3 20x6} covers x 10 to 29 and y 3 to 8.
bool covered(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

TEST(DamageRegion, GathersBoxesIntoFewDisjointRectanglesCoveringThem) {
    constexpr int kW = 400, kH = 200;
    // Corners with x1 and y1 exclusive, so {10, 3, 30, 9} is 20 wide and 6 high.
    struct Box {
        int x0, y0, x1, y1;
    };
    struct Case {
        const char* name;
        std::vector<Box> boxes;
        std::vector<PixelRect> expected;
        bool exact = true;  // else only checked for cover and disjointness
    };
    // The near boxes give their common bounds: x 10 to 60 and y 3 to 12 make {10,3 50x9}. The 400
    // x 150 box covers 60000 of 80000 pixels, and the whole frame is expected.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one box in a strip", {{10, 3, 30, 9}}, {{10, 3, 20, 6}}},
        {"one tall box: one rectangle over its strips", {{10, 5, 30, 60}}, {{10, 5, 20, 55}}},
        {"near boxes join", {{10, 3, 30, 9}, {50, 5, 60, 12}}, {{10, 3, 50, 9}}},
        {"far boxes stay apart",
         {{10, 3, 30, 9}, {300, 5, 320, 12}},
         {{10, 3, 20, 6}, {300, 5, 20, 7}}},
        {"cut to the frame",
         {{-20, -5, 10, 4}, {390, 190, 450, 260}},
         {{0, 0, 10, 4}, {390, 190, 10, 10}}},
        {"empty boxes add nothing", {{10, 10, 10, 20}, {30, 5, 40, 5}}, {}},
        {"most of the frame is all of it", {{0, 0, 400, 150}}, {{0, 0, kW, kH}}},
        {"overlapping, scattered and many in a strip",
         {{5, 0, 15, 40},
          {10, 20, 80, 30},
          {100, 2, 104, 6},
          {150, 2, 154, 6},
          {200, 2, 204, 6},
          {250, 2, 254, 6},
          {300, 2, 304, 6},
          {350, 2, 354, 6},
          {390, 10, 400, 199}},
         {},
         false},
    };
    DamageRegion region;
    for (const Case& c : cases) {
        region.reset(kW, kH);
        for (const Box& b : c.boxes)
            region.add(b.x0, b.y0, b.x1, b.y1);
        const std::vector<PixelRect>& rects = region.finish();
        if (c.exact) {
            EXPECT_EQ(rects, c.expected) << c.name;
        }
        // The loops are clamped to the frame, so the parts of a box outside it need no cover, and
        // empty boxes check nothing.
        for (const Box& b : c.boxes)
            for (int y = std::max(0, b.y0); y < std::min(kH, b.y1); ++y)
                for (int x = std::max(0, b.x0); x < std::min(kW, b.x1); ++x)
                    ASSERT_TRUE(covered(rects, x, y)) << c.name << ": " << x << "," << y;
        // Each frame pixel counts once here. Two 10x10 rectangles sharing 5x10 would give 150
        // against an area of 200; a rectangle reaching outside the frame would also break the
        // equality.
        long pixels = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                pixels += covered(rects, x, y);
        EXPECT_EQ(pixels, area(rects)) << c.name << ": rectangles overlap";
        for (size_t i = 1; i < rects.size(); ++i)
            EXPECT_LE(rects[i - 1].y, rects[i].y) << c.name << ": top to bottom";
    }
    // All of it, asked for, whatever else was added; then empty again after a reset.
    region.reset(kW, kH);
    region.add(1, 1, 2, 2);
    // The small box added before must be absorbed, leaving exactly one rectangle.
    region.addWhole();
    EXPECT_EQ(region.finish(), (std::vector<PixelRect>{{0, 0, kW, kH}}));
    region.reset(kW, kH);
    EXPECT_TRUE(region.finish().empty());
}

}  // namespace
