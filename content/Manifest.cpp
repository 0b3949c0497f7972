// Reads manifest.xml into the manifest model and expands numbered animations into frames.
#include "content/Manifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace content {

namespace {

// Names the element by its "name", or by its "pattern" where a numbered set has no name. Because
// it never returns, callers may use a value right after the check, and parseKind can end on it.
[[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) {
    std::string where = node.attribute("name").as_string(node.attribute("pattern").as_string());
    throw std::runtime_error("manifest: <" + std::string(node.name()) + "> " + where + ": " + what);
}

// Pictures larger than this are a typing error: the generator would paint a canvas of gigabytes.
constexpr int kMaxPictureSide = 16384;
// Frames in one animation and sounds in one numbered set, likewise.
constexpr int kMaxCount = 1000;

void parseSize(const pugi::xml_node& node, int& w, int& h) {
    // A missing attribute reads as empty text, so the conversion count is not 2 and the test stops
    // before w and h are looked at.
    if (std::sscanf(node.attribute("size").as_string(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 ||
        w > kMaxPictureSide || h > kMaxPictureSide)
        fail(node, "size must be WxH, each 1.." + std::to_string(kMaxPictureSide));
}

// The drawing box: "box" in picture pixels, or "hitbox" as the game's hit boxes are given (lower
// left corner relative to the picture's centre, y up); by default the picture less a margin.
IntRect parseBox(const pugi::xml_node& node, int w, int h) {
    // Worked out in long long: the numbers come from the file and may be anything.
    long long x, y, bw, bh;
    int v[4];
    // "box" wins if both attributes are given.
    if (auto a = node.attribute("box")) {
        if (std::sscanf(a.as_string(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
            fail(node, "box must be 'x y w h'");
        x = v[0], y = v[1], bw = v[2], bh = v[3];
    } else if (auto b = node.attribute("hitbox")) {
        if (std::sscanf(b.as_string(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) != 4)
            fail(node, "hitbox must be 'x y w h'");
        bw = v[2], bh = v[3];
        // Moves the origin from the centre to the top left corner and turns y over; bh comes off
        // because y names the upper edge here. In a 100x80 picture, "-20 -30 40 50" gives x = 50 -
        // 20 = 30 and y = 40 + 30 - 50 = 20.
        x = w / 2 + static_cast<long long>(v[0]);
        y = h / 2 - static_cast<long long>(v[1]) - bh;
    } else {
        // A twenty-fifth of the shorter side, but at least 2: a 200x100 picture gets a margin of 4
        // and a box of 192x92. A side of 4 or less leaves nothing between the margins and fails
        // below, so such a picture must give its box.
        const int m = std::max(2, std::min(w, h) / 25);
        x = y = m;
        bw = w - 2 * m;
        bh = h - 2 * m;
    }
    // Once this has passed, all four numbers lie within the picture's sides, so the casts to int
    // below lose nothing.
    if (bw <= 0 || bh <= 0 || x < 0 || y < 0 || x + bw > w || y + bh > h)
        fail(node, "box lies outside the picture");
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(bw), static_cast<int>(bh)};
}

// Only the shape is required. Without "colour" or "accent" the defaults of Style stay, and a
// missing word or pose is left empty.
Style parseStyle(const pugi::xml_node& node) {
    Style s;
    s.shape = node.attribute("shape").as_string();
    if (s.shape.empty()) fail(node, "no shape");
    if (auto c = node.attribute("colour")) s.colour = Colour::hex(c.as_string());
    if (auto c = node.attribute("accent")) s.accent = Colour::hex(c.as_string());
    s.word = node.attribute("word").as_string();
    s.pose = node.attribute("pose").as_string();
    return s;
}

std::vector<int> parseUses(const pugi::xml_node& node) {
    std::vector<int> uses = parseNumberList(node.attribute("uses").as_string());
    if (uses.empty()) fail(node, "uses is missing");
    for (int u : uses)
        if (u < 0 || u > 10) fail(node, "uses holds a stage code outside 0..10");
    return uses;
}

// One decimal conversion with optional flags and a width below 100 ("%d", "%02d", "%-3i") and no
// other '%': the pattern goes to snprintf, where "%s" or "%n" would read or write memory that
// is not there.
bool isNumberPattern(const std::string& pattern) {
    const size_t first = pattern.find('%');
    if (first == std::string::npos || pattern.find('%', first + 1) != std::string::npos)
        return false;
    // The flags are taken first, so in "%03d" the 0 counts as a flag and only the 3 as width. What
    // follows the width must be d or i, which also refuses a precision, a length modifier and a
    // '%' at the very end.
    size_t i = first + 1;
    while (i < pattern.size() && std::string_view("-+ 0").find(pattern[i]) != std::string::npos)
        ++i;
    const size_t widthStart = i;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9')
        ++i;
    return i - widthStart <= 2 && i < pattern.size() && (pattern[i] == 'd' || pattern[i] == 'i');
}

// formatName makes the same test, but here the error can name the element at fault.
void checkPattern(const pugi::xml_node& node, const std::string& pattern) {
    if (!isNumberPattern(pattern)) fail(node, "pattern needs exactly one integer conversion");
}

int parseCount(const pugi::xml_node& node) {
    // A missing or non-numeric count reads as 0 and is refused with the rest.
    const int count = node.attribute("count").as_int();
    if (count <= 0 || count > kMaxCount)
        fail(node, "count must be 1.." + std::to_string(kMaxCount));
    return count;
}

// The name is passed in because an <anim> makes many frames from one node, all sharing its size,
// box, style and uses. Index and count are left for the caller to set.
FrameEntry parseFrame(const pugi::xml_node& node, const std::string& name) {
    FrameEntry f;
    f.name = name;
    parseSize(node, f.width, f.height);
    f.box = parseBox(node, f.width, f.height);
    f.style = parseStyle(node);
    f.uses = parseUses(node);
    // Five characters are the ending and at least one before it.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png")
        fail(node, "frame names end in .png");
    return f;
}

SoundKind parseKind(const pugi::xml_node& node) {
    std::string k = node.attribute("kind").as_string("effect");
    if (k == "effect") return SoundKind::Effect;
    if (k == "loop") return SoundKind::Loop;
    if (k == "music") return SoundKind::Music;
    fail(node, "kind must be effect, loop or music");
}

}  // namespace

// Turns "0 2-4" into 0, 2, 3, 4. Order and duplicates are kept, and empty text gives an empty
// list, so a caller that needs numbers must check for that.
std::vector<int> parseNumberList(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    std::string item;
    auto bad = [&](const std::string& why) {
        return std::runtime_error("manifest: not a number list (" + why + "): " + text);
    };
    while (in >> item) {
        // "N" or "N-M"; a leading '-' belongs to the first number.
        const char* p = item.data();
        const char* end = p + item.size();
        int a = 0, b = 0;
        // Parsing the first number with its sign lets "-2-1" read as the range from -2 to 1.
        auto [afterA, errA] = std::from_chars(p, end, a);
        if (errA != std::errc()) throw bad("'" + item + "'");
        if (afterA == end) {
            out.push_back(a);
            continue;
        }
        if (*afterA != '-') throw bad("'" + item + "'");
        auto [afterB, errB] = std::from_chars(afterA + 1, end, b);
        if (errB != std::errc() || afterB != end) throw bad("'" + item + "'");
        // The difference is taken in long long, as it can overflow int for ends far apart.
        // "1-1000" differs by 999 and passes; "1-1001" is refused before anything is added.
        if (b < a || static_cast<long long>(b) - a >= kMaxCount)
            throw bad("range " + item + " must rise and hold at most " + std::to_string(kMaxCount) +
                      " numbers");
        // A long long counter can step past b even when b is the largest int, where an int would
        // overflow and the loop could not end properly.
        for (long long i = a; i <= b; ++i)
            out.push_back(static_cast<int>(i));
    }
    return out;
}

std::string formatName(const std::string& pattern, int number) {
    if (!isNumberPattern(pattern))
        throw std::runtime_error("manifest: pattern needs exactly one integer conversion: " +
                                 pattern);
    // The first call only measures, the second writes. "a_%02d.png" with 7 needs 8 characters, so
    // the buffer holds 9 to give snprintf room for its closing null, which is then removed.
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), number);
    if (length < 0) throw std::runtime_error("manifest: cannot format " + pattern);
    std::string name(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(name.data(), name.size(), pattern.c_str(), number);
    name.pop_back();
    return name;
}

// Group 0 is part of every answer; stage 0 is handled apart so that it is not listed twice.
std::vector<int> Manifest::groupsLoadedAt(int stage) {
    if (stage == 0) return {0};
    return {0, stage};
}

// Lists the font first, then atlases, pictures and sounds in manifest order. Both files of an
// atlas take the atlas's groups as their screens; the uses of its single frames play no part here.
std::vector<PackFileUse> Manifest::fileUses() const {
    std::vector<PackFileUse> out;
    out.push_back({font.name, {0}});
    if (!font.licence.empty()) out.push_back({font.name + ".copyright", {0}});
    for (const AtlasEntry& a : atlases) {
        out.push_back({a.name + ".png", a.groups});
        out.push_back({a.name + ".plist", a.groups});
    }
    for (const PictureEntry& p : pictures)
        out.push_back({p.name, p.uses});
    for (const SoundEntry& s : sounds)
        out.push_back({s.name, s.uses});
    for (PackFileUse& use : out) {
        // unique drops only neighbouring duplicates, so the sort must come first: "3 0-3" ends as
        // 0 1 2 3.
        std::sort(use.screens.begin(), use.screens.end());
        use.screens.erase(std::unique(use.screens.begin(), use.screens.end()), use.screens.end());
    }
    return out;
}

// One line per file: the screens separated by spaces, a tab, then the path.
std::string Manifest::fileUsesText(const std::vector<PackFileUse>& uses) {
    std::string text;
    for (const PackFileUse& use : uses) {
        for (size_t i = 0; i < use.screens.size(); ++i)
            text += (i ? " " : "") + std::to_string(use.screens[i]);
        text += "\t" + use.path + "\n";
    }
    return text;
}

Manifest Manifest::load(const std::string& path) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) throw std::runtime_error("manifest: " + path + ": " + parsed.description());
    Manifest m = read(doc, path);
    // The art directory is taken to lie beside the manifest, so "data/manifest.xml" gives
    // "data/art". A manifest read by loadString has no such path and leaves artDir as it was made.
    m.artDir = (std::filesystem::path(path).parent_path() / "art").string();
    return m;
}

Manifest Manifest::loadString(const std::string& xml) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) throw std::runtime_error(std::string("manifest: ") + parsed.description());
    return read(doc, "(text)");
}

// Both loaders end here. The first problem throws, so a caller gets a fully checked manifest or
// none.
Manifest Manifest::read(const pugi::xml_document& doc, const std::string& source) {
    pugi::xml_node root = doc.child("content");
    if (!root) throw std::runtime_error("manifest: " + source + ": no <content> element");

    Manifest m;
    // Both sets live for the whole read: a frame name must be unique across all atlases, and a
    // file name across the font, atlases, pictures and sounds.
    std::set<std::string> frameNames, fileNames;
    auto addFile = [&](const pugi::xml_node& node, const std::string& name) {
        if (!fileNames.insert(name).second) fail(node, "file named twice: " + name);
    };

    // A missing element gives a null node whose attributes read as empty, so the one test below
    // catches missing elements and missing attributes alike.
    pugi::xml_node font = root.child("font");
    m.font = {font.attribute("name").as_string(), font.attribute("source").as_string(),
              font.attribute("licence").as_string()};
    m.labelFont = root.child("labelfont").attribute("source").as_string();
    if (m.font.name.empty() || m.font.source.empty() || m.labelFont.empty())
        throw std::runtime_error("manifest: <font> and <labelfont> need their files");
    addFile(font, m.font.name);

    for (pugi::xml_node a : root.children("atlas")) {
        AtlasEntry atlas;
        atlas.name = a.attribute("name").as_string();
        atlas.groups = parseNumberList(a.attribute("groups").as_string());
        atlas.format = a.attribute("format").as_int(2);
        if (atlas.name.empty() || atlas.groups.empty()) fail(a, "atlas needs name and groups");
        if (atlas.format != 2 && atlas.format != 3) fail(a, "format must be 2 or 3");
        addFile(a, atlas.name + ".png");
        addFile(a, atlas.name + ".plist");
        // Walks all children rather than one kind at a time, so frames and animations keep their
        // order in the file; other elements are passed over.
        for (pugi::xml_node n : a.children()) {
            std::vector<FrameEntry> made;
            if (std::string(n.name()) == "frame") {
                made.push_back(parseFrame(n, n.attribute("name").as_string()));
            } else if (std::string(n.name()) == "anim") {
                std::string pattern = n.attribute("pattern").as_string();
                checkPattern(n, pattern);
                const int count = parseCount(n);
                std::vector<int> range = parseNumberList(n.attribute("range").as_string());
                // Without a range the whole animation is made.
                if (range.empty())
                    for (int i = 1; i <= count; ++i)
                        range.push_back(i);
                for (int i : range) {
                    if (i < 1 || i > count) fail(n, "range outside 1..count");
                    FrameEntry f = parseFrame(n, formatName(pattern, i));
                    // Index and count refer to the full animation even when a range picks part of
                    // it: count 10 with range "2-4" makes three frames, numbered 2, 3 and 4 of 10.
                    f.index = i;
                    f.count = count;
                    made.push_back(f);
                }
            } else {
                continue;
            }
            for (FrameEntry& f : made) {
                // The name is recorded before the move below empties the frame.
                if (!frameNames.insert(f.name).second) fail(n, "frame named twice: " + f.name);
                atlas.frames.push_back(std::move(f));
            }
        }
        if (atlas.frames.empty()) fail(a, "atlas holds no frame");
        m.atlases.push_back(std::move(atlas));
    }

    for (pugi::xml_node p : root.children("picture")) {
        PictureEntry pic;
        pic.name = p.attribute("name").as_string();
        parseSize(p, pic.width, pic.height);
        pic.box = parseBox(p, pic.width, pic.height);
        pic.style = parseStyle(p);
        pic.uses = parseUses(p);
        addFile(p, pic.name);
        m.pictures.push_back(std::move(pic));
    }

    for (pugi::xml_node s : root.children("sound")) {
        std::vector<std::string> names;
        // With a pattern, one element stands for count sounds numbered from 1, which share its
        // kind and uses; a "name" beside it is ignored.
        if (auto pattern = s.attribute("pattern")) {
            checkPattern(s, pattern.as_string());
            const int count = parseCount(s);
            for (int i = 1; i <= count; ++i)
                names.push_back(formatName(pattern.as_string(), i));
        } else {
            names.push_back(s.attribute("name").as_string());
        }
        for (const std::string& name : names) {
            // Nine characters are the prefix, the ending and at least one between them. A missing
            // name is empty and fails here too.
            if (name.rfind("snd/", 0) != 0 || name.size() < 9 ||
                name.substr(name.size() - 4) != ".mp3")
                fail(s, "sounds are named snd/....mp3");
            addFile(s, name);
            m.sounds.push_back({name, parseKind(s), parseUses(s)});
        }
    }
    return m;
}

}  // namespace content
