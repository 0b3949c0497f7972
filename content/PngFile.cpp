// PNG files of straight RGBA through libpng: written with its full interface (for the row
// filters and compression level), read with its simplified one.
#include "content/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace content {

namespace {

// Written without row filters and at zlib's fastest level: the placeholder pictures are large
// areas of flat colour, which compress as well unfiltered, and a picture without filters decodes
// about three times faster (no per-row unfilter pass, a cheaper inflate). The game decodes every
// picture at start-up and at each stage, so reading speed is what counts here. libpng reports
// errors by a long jump back here, so this function holds no object with a destructor.
bool writeRgba(FILE* file, const uint8_t* pixels, png_uint_32 width, png_uint_32 height,
               const char** error) {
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
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, pixels + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void PngFile::save(const Canvas& canvas, const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("png: cannot write " + path + ": cannot open the file");
    const char* error = nullptr;
    const bool written =
        writeRgba(file, canvas.pixels().data(), static_cast<png_uint_32>(canvas.width()),
                  static_cast<png_uint_32>(canvas.height()), &error);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::filesystem::remove(path);
        throw std::runtime_error("png: cannot write " + path + ": " +
                                 (written ? "cannot close the file" : error));
    }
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
