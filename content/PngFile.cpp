// PNG files of straight RGBA through libpng: written with its full interface (for the row
// filters and compression level), read with its simplified one.
#include "content/PngFile.h"

#include <libimagequant.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace content {

namespace {

// Written without row filters: the pictures are large areas of flat colour, which compress as
// well unfiltered, and a picture without filters decodes about three times faster (no per-row
// unfilter pass, a cheaper inflate). The game decodes every picture at start-up and at each
// stage, so reading speed is what counts here. Full-colour pictures go at zlib's fastest level; a
// picture of palette indices (with its palette's colours and alphas) is a quarter of the data, so
// zlib may work a little harder on it. libpng reports errors by a long jump back here, so this
// function holds no object with a destructor.
bool writePng(FILE* file, const uint8_t* rows, png_uint_32 width, png_uint_32 height,
              const liq_palette* palette, const char** error) {
    static const char* kNoMemory = "out of memory";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = kNoMemory;
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed to write";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color colours[256];
        png_byte alphas[256];
        const int count = static_cast<int>(palette->count);
        int lastTranslucent = -1;
        for (int i = 0; i < count; ++i) {
            colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
            alphas[i] = palette->entries[i].a;
            if (alphas[i] != 255) lastTranslucent = i;
        }
        png_set_PLTE(png, info, colours, count);
        if (lastTranslucent >= 0) png_set_tRNS(png, info, alphas, lastTranslucent + 1, nullptr);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, palette ? 4 : 1);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * (palette ? 1 : 4);
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, rows + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes through `write` into a new file at path, removing what it left on failure.
template <typename Write>
void writeFile(const std::string& path, Write&& write) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("png: cannot write " + path + ": cannot open the file");
    const char* error = nullptr;
    const bool written = write(file, &error);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::filesystem::remove(path);
        throw std::runtime_error("png: cannot write " + path + ": " +
                                 (written ? "cannot close the file" : error));
    }
}

// The palette of a picture of at most 256 colours (clear pixels all count as one), and each
// pixel's index in it; false for a picture of more colours.
bool exactPalette(const Canvas& canvas, liq_palette& palette, std::vector<uint8_t>& indices) {
    std::unordered_map<uint32_t, uint8_t> index;
    const std::vector<uint8_t>& px = canvas.pixels();
    indices.resize(px.size() / 4);
    palette.count = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t* p = px.data() + i * 4;
        const uint32_t key =
            p[3] == 0 ? 0u
                      : (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
        auto found = index.find(key);
        if (found == index.end()) {
            if (palette.count == 256) return false;
            found = index.emplace(key, static_cast<uint8_t>(palette.count)).first;
            palette.entries[palette.count++] = {
                static_cast<unsigned char>(key >> 24), static_cast<unsigned char>(key >> 16),
                static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key)};
        }
        indices[i] = found->second;
    }
    return true;
}

// The nearest colour may be clear for a faint pixel, or faint for a clear one; but the atlases'
// frames are trimmed to their visible pixels, so every pixel keeps whether it shows: a faint
// one takes the faintest visible entry, a clear one the clear entry (added if the palette has
// none and room for it, else the faintest stands in).
void keepCoverage(const Canvas& canvas, liq_palette& palette, std::vector<uint8_t>& indices) {
    int clear = -1, faintest = -1;
    for (int i = 0; i < static_cast<int>(palette.count); ++i) {
        const unsigned a = palette.entries[i].a;
        if (a == 0 && clear < 0) clear = i;
        if (a > 0 && (faintest < 0 || a < palette.entries[faintest].a)) faintest = i;
    }
    const std::vector<uint8_t>& px = canvas.pixels();
    for (size_t i = 0; i < indices.size(); ++i) {
        const bool shows = px[i * 4 + 3] > 0;
        const bool drawn = palette.entries[indices[i]].a > 0;
        if (shows == drawn) continue;
        if (shows && faintest >= 0) {
            indices[i] = static_cast<uint8_t>(faintest);
        } else if (!shows) {
            if (clear < 0 && palette.count < 256) {
                clear = static_cast<int>(palette.count++);
                palette.entries[clear] = {0, 0, 0, 0};
            }
            if (clear >= 0) indices[i] = static_cast<uint8_t>(clear);
        }
    }
}

void writeIndexed(const Canvas& canvas, const std::vector<uint8_t>& indices,
                  const liq_palette* palette, const std::string& path) {
    writeFile(path, [&](FILE* file, const char** error) {
        return writePng(file, indices.data(), static_cast<png_uint_32>(canvas.width()),
                        static_cast<png_uint_32>(canvas.height()), palette, error);
    });
}

}  // namespace

void PngFile::saveQuantised(const Canvas& canvas, const std::string& path) {
    // Flat pictures keep their colours exactly, and cost no quantising.
    {
        liq_palette palette;
        std::vector<uint8_t> indices;
        if (exactPalette(canvas, palette, indices)) {
            writeIndexed(canvas, indices, &palette, path);
            return;
        }
    }
    liq_attr* attr = liq_attr_create();
    if (!attr) throw std::runtime_error("png: cannot write " + path + ": out of memory");
    liq_set_speed(attr, 8);
    liq_image* image =
        liq_image_create_rgba(attr, canvas.pixels().data(), canvas.width(), canvas.height(), 0);
    liq_result* result = nullptr;
    if (!image || liq_image_quantize(image, attr, &result) != LIQ_OK) {
        if (image) liq_image_destroy(image);
        liq_attr_destroy(attr);
        save(canvas, path);  // a picture the quantiser cannot take is kept whole
        return;
    }
    liq_set_dithering_level(result, 0.0f);
    std::vector<uint8_t> indices(static_cast<size_t>(canvas.width()) * canvas.height());
    const bool remapped =
        liq_write_remapped_image(result, image, indices.data(), indices.size()) == LIQ_OK;
    liq_palette palette = *liq_get_palette(result);
    try {
        if (!remapped) throw std::runtime_error("png: cannot write " + path + ": not quantised");
        keepCoverage(canvas, palette, indices);
        writeIndexed(canvas, indices, &palette, path);
    } catch (...) {
        liq_result_destroy(result);
        liq_image_destroy(image);
        liq_attr_destroy(attr);
        throw;
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
}

void PngFile::save(const Canvas& canvas, const std::string& path) {
    writeFile(path, [&](FILE* file, const char** error) {
        return writePng(file, canvas.pixels().data(), static_cast<png_uint_32>(canvas.width()),
                        static_cast<png_uint_32>(canvas.height()), nullptr, error);
    });
}

Canvas PngFile::load(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("png: cannot read " + path + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    Canvas canvas(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, canvas.pixels().data(), 0, nullptr))
        throw std::runtime_error("png: cannot decode " + path + ": " + image.message);
    return canvas;
}

}  // namespace content
