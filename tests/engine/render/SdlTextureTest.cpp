// Pictures as the engine keeps them: decoded files in ARGB whatever byte order the decoder gives,
// and colours premultiplied by alpha with exact rounding, in one pass or two.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <string>

#include "engine/render/SdlTexture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::SdlTexture;

uint32_t pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                             y * s->pitch)[x];
}

// The colour of (x, y) in the pictures the decoding test writes.
SDL_Color paintAt(int x, int y, bool alpha) {
    return {static_cast<Uint8>(x * 40), static_cast<Uint8>(y * 30), static_cast<Uint8>(255 - x),
            static_cast<Uint8>(alpha ? 255 - (x + y) * 20 : 255)};
}

struct DecodeCase {
    const char* name;
    bool alpha;  // a file with an alpha channel, else one of three colour channels
};

class SdlTextureDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SdlTextureDecodeTest, GivesStraightArgbPixels) {
    const DecodeCase& c = GetParam();
    testing_support::TempDir dir;
    constexpr int kW = 6, kH = 5;
    SDL_Surface* written = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(written, nullptr);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const SDL_Color p = paintAt(x, y, c.alpha);
            SDL_Rect r{x, y, 1, 1};
            SDL_FillRect(written, &r, SDL_MapRGBA(written->format, p.r, p.g, p.b, p.a));
        }
    SDL_Surface* saved =
        c.alpha ? written : SDL_ConvertSurfaceFormat(written, SDL_PIXELFORMAT_RGB24, 0);
    const std::string file = dir.file("picture.png");
    ASSERT_EQ(IMG_SavePNG(saved, file.c_str()), 0) << IMG_GetError();
    if (saved != written) SDL_FreeSurface(saved);
    SDL_FreeSurface(written);

    SDL_Surface* decoded = SdlTexture::decodeFile(file);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    ASSERT_EQ(decoded->w, kW);
    ASSERT_EQ(decoded->h, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const SDL_Color p = paintAt(x, y, c.alpha);
            const uint32_t expected = static_cast<uint32_t>(p.a) << 24 |
                                      static_cast<uint32_t>(p.r) << 16 |
                                      static_cast<uint32_t>(p.g) << 8 | p.b;
            EXPECT_EQ(pixelAt(decoded, x, y), expected) << x << "," << y;
        }
    // Decoded and premultiplied in one pass: the same pixels as the two steps.
    bool opaque = c.alpha;
    SDL_Surface* premultiplied = SdlTexture::decodePremultiplied(file, opaque);
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_EQ(premultiplied->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(opaque, !c.alpha);
    EXPECT_EQ(SdlTexture::premultiply(decoded), !c.alpha);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(pixelAt(premultiplied, x, y), pixelAt(decoded, x, y)) << x << "," << y;
    SDL_FreeSurface(decoded);
    // The texture takes the pixels over and frees them with itself.
    engine::RefPtr<SdlTexture> texture = SdlTexture::createPremultiplied(premultiplied, opaque);
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->isOpaque(), !c.alpha);
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, SdlTextureDecodeTest,
                         ::testing::Values(DecodeCase{"WithAlpha", true},
                                           DecodeCase{"OpaqueRgb", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SdlTexturePremultiply, EveryColourAndAlphaRoundsToNearest) {
    // One row per alpha, one column per colour byte; the colour is in all three channels, each
    // against a different neighbour so a channel mixed with another shows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; ++v) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                    a * static_cast<uint32_t>(s->pitch));
            row[v] = a << 24 | v << 16 | (255 - v) << 8 | v;
        }
    EXPECT_FALSE(SdlTexture::premultiply(s));
    int wrong = 0;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t scaled = (v * a + 127) / 255, other = ((255 - v) * a + 127) / 255;
            const uint32_t expected = a << 24 | scaled << 16 | other << 8 | scaled;
            if (pixelAt(s, static_cast<int>(v), static_cast<int>(a)) != expected && wrong++ < 5)
                ADD_FAILURE() << "alpha " << a << " colour " << v << ": " << std::hex
                              << pixelAt(s, static_cast<int>(v), static_cast<int>(a))
                              << " expected " << expected;
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(s);
}

TEST(SdlTexturePremultiply, OpaqueOnlyWhenEveryPixelIs) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0xff123456u);
    EXPECT_TRUE(SdlTexture::premultiply(s));
    EXPECT_EQ(pixelAt(s, 2, 1), 0xff123456u);
    SDL_Rect last{2, 1, 1, 1};
    SDL_FillRect(s, &last, 0xfe123456u);
    EXPECT_FALSE(SdlTexture::premultiply(s));
    SDL_FreeSurface(s);
}

}  // namespace
