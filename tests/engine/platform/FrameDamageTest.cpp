// Changed-pixel copies into the picture a window shows, and the rectangles to show again.
#include "engine/platform/FrameDamage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using engine::FrameDamage;
using engine::PixelRect;

// These tests change pixels in one array, let FrameDamage::update bring a second array up to date,
// and check that both agree and that the rectangles it returns cover the changes. Frames holds the
// two pictures and the rectangle list. Where a test looks at small changes, it first calls
// update(true) for a known start, then fill, then update() again. The random test keeps one pair
// of pictures for all its rounds, so an error left in the shown picture would surface later.
constexpr int kW = 200, kH = 100;

struct Frames {
    // The shown picture has a pitch of its own, as a window surface may.
    static constexpr int kShownPitch = kW + 8;
    std::vector<uint32_t> frame = std::vector<uint32_t>(kW * kH, 0xFF000000u);
    // Pitches count pixels, not bytes: pixel (x, y) is entry y * 200 + x of the frame but y * 208
    // + x here.
    std::vector<uint32_t> shown = std::vector<uint32_t>(kShownPitch * kH, 0xFF000000u);
    std::vector<PixelRect> damage;

    // Nothing is clipped: a rectangle past the right edge would run on into the next row.
    void fill(PixelRect r, uint32_t colour) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                frame[y * kW + x] = colour;
    }
    void update(bool whole = false) {
        FrameDamage::update(frame.data(), kW, shown.data(), kShownPitch, kW, kH, whole, damage);
    }
    bool shownEqualsFrame() const {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (shown[y * kShownPitch + x] != frame[y * kW + x]) return false;
        return true;
    }
    // Right and bottom edges are exclusive: {5, 7, 1, 1} covers pixel (5, 7) alone.
    bool covered(int x, int y) const {
        for (const PixelRect& r : damage)
            if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
        return false;
    }
    long damagedPixels() const {
        long n = 0;
        for (const PixelRect& r : damage)
            n += static_cast<long>(r.w) * r.h;
        return n;
    }
};

TEST(FrameDamage, CopiesWhatChangedAndCoversItWithSmallRectangles) {
    struct Case {
        const char* name;
        std::vector<PixelRect> changes;
        long mostPixels;  // what the rectangles may cover at most
    };
    // The limits are the exact changed areas, so one box around everything fails: the two far
    // corners would need 200 x 100 = 20000 pixels against a limit of 116.
    const Case cases[] = {
        {"nothing changed", {}, 0},
        {"one pixel", {{5, 7, 1, 1}}, 1},
        {"the last pixel", {{kW - 1, kH - 1, 1, 1}}, 1},
        {"a block across strips", {{60, 10, 30, 20}}, 30 * 20},
        {"two far apart", {{0, 0, 4, 4}, {190, 90, 10, 10}}, 16 + 100},
        {"a whole row", {{0, 50, kW, 1}}, kW},
        {"everything", {{0, 0, kW, kH}}, kW * kH},
    };
    for (const Case& c : cases) {
        Frames f;
        f.update(true);
        for (const PixelRect& r : c.changes)
            f.fill(r, 0xFF123456u);
        f.update();
        EXPECT_TRUE(f.shownEqualsFrame()) << c.name;
        for (const PixelRect& r : c.changes)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    ASSERT_TRUE(f.covered(x, y)) << c.name << " at " << x << "," << y;
        EXPECT_LE(f.damagedPixels(), c.mostPixels) << c.name;
        EXPECT_EQ(f.damage.empty(), c.changes.empty()) << c.name;
        // Each rectangle starts at or below the end of the one before, so none overlap and
        // damagedPixels counts no pixel twice.
        for (size_t i = 1; i < f.damage.size(); ++i)
            EXPECT_GE(f.damage[i].y, f.damage[i - 1].y + f.damage[i - 1].h) << c.name;
        // Shown again with no change: nothing to show.
        f.update();
        EXPECT_TRUE(f.damage.empty()) << c.name;
    }
}

TEST(FrameDamage, WholeCopiesEveryRowIntoAFreshPicture) {
    Frames f;
    // Each pixel gets a value of its own, so a row or column copied to the wrong place shows.
    for (int i = 0; i < kW * kH; ++i)
        f.frame[i] = 0xFF000000u | static_cast<uint32_t>(i);
    std::fill(f.shown.begin(), f.shown.end(), 0xDEADBEEFu);
    f.update(true);
    EXPECT_TRUE(f.shownEqualsFrame());
    ASSERT_EQ(f.damage.size(), 1u);
    EXPECT_EQ(f.damage[0], (PixelRect{0, 0, kW, kH}));
    // The pitch's padding is not part of the picture and stays as it was.
    EXPECT_EQ(f.shown[kW], 0xDEADBEEFu);
}

TEST(FrameDamage, RandomChangesAlwaysEndWithTheFrameShownAndCovered) {
    std::mt19937 random(20);
    Frames f;
    f.update(true);
    for (int round = 0; round < 200; ++round) {
        const std::vector<uint32_t> before = f.frame;
        const int changes = static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) {
            const int x = static_cast<int>(random() % kW), y = static_cast<int>(random() % kH);
            // Sizes are limited by the room left, which fill needs: at x = 199 the width can only
            // be 1.
            const int w = 1 + static_cast<int>(random() % (kW - x));
            const int h = 1 + static_cast<int>(random() % std::min(kH - y, 20));
            f.fill({x, y, w, h}, 0xFF000000u | (random() & 0xFFFFFFu));
        }
        f.update();
        ASSERT_TRUE(f.shownEqualsFrame()) << "round " << round;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // Compared with the earlier frame, not with the filled rectangles: a pixel painted
                // in the colour it already had need not be covered.
                if (before[y * kW + x] == f.frame[y * kW + x]) continue;
                ASSERT_TRUE(f.covered(x, y)) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
