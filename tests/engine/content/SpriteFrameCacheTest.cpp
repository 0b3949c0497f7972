// Frame lists of both key sets: the frames they describe, and trimmed and rotated frames drawn
// where they belong in a software-rendered frame; removal per list; broken lists reported.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/sprites/Sprite.h"
#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// The atlas the fixtures describe: "plain.png" (20 x 10) at (0, 0), "trimmed.png" (10 x 20 of a
// 30 x 30 picture) at (24, 0), "turned.png" (12 x 8 of 24 x 16) at (0, 30) stored turned
// clockwise. Each shows the quadrant pattern, so misplacement, turning or mirroring shows.
bool writeAtlas(const std::string& path) {
    // Rows run from the top down, so a pixel sits at y * 64 + x. Whatever the three pictures don't
    // cover stays clear, and put checks no bounds, so each loop has to stay inside 64 x 64.
    std::vector<Color4B> pixels(64 * 64, kClear);
    auto put = [&](int x, int y, Color4B c) { pixels[static_cast<size_t>(y * 64 + x)] = c; };
    for (int v = 0; v < 10; ++v)
        for (int u = 0; u < 20; ++u)
            put(u, v, quadrants(u, v, 20, 10));
    // Only the 10 x 20 pixels left after trimming are stored, at columns 24 to 33. The empty
    // margin of the 30 x 30 picture exists only in the frame list.
    for (int v = 0; v < 20; ++v)
        for (int u = 0; u < 10; ++u)
            put(24 + u, v, quadrants(u, v, 10, 20));
    // Turned clockwise, upright pixel (u, v) goes to column 7 - v, row 30 + u: the upper left
    // corner (0, 0) lands at (7, 30), the upper right (11, 0) at (7, 41). The 12 x 8 picture so
    // takes an area 8 wide and 12 high.
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 12; ++u)
            put(0 + 8 - 1 - v, 30 + u, quadrants(u, v, 12, 8));
    return writePng(path, 64, 64,
                    [&](int x, int y) { return pixels[static_cast<size_t>(y * 64 + x)]; });
}

// The parameter is the file name of a frame list. Each list must describe the same atlas, since
// both tests hold every list to the same expected values.
class FrameLists : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameLists, DescribeTheFramesOfTheAtlas) {
    MediaScene world;
    ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(GetParam()));
    struct Expected {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    // A rotated frame's rect keeps the upright size, 12 x 8, though it covers 8 x 12 in the atlas.
    // Offsets run from the centre of the untrimmed picture to the centre of the kept pixels, y up:
    // trimmed.png keeps x 16 to 26 and y 8 to 28 of 30 x 30, so (21 - 15, 18 - 15) = (6, 3). For
    // turned.png it is (8 - 12, 6 - 8) = (-4, -2).
    const Expected expected[] = {
        {"plain.png", {0, 0, 20, 10}, false, {0, 0}, {20, 10}},
        {"trimmed.png", {24, 0, 10, 20}, false, {6, 3}, {30, 30}},
        {"turned.png", {0, 30, 12, 8}, true, {-4, -2}, {24, 16}},
    };
    for (const Expected& e : expected) {
        SpriteFrame* f = cache.findSpriteFrame(e.name);
        ASSERT_NE(f, nullptr) << e.name;
        EXPECT_EQ(f->getRect(), e.rect) << e.name;
        EXPECT_EQ(f->isRotated(), e.rotated) << e.name;
        EXPECT_EQ(f->getOffset(), e.offset) << e.name;
        EXPECT_EQ(f->getOriginalSize(), e.original) << e.name;
        // Compares pointers: the frames must share the one texture held under the picture's name,
        // not load copies of their own.
        EXPECT_EQ(f->getTexture(), TextureCache::instance().getTextureForKey("atlas.png"));
    }
}

// Draws each frame and probes a point in its quadrants, which shows a wrong turn or mirroring, and
// for the trimmed ones points in the margin, which must stay black and so show a wrong offset or
// size.
TEST_P(FrameLists, TrimmedAndRotatedFramesLandWhereTheyBelong) {
    struct Probe {
        int x, y;
        Color4B expected;
    };
    struct Case {
        const char* frame;
        Vec2 at;  // lower left corner of the untrimmed picture
        bool flipX;
        std::vector<Probe> probes;
    };
    // plain: 20 x 10 from (20, 20). trimmed: pixels at x 16..26, y 8..28 of the picture.
    // turned: pixels at x 2..14, y 2..10 of the picture.
    const std::vector<Case> cases = {
        {"plain.png",
         {20, 20},
         false,
         {{24, 27, kRed}, {36, 27, kGreen}, {24, 22, kBlue}, {36, 22, kYellow}}},
        {"trimmed.png",
         {100, 100},
         false,
         {{118, 125, kRed},
          {124, 125, kGreen},
          {118, 111, kBlue},
          {124, 111, kYellow},
          {105, 105, kBlack},
          {128, 120, kBlack}}},
        {"trimmed.png",
         {100, 100},
         true,
         {{112, 125, kRed}, {106, 125, kGreen}, {112, 111, kBlue}, {118, 120, kBlack}}},
        {"turned.png",
         {20, 100},
         false,
         {{24, 108, kRed},
          {32, 108, kGreen},
          {24, 104, kBlue},
          {32, 104, kYellow},
          {21, 101, kBlack},
          {37, 106, kBlack}}},
        {"turned.png",
         {20, 100},
         true,
         {{40, 108, kRed}, {32, 108, kGreen}, {40, 104, kBlue}, {28, 106, kBlack}}},
    };
    // A new scene for each case, so that only the sprite under test is in the picture being
    // probed.
    for (const Case& c : cases) {
        MediaScene world;
        ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile(GetParam()));
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        // With the anchor at the lower left, a probe is the position plus a point of the untrimmed
        // picture. For trimmed.png at (100, 100), probe (118, 125) is point (18, 25): left of the
        // centre 21 and above the centre 18 of the kept pixels, hence red.
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(c.at);
        // Flipping mirrors the whole untrimmed picture, so the offset changes side too. The kept
        // pixels of trimmed.png move from x 16..26 to 4..14, on screen 104..114: red is now at
        // 112, right of green at 106, and 118, covered before, is black.
        sprite->setFlippedX(c.flipX);
        world.scene->addChild(sprite);
        world.frame();
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(world.at(p.x, p.y), p.expected))
                << GetParam() << " " << c.frame << (c.flipX ? " flipped" : "") << " at (" << p.x
                << "," << p.y << "): " << str(world.at(p.x, p.y));
    }
}

INSTANTIATE_TEST_SUITE_P(BothKeySets, FrameLists,
                         ::testing::Values("format2.plist", "format3.plist"));

TEST(SpriteFrameCache, AliasesNameTheSameFrame) {
    MediaScene world;
    ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("format3.plist"));
    // Compares pointers: the alias has to give the very same frame object, not an equal copy.
    EXPECT_EQ(cache.findSpriteFrame("trimmed-again.png"), cache.findSpriteFrame("trimmed.png"));
}

TEST(SpriteFrameCache, RemovingAListRemovesOnlyWhatItStillOwns) {
    MediaScene world;
    ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("format2.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("other.plist"));  // takes over "plain.png"
    // The later list wins a name both define. The 4 x 4 size below tells its frame from the 20 x
    // 10 one of format2.plist.
    SpriteFrame* replaced = cache.findSpriteFrame("plain.png");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->getRect().size, Size(4, 4));

    // format2.plist also named plain.png, but that name now belongs to other.plist, so removing
    // the first list must leave the replacement in place, as the same object.
    cache.removeSpriteFramesFromFile("format2.plist");
    EXPECT_EQ(cache.findSpriteFrame("trimmed.png"), nullptr);
    EXPECT_EQ(cache.findSpriteFrame("turned.png"), nullptr);
    EXPECT_EQ(cache.findSpriteFrame("plain.png"), replaced);

    cache.removeSpriteFramesFromFile("other.plist");
    EXPECT_EQ(cache.frameCount(), 0u);
}

TEST(SpriteFrameCache, FramesKeepTheirPictureAfterItLeavesTheTextureCache) {
    MediaScene world;
    ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("format2.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    sprite->setPosition(50, 50);
    world.scene->addChild(sprite);
    // The sprite is made before both caches let go, so from here on it alone has to keep the
    // texture usable for drawing.
    SpriteFrameCache::instance().removeSpriteFramesFromFile("format2.plist");
    TextureCache::instance().removeTextureForKey("atlas.png");
    world.frame();
    // The 20 x 10 sprite is centred on (50, 50) and covers x 40..60, y 45..55, so this point lies
    // in its upper left quadrant, the red one.
    EXPECT_TRUE(near(world.at(44, 53), kRed)) << str(world.at(44, 53));
}

TEST(SpriteFrameCache, BrokenListsAndMissingNamesAreReportedByNameAndNothingCrashes) {
    MediaScene world;
    // Set up before the first load, because the final comparison expects every report in order.
    ContentErrorRecorder errors;
    ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
    SpriteFrameCache& cache = SpriteFrameCache::instance();

    EXPECT_FALSE(cache.addSpriteFramesWithFile("absent.plist"));
    EXPECT_FALSE(cache.addSpriteFramesWithFile("broken.plist"));
    // A list that fails to load must leave no frames behind.
    EXPECT_EQ(cache.frameCount(), 0u);
    // One bad frame does not cost the good ones.
    EXPECT_TRUE(cache.addSpriteFramesWithFile("badframe.plist"));
    EXPECT_NE(cache.findSpriteFrame("good.png"), nullptr);
    EXPECT_EQ(cache.findSpriteFrame("nonsense.png"), nullptr);

    // An unknown name still gives a usable sprite, so callers need no null check: it shows a
    // magenta box of a fixed size in place of the picture.
    Sprite* missing = Sprite::createWithSpriteFrameName("never-registered.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isShowingMissingBox());
    EXPECT_EQ(missing->getContentSize(), Size(Sprite::kMissingBoxSize, Sprite::kMissingBoxSize));
    missing->setPosition(100, 100);
    world.scene->addChild(missing);
    world.frame();
    EXPECT_TRUE(near(world.at(100, 100), kMagenta)) << str(world.at(100, 100));

    const std::vector<std::string> expected = {"frame list:absent.plist", "frame list:broken.plist",
                                               "frame list:badframe.plist",
                                               "frame:never-registered.png"};
    // The comparison is exact. badframe.plist is reported although adding it succeeded, while
    // looking up nonsense.png with findSpriteFrame adds no report of its own; only making a sprite
    // from an unknown name does.
    EXPECT_EQ(errors.reports, expected);
}

TEST(SpriteFrameCache, AListWhosePictureIsMissingDrawsItsFramesAsBoxes) {
    MediaScene world;  // no atlas.png written
    ContentErrorRecorder errors;
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("format2.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    // The size comes from the frame list, so layout holds even when the picture can't be loaded.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    sprite->setPosition(50, 50);
    world.scene->addChild(sprite);
    world.frame();
    EXPECT_TRUE(near(world.at(50, 50), kMagenta)) << str(world.at(50, 50));
    // One report for the picture, however many frames of the list refer to it.
    EXPECT_EQ(errors.reports, std::vector<std::string>{"picture:atlas.png"});
}

// Puts good and bad frames into one list and loads it with and without its picture. A frame must
// be either registered or reported by name, never both and never neither.
TEST(SpriteFrameCache, FramesOutsideTheirPictureOrBeyondAnyPicturesSizeAreContentErrors) {
    struct Case {
        const char* name;
        const char* fields;
        // Whether the frame is accepted when the 64 x 64 atlas is there. edge.png ends exactly at
        // the border, 44 + 20 and 54 + 10, and is good; past-the-edge.png reaches 50 + 20 = 70 and
        // is not.
        bool taken;
        // Marks frames that are too big only for this atlas. fits-only-unturned.png would end at
        // (50, 30) upright, but rotated it is 10 wide and 50 high and reaches 20 + 50 = 70.
        bool insideTheLargestPicture = false;
    };
    // The atlas is 64 x 64.
    const Case cases[] = {
        {"edge.png", "<key>frame</key><string>{{44,54},{20,10}}</string>", true},
        {"turned-edge.png",
         "<key>frame</key><string>{{54,44},{20,10}}</string><key>rotated</key><true/>", true},
        {"huge.png", "<key>textureRect</key><string>{{0,0},{1e30,1e30}}</string>", false},
        {"past-the-edge.png", "<key>frame</key><string>{{50,0},{20,10}}</string>", false, true},
        {"negative.png", "<key>frame</key><string>{{-1,0},{20,10}}</string>", false},
        {"not-a-number.png", "<key>frame</key><string>{{nan,0},{20,10}}</string>", false},
        {"fits-only-unturned.png",
         "<key>frame</key><string>{{0,20},{50,10}}</string><key>rotated</key><true/>", false, true},
        {"far-offset.png",
         "<key>frame</key><string>{{0,0},{20,10}}</string><key>offset</key><string>{3e9,0}</"
         "string>",
         false},
        {"vast-source.png",
         "<key>frame</key><string>{{0,0},{20,10}}</string><key>sourceSize</key><string>{1e30,10}"
         "</string>",
         false},
    };
    std::string list =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const Case& c : cases)
        list += std::string("<key>") + c.name + "</key><dict>" + c.fields + "</dict>";
    list +=
        "</dict><key>metadata</key><dict><key>textureFileName</key><string>atlas.png</string>"
        "</dict></dict></plist>";

    for (const bool pictureThere : {true, false}) {
        SCOPED_TRACE(pictureThere ? "with its picture" : "its picture missing");
        MediaScene world;
        if (pictureThere) {
            ASSERT_TRUE(writeAtlas(world.file("atlas.png")));
        }
        // The temporary stream closes at the end of this statement, so the text is completely
        // written before the list is loaded.
        std::ofstream(world.file("edges.plist")) << list;
        std::vector<std::string> details;
        ContentError::setStrictHandler(
            [&](const std::string& kind, const std::string&, const std::string& detail) {
                // Without the atlas the picture's own error may arrive here as well; only
                // complaints about the list count.
                if (kind == "frame list") details.push_back(detail);
            });
        // Rejected frames don't make the load fail, as long as the list itself can be read.
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("edges.plist"));
        for (const Case& c : cases) {
            // Beside a missing picture a frame is held to the largest picture there may be.
            const bool taken = c.taken || (!pictureThere && c.insideTheLargestPicture);
            SpriteFrame* frame = SpriteFrameCache::instance().findSpriteFrame(c.name);
            EXPECT_EQ(frame != nullptr, taken) << c.name;
            bool reported = false;
            // A detail has to start with "frame", the name and a space, so a name that merely
            // begins another or turns up later in the text doesn't match.
            for (const std::string& d : details)
                reported = reported || d.rfind(std::string("frame ") + c.name + " ", 0) == 0;
            EXPECT_EQ(reported, !taken) << c.name;
        }
        // The handler holds a reference to details, which ends with this pass of the loop, so it
        // must be taken off first.
        ContentError::setStrictHandler(nullptr);
    }
}

}  // namespace
