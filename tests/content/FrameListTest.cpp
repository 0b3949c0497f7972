// The generated frame lists agree with the manifest and with their textures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "content/Manifest.h"
#include "tests/content/PackFiles.h"

namespace {

using content::Manifest;
using content_test::FrameList;
using content_test::ListedFrame;
using content_test::packPath;

// The manifest is parsed on the first call and shared by the tests of this file, so they must
// treat it as read-only. If the load throws, the static stays unset and the next call tries again.
const Manifest& manifest() {
    static const Manifest m = Manifest::load(content_test::manifestPath());
    return m;
}

// Keyed by the atlas name without an extension. The map is built from the manifest's own atlases,
// so a lookup with at() by a manifest atlas name finds its entry. One list that cannot be read
// stops the whole map from being built.
const std::map<std::string, FrameList>& frameLists() {
    static const std::map<std::string, FrameList> lists = [] {
        std::map<std::string, FrameList> out;
        for (const content::AtlasEntry& a : manifest().atlases)
            out[a.name] = content_test::readFrameList(packPath(a.name + ".plist"));
        return out;
    }();
    return lists;
}

// The texture region a frame occupies: its trimmed size, turned when rotated.
content_test::Rect region(const ListedFrame& f) {
    // textureRect keeps the upright size even for a frame stored turned, while its x and y are
    // already the corner in the texture. A rotated 30x50 frame therefore covers 50x30 texels from
    // that corner.
    content_test::Rect r = f.textureRect;
    if (f.rotated) std::swap(r.w, r.h);
    return r;
}

// Where the trimmed rect lies in the source, recovered from the offset (y up) alone.
void trimmedOrigin(const ListedFrame& f, float& sx, float& sy) {
    // The offset runs from the source's centre to the trimmed rect's centre, so half the trimmed
    // size leads back to its corner. With a 100x80 source, a 40x20 rect and offset (5, 10), sx =
    // 50 + 5 - 20 = 35 and sy = 40 - 10 - 10 = 20. The y offset is subtracted because the result
    // counts down from the top.
    sx = f.sourceW / 2 + f.offsetX - f.textureRect.w / 2;
    sy = f.sourceH / 2 - f.offsetY - f.textureRect.h / 2;
}

// The set seen outlives the atlas loop, which is how a frame listed by two different atlases is
// found. A repeat within one list is caught by the size check instead.
TEST(FrameLists, ListEveryManifestFrameOnceInTheAtlasTheManifestGives) {
    std::set<std::string> seen;
    for (const content::AtlasEntry& atlas : manifest().atlases) {
        const FrameList& list = frameLists().at(atlas.name);
        std::set<std::string> expected;
        for (const content::FrameEntry& f : atlas.frames)
            expected.insert(f.name);
        // A set drops repeats, so a smaller size than the name list means a duplicate. The set
        // equality after it fails for a missing frame as well as for an extra one.
        std::set<std::string> listed(list.names.begin(), list.names.end());
        EXPECT_EQ(listed.size(), list.names.size()) << atlas.name << " lists a frame twice";
        EXPECT_EQ(listed, expected) << atlas.name;
        for (const std::string& name : list.names)
            EXPECT_TRUE(seen.insert(name).second) << name << " is in two frame lists";
    }
}

TEST(FrameLists, MetadataNamesTheirTextureAndItsSize) {
    for (const content::AtlasEntry& atlas : manifest().atlases) {
        const FrameList& list = frameLists().at(atlas.name);
        int w = 0, h = 0;
        // An assertion, because w and h mean nothing to the checks below if the PNG header could
        // not be read.
        ASSERT_TRUE(content_test::pngSize(packPath(atlas.name + ".png"), w, h)) << atlas.name;
        EXPECT_EQ(list.format, atlas.format) << atlas.name;
        EXPECT_EQ(list.textureFileName, atlas.name + ".png");
        EXPECT_EQ(list.realTextureFileName, atlas.name + ".png");
        EXPECT_EQ(list.width, static_cast<float>(w)) << atlas.name;
        EXPECT_EQ(list.height, static_cast<float>(h)) << atlas.name;
        EXPECT_LE(w, 2048);
        EXPECT_LE(h, 2048);
    }
}

TEST(FrameLists, RegionsLieInsideTheirTextureWithoutOverlapping) {
    for (const auto& [name, list] : frameLists()) {
        std::vector<content_test::Rect> regions;
        for (const auto& [frame, f] : list.frames) {
            content_test::Rect r = region(f);
            EXPECT_GE(r.x, 0) << frame;
            EXPECT_GE(r.y, 0) << frame;
            EXPECT_LE(r.x + r.w, list.width) << frame << " in " << name;
            EXPECT_LE(r.y + r.h, list.height) << frame << " in " << name;
            for (const content_test::Rect& o : regions) {
                // Two regions are apart when one ends at or before the start of the other on
                // either axis. Touching edges pass: a region of x 0, w 10 and its neighbour at x
                // 10 give 10 <= 10.
                bool apart =
                    r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
                EXPECT_TRUE(apart) << frame << " overlaps another frame in " << name;
            }
            // Added after the comparisons, so a region is not tested against itself and each pair
            // is compared once.
            regions.push_back(r);
        }
    }
}

TEST(FrameLists, TrimmedRectsSitInsideTheManifestSizeAndAgreeWithTheOffset) {
    for (const content::AtlasEntry& atlas : manifest().atlases) {
        const FrameList& list = frameLists().at(atlas.name);
        for (const content::FrameEntry& entry : atlas.frames) {
            const ListedFrame& f = list.frames.at(entry.name);
            EXPECT_EQ(f.sourceW, static_cast<float>(entry.width)) << entry.name;
            EXPECT_EQ(f.sourceH, static_cast<float>(entry.height)) << entry.name;
            float sx = 0, sy = 0;
            trimmedOrigin(f, sx, sy);
            // The offset must make up for an odd size difference with a half. An 11 wide source
            // trimmed to 8 needs an offset such as 0.5, since 5.5 + 0.5 - 4 = 2, while an offset
            // of 0 would give 1.5.
            EXPECT_EQ(sx, std::floor(sx)) << entry.name << ": offset is not on a whole pixel";
            EXPECT_EQ(sy, std::floor(sy)) << entry.name;
            EXPECT_GE(sx, 0) << entry.name;
            EXPECT_GE(sy, 0) << entry.name;
            EXPECT_LE(sx + f.textureRect.w, f.sourceW) << entry.name;
            EXPECT_LE(sy + f.textureRect.h, f.sourceH) << entry.name;
            // A list with a source colour rect states the trimmed origin a second time, so it can
            // be checked against the one derived from the offset. Without it there is just the
            // sprite size to compare.
            if (f.hasSourceColorRect) {
                EXPECT_EQ(f.sourceColorRect.x, sx) << entry.name;
                EXPECT_EQ(f.sourceColorRect.y, sy) << entry.name;
                EXPECT_EQ(f.sourceColorRect.w, f.textureRect.w) << entry.name;
                EXPECT_EQ(f.sourceColorRect.h, f.textureRect.h) << entry.name;
            } else {
                EXPECT_EQ(f.spriteW, f.textureRect.w) << entry.name;
                EXPECT_EQ(f.spriteH, f.textureRect.h) << entry.name;
            }
        }
    }
}

TEST(FrameLists, BothFormatsHoldRotatedAndTrimmedFrames) {
    std::map<int, int> rotated, trimmed;
    for (const auto& [name, list] : frameLists()) {
        for (const auto& [frame, f] : list.frames) {
            // Counted per format. The map starts a new key at zero, so a format that no atlas uses
            // reads as 0 below and fails.
            rotated[list.format] += f.rotated ? 1 : 0;
            trimmed[list.format] += (f.textureRect.w < f.sourceW || f.textureRect.h < f.sourceH);
        }
    }
    for (int format : {2, 3}) {
        EXPECT_GT(rotated[format], 0) << "format " << format;
        EXPECT_GT(trimmed[format], 0) << "format " << format;
    }
}

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// The result is null when either the load or the conversion fails, so callers must test it. The
// loaded surface is freed here, and the converted one belongs to the returned pointer.
Surface loadRgba(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return Surface(nullptr, SDL_FreeSurface);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    return Surface(rgba, SDL_FreeSurface);
}

// Rows are pitch bytes apart, which may be more than width * 4. The fourth byte of a pixel is
// alpha in this format on a little-endian machine. Nothing checks x and y, so they must lie inside
// the surface.
uint8_t alphaAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

// Trimming leaves no fully transparent row or column at a region's edge: every edge of the region
// holds a visible pixel. A region put in the wrong place or turned the wrong way fails this.
TEST(FrameLists, EveryRegionIsTrimmedTightToVisiblePixels) {
    for (const auto& [name, list] : frameLists()) {
        Surface tex = loadRgba(packPath(list.textureFileName));
        ASSERT_TRUE(tex) << name << ": " << IMG_GetError();
        for (const auto& [frame, f] : list.frames) {
            content_test::Rect r = region(f);
            int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
            // The last column and row are inclusive: x 10 with w 5 ends at 14. Without the -1 the
            // loops would look at the neighbouring texels.
            int x1 = x0 + static_cast<int>(r.w) - 1, y1 = y0 + static_cast<int>(r.h) - 1;
            bool left = false, right = false, top = false, bottom = false;
            for (int y = y0; y <= y1; ++y) {
                // One pass down the rows checks both side columns, and the next pass along the
                // columns checks the top and bottom rows. A visible corner pixel counts for both
                // edges it lies on.
                left = left || alphaAt(tex.get(), x0, y) > 0;
                right = right || alphaAt(tex.get(), x1, y) > 0;
            }
            for (int x = x0; x <= x1; ++x) {
                top = top || alphaAt(tex.get(), x, y0) > 0;
                bottom = bottom || alphaAt(tex.get(), x, y1) > 0;
            }
            EXPECT_TRUE(left && right && top && bottom) << frame << " in " << name;
        }
    }
}

}  // namespace
