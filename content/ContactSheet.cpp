// The contact sheet: a grid of shrunk atlases.
#include "content/ContactSheet.h"

#include <stdexcept>

#include "content/PackWriter.h"
#include "content/PngFile.h"
#include "content/TextRenderer.h"

namespace content {

// Works in two passes: the atlases are loaded and shrunk in parallel, then drawn one after another
// onto the shared sheet, each in its grid slot with a caption band above it.
void ContactSheet::write(const Manifest& manifest, const std::string& packDir,
                         const std::string& outPng, int cell) {
    TextRenderer text(manifest.labelFont);
    const int columns = 6, title = 28, gap = 8;
    int count = static_cast<int>(manifest.atlases.size());
    // Rounds up, so 7 atlases in 6 columns take (7 + 5) / 6 = 2 rows.
    int rows = (count + columns - 1) / columns;
    int pitchX = cell + gap, pitchY = cell + title + gap;
    Canvas sheet(columns * pitchX + gap, rows * pitchY + gap);
    sheet.shade([](float, float) { return Colour::hex("#303038"); }, 0, 0,
                static_cast<float>(sheet.width()), static_cast<float>(sheet.height()));

    std::vector<Canvas> shrunk(manifest.atlases.size());
    // Each task writes only its own element of the presized vector, so no lock is needed, and the
    // full-size atlas is dropped when its task ends.
    parallelFor(manifest.atlases.size(), availableCores(), [&](size_t i) {
        Canvas atlas = PngFile::load(packDir + "/" + manifest.atlases[i].name + ".png");
        // The smallest whole factor that brings the longer side within the cell: 2048 with a cell
        // of 300 gives 2347 / 300 = 7. An atlas that fits already keeps its size.
        int factor = (std::max(atlas.width(), atlas.height()) + cell - 1) / cell;
        shrunk[i] = factor > 1 ? atlas.shrunk(factor) : atlas;
    });
    for (int i = 0; i < count; ++i) {
        int x = gap + (i % columns) * pitchX, y = gap + (i / columns) * pitchY;
        const Canvas& atlas = shrunk[static_cast<size_t>(i)];
        // A checkerboard shows which parts of the atlas are transparent.
        sheet.shade(
            [&](float px, float py) {
                // Squares of 16 pixels: the point (20, 5) gives 1 + 0, which is odd, so it is
                // light.
                bool dark = (static_cast<int>(px) / 16 + static_cast<int>(py) / 16) % 2 == 0;
                return Colour::hex(dark ? "#8c8c94" : "#b4b4bc");
            },
            static_cast<float>(x), static_cast<float>(y + title),
            static_cast<float>(x + atlas.width()), static_cast<float>(y + title + atlas.height()));
        // Drawn after the board, which then shows through. The stride is in bytes, four per pixel.
        sheet.blit(atlas.pixels().data(), atlas.width(), atlas.height(), atlas.width() * 4, x,
                   y + title);
        const AtlasEntry& entry = manifest.atlases[static_cast<size_t>(i)];
        std::string groups;
        for (int g : entry.groups)
            groups += (groups.empty() ? "" : "+") + std::to_string(g);
        std::string caption = entry.name + "  (group " + groups + ", format " +
                              std::to_string(entry.format) + ", " +
                              std::to_string(entry.frames.size()) + " frames)";
        Canvas label = text.render(caption, 16);
        sheet.blit(label.pixels().data(), label.width(), label.height(), label.width() * 4, x,
                   y + 4);
    }
    PngFile::save(sheet, outPng);
}

}  // namespace content
