// The property-list reader: value types, geometry strings and malformed input.
#include "engine/content/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using engine::PropertyList;

// Loads property lists from XML text and walks the resulting value tree from its root, by key and
// by index. Failed loads are judged by the start of their error text and by the root they leave
// behind. The geometry parsers are static and work on plain strings, without a loaded list.
TEST(PropertyList, ReadsNestedValuesByKey) {
    PropertyList list;
    std::string error;
    ASSERT_TRUE(list.loadString(R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>name</key><string>atlas</string>
        <key>count</key><integer>-3</integer>
        <key>scale</key><real>0.5</real>
        <key>on</key><true/><key>off</key><false/>
        <key>list</key><array><string>a</string><dict><key>x</key><integer>1</integer></dict></array>
        </dict></plist>)",
                                &error))
        << error;
    // A reference into the list, so it is good only while the list lives.
    const PropertyList::Value& root = list.root();
    ASSERT_TRUE(root.isDictionary());
    EXPECT_EQ(root.find("name")->asString(), "atlas");
    EXPECT_EQ(root.find("count")->asNumber(), -3);
    EXPECT_EQ(root.find("scale")->asNumber(), 0.5);
    EXPECT_TRUE(root.find("on")->asBool());
    // The fallback is true, so a false result can only come from the stored value.
    EXPECT_FALSE(root.find("off")->asBool(true));
    const PropertyList::Value* array = root.find("list");
    ASSERT_EQ(array->items.size(), 2u);
    EXPECT_EQ(array->items[1].find("x")->asNumber(), 1);
    // An absent key gives a null pointer, so callers must check it. The lines above skip that
    // check because their keys are in the text.
    EXPECT_EQ(root.find("absent"), nullptr);
    // A value of another type gives the fallback.
    EXPECT_EQ(root.find("on")->asString("none"), "none");
}

TEST(PropertyList, RejectsWhatIsNotAPropertyList) {
    const struct {
        const char* xml;
        const char* reason;  // start of the error
    } cases[] = {
        {"<plist><dict><key>a</key>", "not XML"},
        {"<other/>", "no <plist>"},
        {"<plist></plist>", "no <plist>"},
        {"<plist><dict><string>lonely</string></dict></plist>", "a <string> without a <key>"},
        {"<plist><dict><key>a</key><colour/></dict></plist>", "unknown element <colour>"},
    };
    for (const auto& c : cases) {
        PropertyList list;
        std::string error;
        EXPECT_FALSE(list.loadString(c.xml, &error)) << c.xml;
        // rfind with position 0 matches only at the very start, so the reason must open the
        // message and any detail may follow.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.xml << " gave " << error;
        // The last two cases fail in the middle of a dictionary, yet no half-read tree may remain.
        EXPECT_EQ(list.root().type, PropertyList::Value::Type::None);
    }
}

TEST(PropertyList, GeometryStrings) {
    const struct {
        const char* text;
        // The text must hold exactly this many numbers: with 2 asked for, both {1,2,3} and {1} are
        // refused.
        int count;
        bool ok;
        float values[4];
    } cases[] = {
        {"{1,2}", 2, true, {1, 2}},
        {"{-0.5,12}", 2, true, {-0.5f, 12}},
        {"{{24,0},{10,20}}", 4, true, {24, 0, 10, 20}},
        {" { { 1 , 2 } , { 3 , 4 } } ", 4, true, {1, 2, 3, 4}},
        {"{1,2,3}", 2, false, {}},
        {"{1}", 2, false, {}},
        {"", 2, false, {}},
    };
    for (const auto& c : cases) {
        float out[4] = {};
        EXPECT_EQ(PropertyList::parseNumbers(c.text, out, c.count), c.ok) << c.text;
        // After a refusal only the result counts; what was written to out is not checked.
        if (!c.ok) continue;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(out[i], c.values[i]) << c.text << " #" << i;
    }
    engine::Rect r;
    ASSERT_TRUE(PropertyList::parseRect("{{1,2},{3,4}}", &r));
    // The first pair is the origin and the second the size, in the order of the Rect constructor.
    EXPECT_EQ(r, engine::Rect(1, 2, 3, 4));
}

}  // namespace
