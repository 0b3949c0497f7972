// Picture headers through the engine's size check: any bytes as a PNG file. A size is read only
// from a PNG header within the limits; a file whose header gives more is refused before the
// decoder makes anything of its size; a small PNG that decodes has the size its header gives.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/SdlTexture.h"
#include "fuzz/FuzzSupport.h"

namespace {

using engine::SdlTexture;

// Pictures up to this many pixels are decoded too, which keeps each input to milliseconds.
constexpr uint64_t kDecodedPixels = 1 << 16;

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSilent(true);
    IMG_Init(IMG_INIT_PNG);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = scratch().file("picture.png");
    fuzz::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));

    uint32_t width = 0, height = 0;
    const bool png = SdlTexture::parsePngHeader(data, size, width, height);
    const bool allowed = png && SdlTexture::sizeProblem(width, height).empty();
    int readWidth = 0, readHeight = 0;
    const bool read = SdlTexture::readPngSize(file, readWidth, readHeight);
    fuzz::check(read == (allowed && width > 0 && height > 0),
                "a size is read from a PNG header within the limits, and from nothing else");
    if (read)
        fuzz::check(static_cast<uint32_t>(readWidth) == width &&
                        static_cast<uint32_t>(readHeight) == height &&
                        width <= SdlTexture::kMaxPictureSide &&
                        height <= SdlTexture::kMaxPictureSide,
                    "the size read is the header's");
    if (png && !allowed) {
        SDL_ClearError();
        fuzz::check(SdlTexture::decodeFile(file) == nullptr, "a picture too large is refused");
        fuzz::check(std::string(SDL_GetError()) == SdlTexture::sizeProblem(width, height),
                    "the refusal says the size");
    } else if (png && uint64_t{width} * height <= kDecodedPixels) {
        if (SDL_Surface* picture = SdlTexture::decodeFile(file)) {
            fuzz::check(static_cast<uint32_t>(picture->w) == width &&
                            static_cast<uint32_t>(picture->h) == height,
                        "a decoded PNG has its header's size");
            SDL_FreeSurface(picture);
        }
    }
    return 0;
}
