// The manifest reader: expansion of animations, boxes, number lists and refusal of bad entries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "content/Manifest.h"
#include "tests/support/TempDir.h"

namespace {

using content::Manifest;

// Leaves the content element open, so whoever uses it must append the body and the closing tag. It
// carries the two font entries so that a test body need not repeat them.
const char* kHead =
    "<content><font name='Bubblegum.ttf' source='/f.ttf'/><labelfont source='/l.ttf'/>";

// The manifest is read from a file, so each body goes through one in a folder of its own.
Manifest loadBody(const std::string& body) {
    // The folder object has to live until load has returned, because the file is read from inside
    // it.
    testing_support::TempDir dir;
    const std::string path = dir.file("manifest.xml");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file. A named stream still open at the load below could leave part of the text
    // unwritten.
    std::ofstream(path) << kHead << body << "</content>";
    return Manifest::load(path);
}

// The range picks which frames exist, here 24 - 17 + 1 = 8 of them, while index and count still
// describe the whole animation. The first frame is therefore number 17 of 24, not 1 of 8.
TEST(Manifest, ExpandsAnAnimationRangeIntoNumberedFramesThatKnowTheirPlace) {
    Manifest m = loadBody(
        "<atlas name='a' groups='6' format='3'>"
        "<anim pattern='dragon%02d.png' count='24' range='17-24' size='70x50' shape='dragon' "
        "uses='6'/></atlas>");
    ASSERT_EQ(m.atlases.size(), 1u);
    const auto& frames = m.atlases[0].frames;
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames.front().name, "dragon17.png");
    EXPECT_EQ(frames.back().name, "dragon24.png");
    EXPECT_EQ(frames.front().index, 17);
    EXPECT_EQ(frames.back().count, 24);
    EXPECT_EQ(m.atlases[0].format, 3);
}

// The hit box gives its lower left corner relative to the centre, with y up, and the stored box
// gives its upper left corner from the picture's top left, with y down. The centre of 310x240 is
// (155, 120), so x = 155 - 25 = 130. The top edge is -100 + 200 = 100 above the centre, so y = 120
// - 100 = 20.
TEST(Manifest, MeasuresAHitBoxFromThePictureCentreWithYUp) {
    Manifest m = loadBody(
        "<atlas name='a' groups='1'><frame name='g.png' size='310x240' hitbox='-25 -100 160 200' "
        "shape='humanoid' uses='1'/></atlas>");
    const content::IntRect& box = m.atlases[0].frames[0].box;
    EXPECT_EQ(box.x, 155 - 25);
    EXPECT_EQ(box.y, 120 + 100 - 200);
    EXPECT_EQ(box.w, 160);
    EXPECT_EQ(box.h, 200);
}

// Entries keep the order of the document: the pattern's three sounds take indices 0 to 2 and the
// music follows at 3.
TEST(Manifest, ExpandsSoundPatternsFromOne) {
    Manifest m = loadBody(
        "<sound pattern='snd/hurt%d.mp3' count='3' uses='1-5'/>"
        "<sound name='snd/m.mp3' kind='music' uses='0'/>");
    ASSERT_EQ(m.sounds.size(), 4u);
    EXPECT_EQ(m.sounds[0].name, "snd/hurt1.mp3");
    EXPECT_EQ(m.sounds[2].name, "snd/hurt3.mp3");
    EXPECT_EQ(m.sounds[3].kind, content::SoundKind::Music);
}

// What a host that fetches content screen by screen reads: each file once, with every screen
// that opens it (an atlas with its groups, both of its files; no licence beside a font that has
// none).
TEST(Manifest, ListsEveryFileOfThePackWithTheScreensThatOpenIt) {
    const Manifest m = loadBody(
        "<atlas name='a' groups='5 1'><frame name='x.png' size='10x10' shape='rock' uses='1'/>"
        "</atlas><picture name='sky one.png' size='10x10' shape='sky' uses='0 8 3-4'/>"
        "<sound pattern='snd/h%d.mp3' count='2' uses='10'/>");
    // Screen numbers come out sorted with ranges expanded, so '0 8 3-4' becomes 0 3 4 8. The atlas
    // files take the atlas groups 5 and 1, not the frame's own uses. A tab parts the numbers from
    // the name, so a name with a space stays readable.
    EXPECT_EQ(Manifest::fileUsesText(m.fileUses()),
              "0\tBubblegum.ttf\n"
              "1 5\ta.png\n"
              "1 5\ta.plist\n"
              "0 3 4 8\tsky one.png\n"
              "10\tsnd/h1.mp3\n"
              "10\tsnd/h2.mp3\n");
}

// A dash at the start of a number is its sign and a dash after a number makes a range, so -2-0
// reads as -2 to 0. A range with equal ends, such as 7-7, gives one number.
TEST(Manifest, ReadsNumberListsWithRanges) {
    EXPECT_EQ(content::parseNumberList("1-3 8"), (std::vector<int>{1, 2, 3, 8}));
    EXPECT_EQ(content::parseNumberList("10"), (std::vector<int>{10}));
    EXPECT_EQ(content::parseNumberList("-2-0 7-7"), (std::vector<int>{-2, -1, 0, 7}));
    EXPECT_TRUE(content::parseNumberList("").empty());
    // Junk after a number, falling ranges and ranges that would fill memory are refused.
    for (const char* bad : {"one", "5abc", "1-", "1-2-3", "3-1", "0-2147483647", "99999999999"})
        EXPECT_THROW(content::parseNumberList(bad), std::runtime_error) << bad;
}

// Flags and a small width are accepted: %02d pads 7 to 07, and %-3i puts 5 at the left of three
// columns. Precision, length modifiers and a width of 100 are refused, and so is an escaped
// percent sign.
TEST(Manifest, NamesNumberedFramesFromPatternsOfOneDecimalConversion) {
    EXPECT_EQ(content::formatName("bush%02d.png", 7), "bush07.png");
    EXPECT_EQ(content::formatName("bow%d.png", 12), "bow12.png");
    EXPECT_EQ(content::formatName("%-3i|", 5), "5  |");
    // The result is 205 characters long, so a short fixed buffer in the formatter would show up
    // here as a cut name.
    const std::string longName(200, 'x');
    EXPECT_EQ(content::formatName(longName + "%d.png", 1), longName + "1.png") << "no truncation";
    // Anything else would make snprintf read or write what is not there.
    for (const char* bad : {"%s.png", "%n.png", "%p", "%ld", "%.3d", "%100d", "%", "x%", "%%d"})
        EXPECT_THROW(content::formatName(bad, 1), std::runtime_error) << bad;
}

TEST(Manifest, ReadsTheSameFromTextAsFromAFile) {
    const std::string body =
        "<atlas name='a' groups='1'><frame name='x.png' size='10x12' shape='rock' uses='1'/>"
        "</atlas><sound name='snd/hit.mp3' uses='1'/>";
    const Manifest fromFile = loadBody(body);
    const Manifest fromText = Manifest::loadString(kHead + body + "</content>");
    // Assertions guard the indexing below: with an empty list, element 0 would be undefined
    // behaviour and not a plain test failure.
    ASSERT_EQ(fromText.atlases.size(), 1u);
    EXPECT_EQ(fromText.atlases[0].frames[0].name, fromFile.atlases[0].frames[0].name);
    EXPECT_EQ(fromText.atlases[0].frames[0].height, 12);
    ASSERT_EQ(fromText.sounds.size(), 1u);
    EXPECT_EQ(fromText.font.name, "Bubblegum.ttf");
    // The first text is not well-formed XML, and the second is well-formed but has the wrong root
    // element. Both must end in the same exception type.
    EXPECT_THROW(Manifest::loadString("<content"), std::runtime_error);
    EXPECT_THROW(Manifest::loadString("<other/>"), std::runtime_error);
}

TEST(Manifest, GroupsLoadedAtAStageAreGroupZeroAndTheStagesOwn) {
    // Stage 0 must give group 0 once, not twice, although it is both the common group and the
    // stage's own.
    EXPECT_EQ(Manifest::groupsLoadedAt(0), (std::vector<int>{0}));
    EXPECT_EQ(Manifest::groupsLoadedAt(3), (std::vector<int>{0, 3}));
    EXPECT_EQ(Manifest::groupsLoadedAt(8), (std::vector<int>{0, 8}));
}

// One refused manifest. The what text labels the case in reports and becomes its test name, body
// goes through loadBody, and message is a part of the expected error text. The pointers refer to
// string literals, so copies of a case stay valid.
struct BadCase {
    const char* what;
    const char* body;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.what;
}

// Needs no state of its own and serves to carry the parameter to the test.
class ManifestRejects : public testing::TestWithParam<BadCase> {};

// Passes when loadBody throws a runtime_error. If it returns, FAIL ends the test, and an exception
// of another type gets past the catch and is reported as a failure by the framework.
TEST_P(ManifestRejects, WithAMessageNamingTheProblem) {
    try {
        loadBody(GetParam().body);
        FAIL() << "accepted: " << GetParam().what;
    } catch (const std::runtime_error& e) {
        // A substring search, so the reader may add details such as the entry's name around the
        // expected words.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The expected message shows which check refused the entry, so a body should break just the rule
// it names. Some sound bodies also lack uses, and those cases rely on the pattern, count or folder
// being reported first. The huge boxes test the arithmetic: 155 + 2147483600 and 2 + 2147483647
// both exceed a 32-bit int, so a wrapped sum could look as if it fitted.
INSTANTIATE_TEST_SUITE_P(
    BadEntries, ManifestRejects,
    testing::Values(
        BadCase{"frame named twice",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' shape='rock' "
                "uses='1'/></atlas><atlas name='b' groups='2'><frame name='x.png' size='10x10' "
                "shape='rock' uses='2'/></atlas>",
                "frame named twice"},
        BadCase{"pattern with two conversions",
                "<atlas name='a' groups='1'><anim pattern='hit%d-%d.png' count='2' size='10x10' "
                "shape='rock' uses='1'/></atlas>",
                "exactly one integer conversion"},
        BadCase{"box outside the picture",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' box='5 5 10 10' "
                "shape='rock' uses='1'/></atlas>",
                "outside the picture"},
        BadCase{"stage code outside 0..10",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' shape='rock' "
                "uses='11'/></atlas>",
                "outside 0..10"},
        BadCase{"frame without a shape",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' uses='1'/></atlas>",
                "no shape"},
        BadCase{"frame name without .png",
                "<atlas name='a' groups='1'><frame name='x' size='10x10' shape='rock' "
                "uses='1'/></atlas>",
                "end in .png"},
        BadCase{"range beyond the count",
                "<atlas name='a' groups='1'><anim pattern='r%02d.png' count='3' range='2-4' "
                "size='10x10' shape='rock' uses='1'/></atlas>",
                "range outside"},
        BadCase{"pattern with a string conversion", "<sound pattern='snd/%s.mp3' count='1'/>",
                "exactly one integer conversion"},
        BadCase{"animation too long",
                "<atlas name='a' groups='1'><anim pattern='r%d.png' count='1001' size='10x10' "
                "shape='rock' uses='1'/></atlas>",
                "count must be 1..1000"},
        BadCase{"sound set too long", "<sound pattern='snd/h%d.mp3' count='5000'/>",
                "count must be 1..1000"},
        BadCase{"stage range that would fill memory",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' shape='rock' "
                "uses='0-2147483647'/></atlas>",
                "at most 1000 numbers"},
        BadCase{"hit box past the largest number",
                "<atlas name='a' groups='1'><frame name='x.png' size='310x240' "
                "hitbox='2147483600 0 10 10' shape='rock' uses='1'/></atlas>",
                "outside the picture"},
        BadCase{"box past the largest number",
                "<atlas name='a' groups='1'><frame name='x.png' size='10x10' "
                "box='2 2 2147483647 2' shape='rock' uses='1'/></atlas>",
                "outside the picture"},
        BadCase{"picture larger than any texture",
                "<picture name='p.png' size='100000x10' shape='rock' uses='1'/>", "each 1..16384"},
        BadCase{"sound outside snd/", "<sound name='click.mp3'/>", "snd/"},
        BadCase{"sound no stage plays", "<sound name='snd/click.mp3'/>", "uses is missing"},
        BadCase{"empty atlas", "<atlas name='a' groups='1'></atlas>", "holds no frame"},
        BadCase{"unknown frame-list format",
                "<atlas name='a' groups='1' format='4'><frame name='x.png' size='10x10' "
                "shape='rock' uses='1'/></atlas>",
                "format must be"}),
    [](const testing::TestParamInfo<BadCase>& param) {
        // GoogleTest takes letters, digits and underscores in parameter names and requires them to
        // be unique. 'frame name without .png' becomes frame_name_without__png, so two labels that
        // differ just in punctuation would clash.
        std::string name = param.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
