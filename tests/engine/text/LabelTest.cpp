// TrueType labels: the text renders at its own size, re-renders when it changes, the bounding
// box follows it, alignment within a box, and a missing font.
#include "engine/text/Label.h"

#include "engine/text/FontCache.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/render/MediaTestKit.h"

namespace {

using namespace engine;
using namespace media_test;

// An absolute path to an installed font, so the size checks below measure real glyphs. The tests
// that draw text are TEST_F cases, which SetUp() skips on a machine without this file.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class LabelTest : public ::testing::Test {
  protected:
    // GTEST_SKIP() in SetUp() keeps the body of each TEST_F from running. The missing font test at
    // the end is a plain TEST, so it runs even where this font is absent.
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no DejaVu font installed";
    }
};

TEST_F(LabelTest, KeptTextsAreShownAsRenderedForTheirOwnFontAndPlacing) {
    MediaScene world({400, 200});
    Label* counter = Label::createWithTTF("0 / 10", kFont, 40, {}, TextHAlignment::Center);
    ASSERT_TRUE(counter->hasFont());
    // Asks for the next text ahead of time while "0 / 10" stays on show. The setString() below
    // then has to end up with the same texture as a fresh label made with equal arguments.
    counter->keepRendered("7 / 10");
    EXPECT_EQ(counter->getString(), "0 / 10") << "keeping a text does not show it";
    Label* shown = Label::createWithTTF("7 / 10", kFont, 40, {}, TextHAlignment::Center);
    counter->setString("7 / 10");
    ASSERT_NE(counter->getTexture(), nullptr);
    // Compares addresses, not pixels: both labels must hold one shared texture.
    EXPECT_EQ(counter->getTexture(), shown->getTexture());
    EXPECT_EQ(counter->getContentSize().width, shown->getContentSize().width);

    // The same text in another size, line alignment or box is a picture of its own.
    Label* others[] = {
        Label::createWithTTF("7 / 10", kFont, 41, {}, TextHAlignment::Center),
        Label::createWithTTF("7 / 10", kFont, 40, {}, TextHAlignment::Left),
        Label::createWithTTF("7 / 10", kFont, 40, {300, 100}, TextHAlignment::Center),
    };
    // Each of these differs from `shown` in one argument only: size 41 instead of 40, Left instead
    // of Center, or a 300 by 100 box instead of none. A lookup that ignored that argument would
    // hand back the shared texture and fail here.
    for (Label* other : others)
        EXPECT_NE(other->getTexture(), shown->getTexture());
    // Closing the fonts forgets what was kept with them.
    FontCache::clear();
    EXPECT_NE(Label::createWithTTF("7 / 10", kFont, 40, {}, TextHAlignment::Center)->getTexture(),
              shown->getTexture());
}

TEST_F(LabelTest, ReRendersWhenTheTextChangesAndTheBoxFollows) {
    MediaScene world({400, 200});
    Label* label = Label::createWithTTF("0 / 10", kFont, 40, {}, TextHAlignment::Center);
    ASSERT_TRUE(label->hasFont());
    label->setPosition(200, 100);
    world.scene->addChild(label);
    // Creation renders once; setting the position and joining the scene add no render.
    EXPECT_EQ(label->getRenderCount(), 1);
    const Size small = label->getContentSize();
    EXPECT_GT(small.width, 40);
    EXPECT_GT(small.height, 30);

    label->setString("0 / 10");  // same text: nothing to do
    EXPECT_EQ(label->getRenderCount(), 1);
    label->setString("10 / 10");
    EXPECT_EQ(label->getRenderCount(), 2);
    const Size wide = label->getContentSize();
    EXPECT_GT(wide.width, small.width);
    // The extra digit widens the text, but it is still one line, so the height must not move.
    EXPECT_EQ(wide.height, small.height);
    label->setScale(0.5f);
    const Rect box = label->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, wide.width * 0.5f);
    // The label is anchored at its middle, so halving the scale shrinks the box around x = 200
    // instead of pulling it to one side.
    EXPECT_FLOAT_EQ(box.midX(), 200);

    // Drawn white by default and tinted by the node's colour; nothing outside its box.
    label->setScale(1);
    label->setColor({255, 0, 0});
    world.frame();
    int red = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const Color4B c = world.at(x, y);
            // Counts only strongly red pixels, so faint blended glyph edges are left out. The
            // bounds of both loops match the 400 by 200 scene.
            if (c.r > 128 && c.g < 60) {
                ++red;
                // Tests the centre of the pixel, half a unit in from its corner, against the
                // label's box.
                if (!label->getBoundingBox().containsPoint(Vec2(x + 0.5f, y + 0.5f))) ++outside;
            }
        }
    // Without this floor, a label that drew nothing would pass the check for stray pixels.
    EXPECT_GT(red, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelTest, EmptyTextHasALineHeightAndNoWidth) {
    MediaScene world;
    Label* label = Label::createWithTTF("", kFont, 20);
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_GT(label->getContentSize().height, 0);
    // With no texture to draw, the frame below exercises the path where a label in the scene has
    // nothing to show.
    EXPECT_EQ(label->getTexture(), nullptr);
    world.scene->addChild(label);
    world.frame();  // draws nothing, and does not fail
}

TEST_F(LabelTest, AlignmentPlacesTheTextInAFixedBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        bool inkLeft, inkRight, inkTop, inkBottom;  // ink in that half of the box
    };
    // Two opposite corners, so each of the four flags is expected true once and false once, and an
    // alignment that is ignored fails in one of the cases.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, true, false, true, false},
        {TextHAlignment::Right, TextVAlignment::Bottom, false, true, false, true},
    };
    for (const Case& c : cases) {
        MediaScene world({300, 300});
        Label* label = Label::createWithTTF("ab", kFont, 20, {200, 200}, c.h, c.v);
        EXPECT_EQ(label->getContentSize(), Size(200, 200));
        // Anchored at its lower left corner and placed at (50, 50), the box covers 50 to 250 on
        // both axes. The halves meet at 150, and y grows upwards, so y >= 150 is the top. Left and
        // Top must therefore put ink only where x < 150 and y >= 150.
        label->setAnchorPoint({0, 0});
        label->setPosition(50, 50);
        world.scene->addChild(label);
        world.frame();
        bool left = false, right = false, top = false, bottom = false;
        for (int y = 50; y < 250; ++y)
            for (int x = 50; x < 250; ++x)
                if (world.at(x, y).r > 128) {
                    (x < 150 ? left : right) = true;
                    (y >= 150 ? top : bottom) = true;
                }
        EXPECT_EQ(left, c.inkLeft);
        EXPECT_EQ(right, c.inkRight);
        EXPECT_EQ(top, c.inkTop);
        EXPECT_EQ(bottom, c.inkBottom);
    }
}

TEST(Label, MissingFontIsReportedAndTheLabelStaysEmpty) {
    MediaScene world;
    // Made before the label, so that a report raised during creation is caught.
    ContentErrorRecorder errors;
    Label* label = Label::createWithTTF("12", "Nowhere.ttf", 30);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->hasFont());
    label->setString("13");
    world.scene->addChild(label);
    world.frame();
    // Without a font there is not even a line height, unlike an empty text in a font that loads.
    EXPECT_EQ(label->getContentSize(), Size());
    // Comparing the whole list also proves that the later setString() and the drawn frame did not
    // report the font again.
    EXPECT_EQ(errors.reports, std::vector<std::string>{"font:Nowhere.ttf"});
}

}  // namespace
