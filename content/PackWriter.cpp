// Generates every file of the pack, in parallel where the pieces are independent.
#include "content/PackWriter.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "content/AtlasPacker.h"
#include "content/Mp3Encoder.h"
#include "content/PlistWriter.h"
#include "content/PngFile.h"
#include "content/SoundSynth.h"
#include "content/SvgArt.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Builds a pack directory from a manifest, checking that every shape has art before the old
// directory is cleared. PackWriter::write then runs sounds on a thread of their own beside the
// atlases and loose pictures, and copies the font last. Each of these stages hands its independent
// pieces to parallelFor, whose workers share no lock for results because every piece writes its
// own slot or its own file. Atlases take two passes, one that draws and trims all frames and one
// that packs them, since packing needs the trimmed sizes. Failures travel as exceptions, carried
// across threads and rethrown in the caller.
void writeFile(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// True for a directory whose files all look like pack files (a pack made before the marker).
bool holdsOnlyPackFiles(const fs::path& dir) {
    // The walk goes into subdirectories, because sound names may hold a path such as "snd/". One
    // foreign file is enough to say no, and an empty directory passes.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        if (ext != ".png" && ext != ".plist" && ext != ".mp3" && ext != ".ttf" &&
            ext != ".copyright")
            return false;
    }
    return true;
}

// The frame's place in its animation: 0 for the first frame, rising towards 1.
float phaseOf(const FrameEntry& f) {
    // Four frames get 0, 0.25, 0.5 and 0.75. The value stays below 1, so a looping animation does
    // not show its first pose twice.
    return f.count > 1 ? static_cast<float>(f.index - 1) / static_cast<float>(f.count) : 0.0f;
}

// The cropped pixels with the place of the crop in the full frame, which the frame list needs to
// put the picture back where it was drawn.
struct TrimmedFrame {
    Canvas pixels;
    IntRect trimmed;
};

}  // namespace

// Workers claim indices from one atomic counter, so slow items do not hold up a fixed share of the
// work. A failing call does not stop the rest: every index still runs, and the exception comes out
// after all threads have ended.
void parallelFor(size_t count, int jobs, const std::function<void(size_t)>& fn) {
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                // First means first in time, not the lowest index; later exceptions are dropped.
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread is a worker too; with jobs at 1 or less no
    // thread is started.
    for (int j = 1; j < std::max(1, jobs); ++j)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    // Read without the lock, which is sound only because all workers have been joined.
    if (failure) std::rethrow_exception(failure);
}

// The affinity mask comes first because it respects limits set on the process, where the hardware
// count would not. hardware_concurrency may return 0, hence the floor of 1.
int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The manifest is kept by reference and must outlive the writer.
PackWriter::PackWriter(const Manifest& manifest, std::string outDir, int jobs)
    : manifest_(manifest), art_(manifest.artDir), outDir_(std::move(outDir)), jobs_(jobs) {}

PackReport PackWriter::write() {
    auto known = [&](const std::string& shape) { return art_.has(shape); };
    // These checks come before anything is deleted, so a missing art source leaves the previous
    // pack untouched.
    for (const AtlasEntry& a : manifest_.atlases)
        for (const FrameEntry& f : a.frames)
            if (!known(f.style.shape))
                throw std::runtime_error("no art source for shape '" + f.style.shape + "' of " +
                                         f.name);
    for (const PictureEntry& p : manifest_.pictures)
        if (!known(p.style.shape))
            throw std::runtime_error("no art source for shape '" + p.style.shape + "' of " +
                                     p.name);

    // A fresh directory, so that nothing the manifest no longer names survives; but only a
    // directory that an earlier run made is ever cleared.
    fs::path marker = fs::path(outDir_) / kMarker;
    if (fs::exists(outDir_) && !fs::exists(marker) && !holdsOnlyPackFiles(outDir_))
        throw std::runtime_error(outDir_ +
                                 " holds files that are not a content pack; not clearing it");
    fs::remove_all(outDir_);
    fs::create_directories(outDir_);
    // The marker goes in before any content, so a run that fails halfway leaves a directory the
    // next run may clear.
    writeFile(marker, "", 0);
    PackReport report;
    // The sounds are made beside the pictures, on a third of the workers: the pictures leave
    // cores idle between their phases, and the sounds fill them.
    std::exception_ptr soundFailure;
    std::thread sounds([&] {
        try {
            writeSounds(std::max(1, jobs_ / 3));
        } catch (...) {
            // An exception that left the thread's function would end the program, so it is stored
            // and rethrown after the join.
            soundFailure = std::current_exception();
        }
    });
    try {
        writeAtlases(report);
        writePictures();
    } catch (...) {
        // Destroying a thread that is still joinable also ends the program, so the join must come
        // before the rethrow. If both sides fail, the picture side's exception is the one
        // reported.
        sounds.join();
        throw;
    }
    sounds.join();
    if (soundFailure) std::rethrow_exception(soundFailure);
    writeFont();
    report.pictures = static_cast<int>(manifest_.pictures.size());
    report.sounds = static_cast<int>(manifest_.sounds.size());
    return report;
}

// The first pass flattens the frames of all atlases into one list, so a single large atlas still
// spreads over all workers. The second handles one whole atlas per call.
void PackWriter::writeAtlases(PackReport& report) {
    std::vector<std::pair<size_t, size_t>> all;
    for (size_t a = 0; a < manifest_.atlases.size(); ++a)
        for (size_t f = 0; f < manifest_.atlases[a].frames.size(); ++f)
            all.push_back({a, f});
    // Sized up front so that each worker assigns only its own element and the vector never moves.
    std::vector<TrimmedFrame> done(all.size());
    parallelFor(all.size(), jobs_, [&](size_t i) {
        const FrameEntry& entry = manifest_.atlases[all[i].first].frames[all[i].second];
        Canvas full =
            art_.render(entry.style, entry.width, entry.height, phaseOf(entry), entry.box);
        IntRect t = full.opaqueBounds();
        // A fully transparent frame has empty bounds. It becomes one pixel at the centre, so the
        // packer and the frame list still get a real rectangle.
        if (t.w == 0) t = {entry.width / 2, entry.height / 2, 1, 1};
        done[i] = {full.crop(t), t};
    });

    // Running totals that lead from an atlas back to its part of the flat list: atlases of 3, 5
    // and 2 frames give 0, 3, 8, 10, so the second owns done[3] to done[7].
    std::vector<size_t> firstOfAtlas(manifest_.atlases.size() + 1, 0);
    for (size_t a = 0; a < manifest_.atlases.size(); ++a)
        firstOfAtlas[a + 1] = firstOfAtlas[a] + manifest_.atlases[a].frames.size();

    report.atlases.resize(manifest_.atlases.size());
    parallelFor(manifest_.atlases.size(), jobs_, [&](size_t a) {
        const AtlasEntry& atlas = manifest_.atlases[a];
        std::vector<IntRect> sizes;
        for (size_t i = firstOfAtlas[a]; i < firstOfAtlas[a + 1]; ++i)
            sizes.push_back({0, 0, done[i].trimmed.w, done[i].trimmed.h});
        int width = 0, height = 0;
        auto placed = AtlasPacker::pack(sizes, kPadding, kMaxAtlasSide, width, height);
        if (!placed) {
            // These totals serve only the message, to show whether the area or a single long side
            // is the trouble.
            long area = 0;
            int widest = 0, tallest = 0;
            for (const IntRect& r : sizes) {
                area += static_cast<long>(r.w) * r.h;
                widest = std::max(widest, r.w);
                tallest = std::max(tallest, r.h);
            }
            throw std::runtime_error("atlas " + atlas.name + ": its frames do not fit in " +
                                     std::to_string(kMaxAtlasSide) + "x" +
                                     std::to_string(kMaxAtlasSide) + " (" + std::to_string(area) +
                                     " pixels, widest " + std::to_string(widest) + ", tallest " +
                                     std::to_string(tallest) + ")");
        }
        Canvas texture(width, height);
        std::vector<PackedFrame> frames;
        AtlasReport& r = report.atlases[a];
        r = {atlas.name, width, height, static_cast<int>(sizes.size()), 0};
        for (size_t k = 0; k < sizes.size(); ++k) {
            const TrimmedFrame& t = done[firstOfAtlas[a] + k];
            const FrameEntry& entry = atlas.frames[k];
            const Placement& p = (*placed)[k];
            texture.place(t.pixels, p.x, p.y, p.rotated);
            // The size is given as it was before rotation even for a rotated frame; the flag alone
            // tells that it lies turned in the texture.
            frames.push_back({entry.name,
                              {p.x, p.y, t.trimmed.w, t.trimmed.h},
                              p.rotated,
                              t.trimmed,
                              entry.width,
                              entry.height});
            r.rotated += p.rotated ? 1 : 0;
        }
        PngFile::saveQuantised(texture, outDir_ + "/" + atlas.name + ".png");
        std::string plist =
            PlistWriter::write(frames, atlas.format, atlas.name + ".png", width, height);
        writeFile(outDir_ + "/" + atlas.name + ".plist", plist.data(), plist.size());
    });
    report.frames = static_cast<int>(all.size());
}

void PackWriter::writePictures() {
    parallelFor(manifest_.pictures.size(), jobs_, [&](size_t i) {
        const PictureEntry& p = manifest_.pictures[i];
        PngFile::saveQuantised(art_.render(p.style, p.width, p.height, 0, p.box),
                               outDir_ + "/" + p.name);
    });
}

// Takes the first match, looking through atlas frames before loose pictures, and checks art for
// that one entry only, so a preview works while other shapes still lack a source.
void PackWriter::writeOnePicture(const Manifest& manifest, const std::string& name,
                                 const std::string& outPng) {
    SvgArt art(manifest.artDir);
    auto drawn = [&](const std::string& shape, const std::string& what) {
        if (!art.has(shape))
            throw std::runtime_error("no art source for shape '" + shape + "' of " + what);
    };
    for (const AtlasEntry& a : manifest.atlases)
        for (const FrameEntry& f : a.frames)
            if (f.name == name) {
                drawn(f.style.shape, f.name);
                PngFile::save(art.render(f.style, f.width, f.height, phaseOf(f), f.box), outPng);
                return;
            }
    for (const PictureEntry& p : manifest.pictures)
        if (p.name == name) {
            drawn(p.style.shape, p.name);
            PngFile::save(art.render(p.style, p.width, p.height, 0, p.box), outPng);
            return;
        }
    throw std::runtime_error("the manifest has no frame or picture " + name);
}

void PackWriter::writeSounds(int jobs) {
    parallelFor(manifest_.sounds.size(), jobs, [&](size_t i) {
        const SoundEntry& s = manifest_.sounds[i];
        std::vector<uint8_t> mp3 =
            Mp3Encoder::encode(SoundSynth::synthesize(s), SoundSynth::kSampleRate);
        writeFile(outDir_ + "/" + s.name, mp3.data(), mp3.size());
    });
}

void PackWriter::writeFont() {
    const FontEntry& f = manifest_.font;
    fs::copy_file(f.source, outDir_ + "/" + f.name, fs::copy_options::overwrite_existing);
    if (!f.licence.empty())
        fs::copy_file(f.licence, outDir_ + "/" + f.name + ".copyright",
                      fs::copy_options::overwrite_existing);
}

}  // namespace content
