// The art sources: colours from the manifest, the shared stylesheet, poses keyed over an
// animation, fitted words, and the errors that name the file at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "content/SvgArt.h"
#include "tests/support/TempDir.h"

namespace {

using content::Canvas;
using content::Colour;
using content::Style;
using content::SvgArt;

// A 40 x 20 family: a bar on the left in the manifest's colour, a spot at the top right that a
// pose shows in a colour of the shared sheet, and a room for a word in the middle.
const char* kSource = R"(<?xml version="1.0"?>
<?xml-stylesheet type="text/css" href="style.css"?>
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
  <rect id="bar" class="colour" x="0" y="0" width="10" height="20" fill="#000000"/>
  <rect id="spot" class="fixed" x="30" y="0" width="10" height="10" style="display:none"/>
  <rect id="word-room" x="12" y="6" width="16" height="8" fill="none"/>
  <path id="line" class="accent-stroke" d="M0,19 L40,19" stroke="#000000" stroke-width="2"
        style="display:none"/>
  <rect id="low" x="12" y="16" width="16" height="4" fill="none"/>
  <text id="word" class="accent" x="20" y="15" font-family="DejaVu Sans" font-size="30"></text>
</svg>)";

const char* kSheet = ".fixed { fill: #00ff00; }\n";

const char* kPoses = R"(<poses>
  <part id="bar" pivot="5,10"/>
  <pose name="slide"><move part="bar" values="0,0 30,0"/></pose>
  <pose name="spot"><show part="spot"/></pose>
  <pose name="gone"><fade part="bar" values="0"/></pose>
  <pose name="flat"><scale part="bar" values="1,0.5"/></pose>
  <pose name="right-half"><view box="20 0 20 20"/></pose>
  <pose name="low-room"><room part="low"/></pose>
  <pose name="line"><show part="line"/></pose>
</poses>)";

struct Family {
    testing_support::TempDir dir;
    explicit Family(const std::string& source = kSource, const std::string& poses = kPoses) {
        std::ofstream(dir.file("box.svg")) << source;
        std::ofstream(dir.file("style.css")) << kSheet;
        if (!poses.empty()) std::ofstream(dir.file("box.poses")) << poses;
    }
};

Style style(const std::string& pose = "", const std::string& word = "") {
    Style s;
    s.shape = "box";
    s.colour = Colour::hex("#ff0000");
    s.accent = Colour::hex("#0000ff");
    s.pose = pose;
    s.word = word;
    return s;
}

// The pixel at (x, y) as "#rrggbbaa".
std::string pixel(const Canvas& c, int x, int y) {
    const uint8_t* p = c.pixels().data() + (static_cast<size_t>(y) * c.width() + x) * 4;
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return text;
}

TEST(SvgArt, FindsTheFamiliesOfAFolderAndNoneInAMissingOne) {
    Family f;
    SvgArt art(f.dir.path().string());
    EXPECT_TRUE(art.has("box"));
    EXPECT_FALSE(art.has("style"));
    EXPECT_FALSE(SvgArt(f.dir.file("nothing here")).has("box"));
}

TEST(SvgArt, PaintsTheManifestsColourOverTheSourcesDefaultInStraightAlpha) {
    Family f;
    Canvas c = SvgArt(f.dir.path().string()).render(style(), 40, 20, 0);
    EXPECT_EQ(pixel(c, 5, 10), "#ff0000ff");
    EXPECT_EQ(pixel(c, 35, 5), "#00000000");  // hidden in the source
    // A line takes the accent as its stroke.
    EXPECT_EQ(pixel(SvgArt(f.dir.path().string()).render(style("line"), 40, 20, 0), 30, 19),
              "#0000ffff");
    // Half transparent colours keep their colour, not a darkened one.
    Style faint = style();
    faint.colour = Colour::hex("#ff000080");
    EXPECT_EQ(pixel(SvgArt(f.dir.path().string()).render(faint, 40, 20, 0), 5, 10), "#ff000080");
}

TEST(SvgArt, RendersTheViewBoxIntoThePicturesSize) {
    Family f;
    Canvas c = SvgArt(f.dir.path().string()).render(style(), 80, 40, 0);
    EXPECT_EQ(pixel(c, 18, 20), "#ff0000ff");
    EXPECT_EQ(pixel(c, 22, 20), "#00000000");
}

TEST(SvgArt, AFamilyThatAsksForItIsDrawnIntoTheFramesBox) {
    std::string boxed = kSource;
    boxed.replace(boxed.find("viewBox"), 0, "data-fit=\"box\" ");
    Family inBox(boxed);
    // The box is the right half of an 80 x 20 picture: the 40 x 20 source fills it.
    Canvas c = SvgArt(inBox.dir.path().string()).render(style(), 80, 20, 0, {40, 0, 40, 20});
    EXPECT_EQ(pixel(c, 5, 10), "#00000000");
    EXPECT_EQ(pixel(c, 45, 10), "#ff0000ff");
    // Without a box it takes the whole picture, as a family without the attribute always does.
    EXPECT_EQ(pixel(SvgArt(inBox.dir.path().string()).render(style(), 40, 20, 0), 5, 10),
              "#ff0000ff");
    Family whole;
    Canvas w = SvgArt(whole.dir.path().string()).render(style(), 40, 20, 0, {20, 0, 20, 20});
    EXPECT_EQ(pixel(w, 5, 10), "#ff0000ff");
}

TEST(SvgArt, PosesShowHideFadeAndScaleParts) {
    Family f;
    SvgArt art(f.dir.path().string());
    // The shown spot takes its colour from the shared stylesheet the source links.
    EXPECT_EQ(pixel(art.render(style("spot"), 40, 20, 0), 35, 5), "#00ff00ff");
    EXPECT_EQ(pixel(art.render(style("gone"), 40, 20, 0), 5, 10), "#00000000");
    // Halved in height about its middle: from y 5 to 15.
    Canvas flat = art.render(style("flat"), 40, 20, 0);
    EXPECT_EQ(pixel(flat, 5, 2), "#00000000");
    EXPECT_EQ(pixel(flat, 5, 10), "#ff0000ff");
    // Poses add up.
    Canvas both = art.render(style("spot gone"), 40, 20, 0);
    EXPECT_EQ(pixel(both, 35, 5), "#00ff00ff");
    EXPECT_EQ(pixel(both, 5, 10), "#00000000");
}

TEST(SvgArt, KeyedMovesFollowThePhaseOfTheAnimation) {
    Family f;
    SvgArt art(f.dir.path().string());
    const struct {
        float phase;
        int inside, outside;  // an x the bar covers and one it left
    } cases[] = {{0, 5, 15}, {0.5f, 20, 5}, {1, 35, 25}};
    for (const auto& c : cases) {
        Canvas frame = art.render(style("slide"), 40, 20, c.phase);
        EXPECT_EQ(pixel(frame, c.inside, 10), "#ff0000ff") << "phase " << c.phase;
        EXPECT_EQ(pixel(frame, c.outside, 10), "#00000000") << "phase " << c.phase;
    }
}

TEST(SvgArt, APoseMayFrameAnotherPartOfTheSource) {
    Family f;
    // The right half alone, spread over the picture: the spot fills its top right quarter.
    Canvas c = SvgArt(f.dir.path().string()).render(style("right-half spot"), 40, 40, 0);
    EXPECT_EQ(pixel(c, 30, 10), "#00ff00ff");
    EXPECT_EQ(pixel(c, 10, 10), "#00000000");
    EXPECT_EQ(pixel(c, 10, 30), "#00000000");
}

TEST(SvgArt, KeyedValuesHoldAtTheKeysAndEaseBetween) {
    const std::vector<std::pair<float, float>> keys = {{0, 0}, {10, -4}, {0, 0}};
    EXPECT_EQ(SvgArt::keyedValue(keys, 0), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(SvgArt::keyedValue(keys, 0.5f), std::make_pair(10.0f, -4.0f));
    EXPECT_EQ(SvgArt::keyedValue(keys, 1), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(SvgArt::keyedValue(keys, 0.25f), std::make_pair(5.0f, -2.0f));
    // Eased: slow near a key, so a quarter of the way between keys is less than a quarter.
    EXPECT_LT(SvgArt::keyedValue(keys, 0.125f).first, 2.5f);
    EXPECT_EQ(SvgArt::keyedValue({{7, 7}}, 0.6f), std::make_pair(7.0f, 7.0f));
}

TEST(SvgArt, FitsTheWordIntoItsRoom) {
    Family f;
    SvgArt art(f.dir.path().string());
    Canvas c = art.render(style("", "WIDE WORD"), 40, 20, 0);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 11; x < 40; ++x) {
            if (c.pixels()[(static_cast<size_t>(y) * 40 + x) * 4 + 3] == 0) continue;
            ++inked;
            EXPECT_TRUE(x >= 11 && x <= 28 && y >= 5 && y <= 14) << "ink at " << x << "," << y;
        }
    EXPECT_GT(inked, 10);
}

TEST(SvgArt, APoseMayFitTheWordIntoAnotherRoom) {
    Family f;
    Canvas c = SvgArt(f.dir.path().string()).render(style("low-room", "WORD"), 40, 20, 0);
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 11; x < 40; ++x) {
            if (c.pixels()[(static_cast<size_t>(y) * 40 + x) * 4 + 3] == 0) continue;
            ++inked;
            EXPECT_TRUE(x >= 11 && x <= 28 && y >= 15) << "ink at " << x << "," << y;
        }
    EXPECT_GT(inked, 4);
}

void expectFailure(const std::function<void()>& run, const std::string& message) {
    try {
        run();
        ADD_FAILURE() << "no error; expected one saying: " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
}

TEST(SvgArt, RefusesBadSourcesAndPosesNamingTheFile) {
    const struct {
        const char* what;
        std::string source, poses, message;
    } cases[] = {
        {"no viewBox", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "", "box.svg: the <svg>"},
        {"not XML", "<svg", "", "box.svg is not well-formed"},
        {"unknown fit",
         R"(<svg xmlns="http://www.w3.org/2000/svg" data-fit="stretch" viewBox="0 0 4 4"/>)", "",
         "box.svg: data-fit is 'stretch'"},
        {"pose on a missing part", kSource,
         "<poses><pose name='p'><hide part='leg'/></pose></poses>", "changes part 'leg'"},
        {"turn without a pivot", kSource,
         "<poses><pose name='p'><turn part='spot' values='10'/></pose></poses>", "no <part> pivot"},
        {"bad value", kSource,
         "<poses><pose name='p'><move part='bar' values='1,2 3'/></pose></poses>",
         "'3' is not a pair"},
        {"unknown step", kSource, "<poses><pose name='p'><spin part='bar'/></pose></poses>",
         "<spin> is unknown"},
        {"pose named twice", kSource, "<poses><pose name='p'/><pose name='p'/></poses>",
         "named 'p' twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Family f(c.source, c.poses);
        expectFailure([&] { SvgArt art(f.dir.path().string()); }, c.message);
    }
}

TEST(SvgArt, RefusesAPoseOrWordTheSourceHasNot) {
    Family f;
    SvgArt art(f.dir.path().string());
    expectFailure([&] { art.render(style("dance"), 40, 20, 0); }, "has no pose 'dance'");
    Family plain(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"/>)", "");
    SvgArt bare(plain.dir.path().string());
    expectFailure([&] { bare.render(style("", "GO"), 4, 4, 0); }, "no text element 'word'");
}

}  // namespace
