// The compositing the software renderer is built on, one full 1363 x 768 frame at a time on one
// core: a plain premultiplied OVER loop of our own against pixman's OVER, its opaque copy, its
// nearest and bilinear scaled OVER and a bilinear scaled copy, and the engine's own renderer
// drawing a full-frame picture (copied, blended, and scaled) in bands.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SoftwareRenderer.h"

namespace {

constexpr int kW = 1363, kH = 768;

// A picture with opaque, transparent and half-covered parts, premultiplied.
std::vector<uint32_t> picture(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = (x / 64 + y / 64) % 3 == 0 ? 0 : (x / 64) % 2 ? 255 : 128;
            const uint32_t c = a * ((x ^ y) & 0xff) / 255;
            p[static_cast<size_t>(y) * w + x] = a << 24 | c << 16 | (a - c / 2) << 8 | c / 3;
        }
    return p;
}

// dest = src + dest * (1 - src alpha), per channel, in integers.
void ownOver(const uint32_t* src, uint32_t* dest, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = s >> 24;
        if (a == 255) {
            dest[i] = s;
            continue;
        }
        if (a == 0) continue;
        const uint32_t d = dest[i], k = 255 - a;
        uint32_t rb = (d & 0x00ff00ffu) * k + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        uint32_t ag = ((d >> 8) & 0x00ff00ffu) * k + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        dest[i] = s + (rb | ag);
    }
}

void BM_OwnOverLoop(benchmark::State& state) {
    const auto src = picture(kW, kH);
    std::vector<uint32_t> dest(src.size(), 0xff204060u);
    for (auto _ : state) {
        ownOver(src.data(), dest.data(), dest.size());
        benchmark::DoNotOptimize(dest.data());
    }
}
BENCHMARK(BM_OwnOverLoop)->Unit(benchmark::kMillisecond);

enum class Pixman { Over, OpaqueCopy, NearestScaledOver, BilinearScaledOver, BilinearCopy };

void BM_Pixman(benchmark::State& state) {
    const auto kind = static_cast<Pixman>(state.range(0));
    const bool scaled = kind == Pixman::NearestScaledOver || kind == Pixman::BilinearScaledOver ||
                        kind == Pixman::BilinearCopy;
    // Scaled cases: a picture of two thirds the size stretched over the frame.
    const int sw = scaled ? kW * 2 / 3 : kW, sh = scaled ? kH * 2 / 3 : kH;
    auto src = picture(sw, sh);
    std::vector<uint32_t> dest(static_cast<size_t>(kW) * kH, 0xff204060u);
    pixman_image_t* s = pixman_image_create_bits(
        kind == Pixman::OpaqueCopy ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dest.data(), kW * 4);
    if (scaled) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(sw) / kW),
                                    pixman_double_to_fixed(static_cast<double>(sh) / kH));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(
            s, kind == Pixman::NearestScaledOver ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
            nullptr, 0);
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    }
    const pixman_op_t op = kind == Pixman::BilinearCopy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    for (auto _ : state) {
        pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dest.data());
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_Pixman)
    ->ArgName("over0_copy1_nearest2_bilinear3_bilinearcopy4")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

// A texture over code-made pixels, as the renderer sees a picture.
class BenchTexture : public engine::Texture {
  public:
    BenchTexture(int w, int h, bool opaque)
        : Texture(w, h), pixels_(picture(w, h)), opaque_(opaque) {
        if (opaque)
            for (uint32_t& p : pixels_)
                p |= 0xff000000u;
    }
    engine::TexturePixels cpuPixels() override { return {pixels_.data(), width_, opaque_}; }

  private:
    std::vector<uint32_t> pixels_;
    bool opaque_;
};

// The engine's renderer drawing one full-frame picture: 0 opaque, 1 blended, 2 scaled by 1.5.
void BM_RendererFullFrame(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int w = kind == 2 ? kW * 2 / 3 : kW, h = kind == 2 ? kH * 2 / 3 : kH;
    engine::RefPtr<BenchTexture> texture(new BenchTexture(w, h, kind == 0));
    texture->release();  // the RefPtr holds the one reference
    engine::SoftwareRenderer renderer({kW, kH}, kW, kH);
    engine::Vertex quad[4];
    const engine::Vec2 corners[4] = {{0, 0}, {kW, 0}, {0, kH}, {kW, kH}};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = corners[i];
        quad[i].u = us[i];
        quad[i].v = vs[i];
    }
    for (auto _ : state) {
        renderer.beginFrame({0, 0, 0, 255});
        renderer.drawQuad(texture.get(), quad);
        renderer.endFrame();
    }
    state.counters["bands"] = renderer.bandCount();
}
BENCHMARK(BM_RendererFullFrame)
    ->ArgName("opaque0_blended1_scaled2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
