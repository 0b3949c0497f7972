// Readers for the generated pack in tests: frame lists, PNG headers and MP3 frame headers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content_test {

std::string packDirectory();
std::string packPath(const std::string& name);
std::string manifestPath();
std::vector<uint8_t> readBytes(const std::string& path);

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// One frame of a frame list, whatever its format, as the frame list states it.
struct ListedFrame {
    Rect textureRect;  // position in the texture and unrotated trimmed size
    bool rotated = false;
    float offsetX = 0, offsetY = 0;
    float sourceW = 0, sourceH = 0;
    bool hasSourceColorRect = false;
    Rect sourceColorRect;            // format 2 only
    float spriteW = 0, spriteH = 0;  // format 3 only
};

struct FrameList {
    int format = 0;
    std::string textureFileName, realTextureFileName;
    float width = 0, height = 0;
    std::vector<std::string> names;  // in file order, duplicates kept
    std::map<std::string, ListedFrame> frames;
};

// Throws std::runtime_error when the file is not a frame list of format 2 or 3.
FrameList readFrameList(const std::string& path);

// "{{1,2},{3,4}}" and "{5,6}"; throws on anything else.
Rect parseRect(const std::string& text);
void parsePair(const std::string& text, float& a, float& b);

// Width and height from a PNG file's header; false if it is not a PNG.
bool pngSize(const std::string& path, int& width, int& height);

struct Mp3Scan {
    int frames = 0;
    int sampleRate = 0;  // of every frame; 0 if they differ
    bool wholeFileIsFrames = false;
};
// Walks the MPEG audio frames of a file (skipping a leading ID3v2 tag).
Mp3Scan scanMp3(const std::vector<uint8_t>& bytes);

// SDL's mixer, opened for a test suite to decode the pack's sounds as the game does, at
// 44.1 kHz in mono 16-bit samples. Throws std::runtime_error if it cannot be opened.
void openSoundDecoder();
void closeSoundDecoder();

}  // namespace content_test
