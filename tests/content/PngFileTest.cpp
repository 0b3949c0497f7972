// The pack's picture files: whole RGBA and reduced to a palette, read back as they were written.
#include "content/PngFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using content::Canvas;
using content::PngFile;

void put(Canvas& c, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Four bytes a pixel, row after row: on a canvas 16 wide, (3, 2) starts at byte (2 * 16 + 3) *
    // 4 = 140. Nothing checks the range, so callers must stay inside the canvas.
    uint8_t* p = c.pixels().data() + (static_cast<size_t>(y) * c.width() + x) * 4;
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

// Quarters in four colours: opaque red, half-clear green, clear, opaque white.
Canvas quarters() {
    Canvas c(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            if (y < 4)
                x < 8 ? put(c, x, y, 255, 0, 0, 255) : put(c, x, y, 0, 255, 0, 128);
            else if (x >= 8)
                put(c, x, y, 255, 255, 255, 255);
        }
    return c;
}

// The pixels as "#rrggbbaa" words, clear ones all alike: their colour is never seen.
std::vector<std::string> seen(const Canvas& c) {
    std::vector<std::string> out;
    for (size_t i = 0; i < c.pixels().size(); i += 4) {
        const uint8_t* p = c.pixels().data() + i;
        char text[16];
        // With alpha 0 the colour bytes are printed as zero, so a clear pixel reads "#00000000"
        // whatever colour lies under it.
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", p[3] ? p[0] : 0, p[3] ? p[1] : 0,
                      p[3] ? p[2] : 0, p[3]);
        out.push_back(text);
    }
    return out;
}

TEST(PngFile, KeepsAFewColoursExactlyWhetherWholeOrOnAPalette) {
    testing_support::TempDir dir;
    const Canvas c = quarters();
    PngFile::save(c, dir.file("whole.png"));
    PngFile::saveQuantised(c, dir.file("palette.png"));
    // The whole file must match byte for byte, even under clear pixels; the palette file is
    // compared through seen(), which lets the colour of clear pixels change.
    EXPECT_EQ(PngFile::load(dir.file("whole.png")).pixels(), c.pixels());
    EXPECT_EQ(seen(PngFile::load(dir.file("palette.png"))), seen(c));
}

TEST(PngFile, APaletteKeepsAGradientCloseAndItsFileSmall) {
    testing_support::TempDir dir;
    Canvas c(256, 64);
    // Red follows x and blue follows y, so all 256 * 64 = 16384 pixels differ, far more than the
    // 256 entries a PNG palette can hold. Alpha runs from 255 down to 192.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            put(c, x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                static_cast<uint8_t>(y * 4), static_cast<uint8_t>(255 - y));
    PngFile::save(c, dir.file("whole.png"));
    PngFile::saveQuantised(c, dir.file("palette.png"));
    const Canvas back = PngFile::load(dir.file("palette.png"));
    // The sizes are asserted first because the loop below indexes both pixel buffers by the length
    // of the original.
    ASSERT_EQ(back.width(), 256);
    ASSERT_EQ(back.height(), 64);
    int worst = 0;
    for (size_t i = 0; i < c.pixels().size(); ++i)
        worst = std::max(worst, std::abs(back.pixels()[i] - c.pixels()[i]));
    // The limit holds for the worst single channel of any pixel, alpha included, not for an
    // average.
    EXPECT_LE(worst, 24);
    EXPECT_LT(std::filesystem::file_size(dir.file("palette.png")),
              std::filesystem::file_size(dir.file("whole.png")) / 2);
}

TEST(PngFile, AFileThatCannotBeWrittenIsReportedByName) {
    testing_support::TempDir dir;
    // A folder under the file's name makes opening it for writing fail even for a privileged user,
    // whom read-only permissions would not stop.
    std::filesystem::create_directories(dir.file("taken.png"));  // a folder in the way
    for (bool quantised : {false, true}) {
        try {
            quantised ? PngFile::saveQuantised(quarters(), dir.file("taken.png"))
                      : PngFile::save(quarters(), dir.file("taken.png"));
            // ADD_FAILURE records the failure without throwing by default, so the loop still goes
            // on to the other writer.
            ADD_FAILURE() << "written over a folder";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("taken.png"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
