// Test-side readers of the pack's files, written apart from the generator so that they check it.
#include "tests/content/PackFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace content_test {

std::string packPath(const std::string& name) {
    return packDirectory() + "/" + name;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    // Binary mode matters because the PNG and MP3 readers work on exact byte offsets, which
    // newline translation would shift.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Rect parseRect(const std::string& text) {
    Rect r;
    char end = 0;
    // sscanf doesn't tell whether literal text after its last conversion matched, so the closing
    // brace is read through %c and checked by hand. "{{1,2},{3,4}}" gives four numbers and '}',
    // five conversions; without the last brace the count is 4 and the text is refused.
    if (std::sscanf(text.c_str(), "{{%f,%f},{%f,%f}%c", &r.x, &r.y, &r.w, &r.h, &end) != 5 ||
        end != '}')
        throw std::runtime_error("not a rect: " + text);
    return r;
}

void parsePair(const std::string& text, float& a, float& b) {
    char end = 0;
    if (std::sscanf(text.c_str(), "{%f,%f%c", &a, &b, &end) != 3 || end != '}')
        throw std::runtime_error("not a pair: " + text);
}

namespace {

// The value node that follows <key>name</key> in a plist dictionary.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* name) {
    // Steps over the keys of this dictionary only, so a key of the same name in a nested
    // dictionary is not found. The first match wins.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().as_string()) == name) return k.next_sibling();
    // An empty node tests false, so callers can tell a missing key from a present one.
    return {};
}

std::string stringOf(const pugi::xml_node& dict, const char* name) {
    pugi::xml_node v = valueOf(dict, name);
    if (!v || std::string(v.name()) != "string")
        throw std::runtime_error(std::string("missing string ") + name);
    return v.text().as_string();
}

bool boolOf(const pugi::xml_node& dict, const char* name) {
    pugi::xml_node v = valueOf(dict, name);
    // A plist flag is the element <true/> or <false/> itself, so the element's name is the value.
    // An absent flag throws instead of passing for false.
    if (!v || (std::string(v.name()) != "true" && std::string(v.name()) != "false"))
        throw std::runtime_error(std::string("missing flag ") + name);
    return std::string(v.name()) == "true";
}

}  // namespace

FrameList readFrameList(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) throw std::runtime_error("not XML: " + path);
    // pugixml answers lookups on an empty node with another empty node, so a file without plist or
    // dict falls through to the check on frames and metadata.
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = valueOf(root, "frames"), meta = valueOf(root, "metadata");
    if (!frames || !meta) throw std::runtime_error("no frames or metadata: " + path);
    FrameList list;
    // A missing or non-numeric format reads as 0, which neither branch in the loop accepts.
    list.format = valueOf(meta, "format").text().as_int();
    list.textureFileName = stringOf(meta, "textureFileName");
    list.realTextureFileName = stringOf(meta, "realTextureFileName");
    parsePair(stringOf(meta, "size"), list.width, list.height);
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        ListedFrame f;
        // The two formats state the same facts under different keys; sourceColorRect is filled
        // only here and the sprite size only for format 3.
        if (list.format == 2) {
            f.textureRect = parseRect(stringOf(d, "frame"));
            f.rotated = boolOf(d, "rotated");
            parsePair(stringOf(d, "offset"), f.offsetX, f.offsetY);
            parsePair(stringOf(d, "sourceSize"), f.sourceW, f.sourceH);
            f.sourceColorRect = parseRect(stringOf(d, "sourceColorRect"));
            f.hasSourceColorRect = true;
        } else if (list.format == 3) {
            f.textureRect = parseRect(stringOf(d, "textureRect"));
            f.rotated = boolOf(d, "textureRotated");
            parsePair(stringOf(d, "spriteOffset"), f.offsetX, f.offsetY);
            parsePair(stringOf(d, "spriteSourceSize"), f.sourceW, f.sourceH);
            parsePair(stringOf(d, "spriteSize"), f.spriteW, f.spriteH);
        } else {
            throw std::runtime_error("unknown format in " + path);
        }
        list.names.push_back(k.text().as_string());
        // A repeated name overwrites the earlier frame here but stays twice in names, so comparing
        // the two sizes reveals duplicates.
        list.frames[k.text().as_string()] = f;
    }
    return list;
}

bool pngSize(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> b = readBytes(path);
    static const uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height. On false the output arguments are left untouched.
    if (b.size() < 24 || !std::equal(magic, magic + 8, b.begin())) return false;
    // PNG stores integers with the high byte first: 00 00 01 00 is 256.
    auto be32 = [&](size_t at) {
        return static_cast<int>((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

Mp3Scan scanMp3(const std::vector<uint8_t>& b) {
    static const int bitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                     112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    Mp3Scan scan;
    size_t at = 0;
    // The tag's size has seven bits in each of four bytes and leaves out the 10-byte tag header.
    // Bytes 00 00 02 01 mean 2 * 128 + 1 = 257, so the frames start at 267.
    if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
    bool sameRate = true;
    while (at + 4 <= b.size()) {
        // MPEG-1 (version bits 11), Layer III (layer bits 01).
        if (b[at] != 0xff || (b[at + 1] & 0xfe) != 0xfa) break;
        int bitrate = bitrates[b[at + 2] >> 4], rate = rates[(b[at + 2] >> 2) & 3];
        // The zero table entries mark indexes that give no usable length; stopping here also keeps
        // the division below from dividing by zero.
        if (bitrate == 0 || rate == 0) break;
        int padding = (b[at + 2] >> 1) & 1;
        if (scan.frames > 0 && rate != scan.sampleRate) sameRate = false;
        scan.sampleRate = rate;
        // Frame length in bytes, rounded down before padding: 128 kbit/s at 44100 Hz gives 417, or
        // 418 with the padding bit set.
        at += static_cast<size_t>(144 * bitrate * 1000 / rate + padding);
        ++scan.frames;
    }
    // A last frame cut short carries the position past the end, and foreign bytes stop the walk
    // before it, so only an exact landing counts.
    scan.wholeFileIsFrames = scan.frames > 0 && at == b.size();
    if (!sameRate) scan.sampleRate = 0;
    return scan;
}

void openSoundDecoder() {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
    Mix_Init(MIX_INIT_MP3);
    // The sound level tests read decoded chunks as int16_t samples of one channel, so a change of
    // format or channel count here must be matched there.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0) throw std::runtime_error(Mix_GetError());
}

void closeSoundDecoder() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

}  // namespace content_test
