// Writes the whole content pack for a manifest: atlases with their frame lists, loose pictures,
// sounds and the font. Every picture is drawn from its family's SVG source under art/.
#pragma once

#include <string>
#include <vector>

#include "content/Manifest.h"
#include "content/SvgArt.h"

namespace content {

struct AtlasReport {
    std::string name;
    int width = 0, height = 0, frames = 0, rotated = 0;
};

struct PackReport {
    std::vector<AtlasReport> atlases;
    int frames = 0, pictures = 0, sounds = 0;
};

class PackWriter {
  public:
    static constexpr int kMaxAtlasSide = 2048;
    static constexpr int kPadding = 2;
    // An empty file that marks a directory as a generated pack, which a later run may clear.
    static constexpr const char* kMarker = ".tovan-content-pack";

    PackWriter(const Manifest& manifest, std::string outDir, int jobs);

    // Throws std::runtime_error on any failure (an atlas that does not fit, a file not written).
    PackReport write();

    // One frame or loose picture of the manifest, untrimmed, as the pack draws it: for previews.
    // Throws std::runtime_error when the manifest has no such name.
    static void writeOnePicture(const Manifest& manifest, const std::string& name,
                                const std::string& outPng);

  private:
    void writeAtlases(PackReport& report);
    void writePictures();
    void writeSounds(int jobs);
    void writeFont();

    const Manifest& manifest_;
    SvgArt art_;
    std::string outDir_;
    int jobs_;
};

// Runs fn(0) .. fn(count - 1) on up to `jobs` threads; rethrows the first exception.
void parallelFor(size_t count, int jobs, const std::function<void(size_t)>& fn);
// The number of processors this process may run on.
int availableCores();

}  // namespace content
