// The content manifest: every atlas, frame, loose picture, sound and font the game loads by name,
// with the sizes and looks of the placeholders. Read from manifest.xml.
#pragma once

#include <string>
#include <vector>

#include "content/Canvas.h"

namespace pugi {
class xml_document;
}

namespace content {

// How a picture looks: the art family that draws it (art/<shape>.svg), its colours, word and poses.
struct Style {
    std::string shape;
    Colour colour = Colour::hex("#808080");
    Colour accent = Colour::hex("#f0f0f0");
    std::string word;  // text on buttons and badges
    std::string pose;  // the family's poses, space-separated ("punch pressed")
};

struct FrameEntry {
    std::string name;  // frame name, with ".png"
    int width = 0, height = 0;
    IntRect box;  // the part of the picture a boxed family is drawn in (top-left origin)
    Style style;
    int index = 1, count = 1;  // place in its animation (from 1) and the animation's length
    std::vector<int> uses;     // stage codes that show the frame: 0 map, 1..5 runners, 6..10 bosses
};

struct AtlasEntry {
    std::string name;         // file stem: name.png + name.plist
    std::vector<int> groups;  // asset groups that load the atlas
    int format = 2;           // frame-list format, 2 or 3
    std::vector<FrameEntry> frames;
};

struct PictureEntry {
    std::string name;  // file name, with ".png"
    int width = 0, height = 0;
    IntRect box;
    Style style;
    std::vector<int> uses;
};

enum class SoundKind { Effect, Loop, Music };

struct SoundEntry {
    std::string name;  // path under the pack, "snd/....mp3"
    SoundKind kind = SoundKind::Effect;
    std::vector<int> uses;  // stage codes that play it
};

// One file of the pack and the routing codes of the screens that open it: a host that brings
// content as the player goes (the browser) fetches with each screen the files it opens, and the
// files of the world map (0) before the game starts.
struct PackFileUse {
    std::string path;  // under the pack
    std::vector<int> screens;
};

struct FontEntry {
    std::string name, source, licence;
};

struct Manifest {
    std::vector<AtlasEntry> atlases;
    std::vector<PictureEntry> pictures;
    std::vector<SoundEntry> sounds;
    FontEntry font;
    std::string labelFont;  // the TrueType file the generator prints words with
    std::string artDir;     // the SVG sources: art/ beside the manifest file (empty from text)

    // Throws std::runtime_error naming the problem (bad attribute, duplicate name, ...).
    static Manifest load(const std::string& path);
    // The same from the text of a manifest.
    static Manifest loadString(const std::string& xml);

    // The asset groups loaded while the stage of a routing code runs: 0 always, plus the stage's
    // own.
    static std::vector<int> groupsLoadedAt(int stage);

    // Every file of the pack (atlas pictures and frame lists, loose pictures, sounds, the font
    // and its licence) with the screens that open it, in manifest order.
    std::vector<PackFileUse> fileUses() const;
    // The same as text, one file a line: its screens, a tab, its path.
    static std::string fileUsesText(const std::vector<PackFileUse>& uses);

  private:
    static Manifest read(const pugi::xml_document& doc, const std::string& source);
};

// "1-5 8" -> {1, 2, 3, 4, 5, 8}; throws std::runtime_error on anything else and on falling or
// overlong ranges.
std::vector<int> parseNumberList(const std::string& text);
// printf-style name of one frame of a numbered pattern such as "bush%02d.png"; throws
// std::runtime_error unless the pattern holds exactly one decimal conversion.
std::string formatName(const std::string& pattern, int number);

}  // namespace content
