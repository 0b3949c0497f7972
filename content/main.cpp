// tovan_content: writes the placeholder content pack from the manifest, or a contact sheet of it.
//   tovan_content --manifest content/manifest.xml --out build/content/pack [--jobs N]
//                 [--screens build/content/pack-screens.txt]   (the screens that open each file)
//   tovan_content --manifest content/manifest.xml --contact-sheet build/content/pack sheet.png
//                 [--cell 512]
//   tovan_content --manifest content/manifest.xml --frame run01.png run01.png   (one picture)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "content/ContactSheet.h"
#include "content/Manifest.h"
#include "content/PackWriter.h"

namespace {

// Turns the command line into one of three jobs on a loaded manifest: a single picture, a contact
// sheet or the whole pack. Arguments are checked before anything is loaded, and a bad set ends
// with status 2. The first two jobs return as soon as their file is written. The pack job goes on
// to add up the writer's report, print a summary and write the optional side files. An exception
// from any job is printed and ends with status 1.
void usage() {
    std::fprintf(stderr,
                 "usage: tovan_content --manifest FILE --out DIR [--jobs N] [--stamp FILE] "
                 "[--screens FILE]\n"
                 "       tovan_content --manifest FILE --contact-sheet PACK_DIR OUT.png "
                 "[--cell PIXELS]\n"
                 "       tovan_content --manifest FILE --frame NAME OUT.png\n");
}

// Counts every regular file below the folder, whether or not the pack's report knows of it. A
// folder that cannot be read throws, which main reports as a failure.
uintmax_t directoryBytes(const std::string& dir) {
    uintmax_t total = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

// Decoded bytes of the pictures a runner stage has in memory: the atlases of group 0 and of the
// stage's group, and the loose pictures the stage shows.
double decodedMegabytes(const content::Manifest& m, const content::PackReport& r, int stage) {
    double bytes = 0;
    // The report's atlases are read by the manifest's index, so both lists must keep the same
    // order.
    for (size_t i = 0; i < m.atlases.size(); ++i) {
        // A flag rather than a sum in the loop, so an atlas in both group 0 and the stage's group
        // counts once.
        bool loaded = false;
        for (int g : m.atlases[i].groups)
            loaded = loaded || g == 0 || g == stage;
        // Four bytes a pixel, whatever the file's size on disk: a 2048 x 2048 atlas adds 16 MB.
        if (loaded) bytes += 4.0 * r.atlases[i].width * r.atlases[i].height;
    }
    for (const content::PictureEntry& p : m.pictures)
        for (int u : p.uses)
            if (u == stage) bytes += 4.0 * p.width * p.height;
    return bytes / (1024 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, outDir, sheetPack, sheetOut, stamp, frameName, frameOut, screens;
    int jobs = content::availableCores(), cell = 512;
    for (int i = 1; i < argc; ++i) {
        // Steps i past the value, so the loop does not take it for an option. At the end of the
        // line it gives "", which leaves a path empty or, through atoi, a number at 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (!std::strcmp(argv[i], "--manifest"))
            manifestPath = next();
        else if (!std::strcmp(argv[i], "--out"))
            outDir = next();
        else if (!std::strcmp(argv[i], "--jobs"))
            jobs = std::atoi(next().c_str());
        else if (!std::strcmp(argv[i], "--screens"))
            screens = next();
        else if (!std::strcmp(argv[i], "--stamp"))
            stamp = next();
        else if (!std::strcmp(argv[i], "--cell"))
            cell = std::atoi(next().c_str());
        else if (!std::strcmp(argv[i], "--frame")) {
            frameName = next();
            frameOut = next();
        } else if (!std::strcmp(argv[i], "--contact-sheet")) {
            sheetPack = next();
            sheetOut = next();
        } else {
            usage();
            return 2;
        }
    }
    // One output is enough. A --jobs or --cell value that is not a number has become 0 and is
    // refused here too.
    if (manifestPath.empty() || (outDir.empty() && sheetOut.empty() && frameOut.empty()) ||
        jobs < 1 || cell < 16) {
        usage();
        return 2;
    }
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "tovan_content: %s\n", SDL_GetError());
        return 1;
    }
    try {
        content::Manifest manifest = content::Manifest::load(manifestPath);
        // The order decides when several outputs are given: --frame wins over --contact-sheet, and
        // that over --out.
        if (!frameOut.empty()) {
            content::PackWriter::writeOnePicture(manifest, frameName, frameOut);
            std::printf("%s: %s\n", frameName.c_str(), frameOut.c_str());
            return 0;
        }
        if (!sheetOut.empty()) {
            content::ContactSheet::write(manifest, sheetPack, sheetOut, cell);
            std::printf("contact sheet: %s\n", sheetOut.c_str());
            return 0;
        }
        auto start = std::chrono::steady_clock::now();
        content::PackReport report = content::PackWriter(manifest, outDir, jobs).write();
        // Taken before the summary walks the output folder, so the time printed is the writer's
        // alone.
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int rotated = 0;
        for (const auto& a : report.atlases)
            rotated += a.rotated;
        double worst = 0;
        int worstStage = 1;
        for (int stage = 1; stage <= 5; ++stage) {
            double mb = decodedMegabytes(manifest, report, stage);
            // Strictly greater, so of equal stages the lowest is named, and stage 1 when nothing
            // is decoded at all.
            if (mb > worst) worst = mb, worstStage = stage;
        }
        std::printf(
            "content pack: %d frames (%d rotated) in %zu atlases, %d pictures, %d sounds, "
            "%.1f MB on disk, %.1f s with %d jobs; runner stage %d decodes %.1f MB of pictures\n",
            report.frames, rotated, report.atlases.size(), report.pictures, report.sounds,
            static_cast<double>(directoryBytes(outDir)) / (1024 * 1024), seconds, jobs, worstStage,
            worst);
        if (!screens.empty())
            std::ofstream(screens) << content::Manifest::fileUsesText(manifest.fileUses());
        // Written last: an exception while the pack is made skips it, so a new stamp means the
        // writer came to its end.
        if (!stamp.empty()) std::ofstream(stamp) << "generated\n";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tovan_content: %s\n", e.what());
        return 1;
    }
    SDL_Quit();
    return 0;
}
