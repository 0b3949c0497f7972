// libpng's simplified interface, straight RGBA.
#include "content/PngFile.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace content {

void PngFile::save(const Canvas& canvas, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, canvas.pixels().data(), 0, nullptr))
        throw std::runtime_error("png: cannot write " + path + ": " + image.message);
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
