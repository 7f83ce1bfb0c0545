// Frame cost at 1080 x 1920, headless: three full-screen layers and 300 sprites with mixed
// scale, rotation and opacity, on SDL's OpenGL renderer (Mesa llvmpipe without a GPU) and on its
// software renderer; and the upload of a full-screen picture into a texture.
//   ./render_bench --benchmark_filter=Frame
// BM_WindowPass/<kind>: what one pass over the whole window costs on the OpenGL renderer, every
// draw drawn as it comes (no retained frame): "clear" a frame with nothing but the window's clear;
// "copy" a window-sized opaque picture drawn 1:1 (each pixel one texel); "stretched" an opaque
// 768 x 1280 picture stretched over the window (a stage background); "blended" the same at partial
// opacity over the clear; "two_blended" two such layers. ns_per_pixel is the frame's wall time
// per window pixel. BM_WindowMemcpy copies a window's bytes in memory, for scale. Run with
// LP_NUM_THREADS=2 and without.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "render/Image.h"
#include "render/Sprite.h"
#include "render/sdl/SdlRenderer.h"

namespace petal {
namespace {

constexpr int kW = 1080, kH = 1920;

RefPtr<Image> picture(int w, int h, uint8_t alpha, unsigned seed) {
    auto img = Image::create(w, h);
    uint8_t* p = img->getData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = uint8_t(x * seed);
            p[1] = uint8_t(y + seed);
            p[2] = uint8_t((x ^ y) * 3);
            p[3] = alpha;
        }
    return img;
}

std::unique_ptr<SdlRenderer> headless(bool software) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlRendererOptions o;
    o.forceSoftware = software;
    return createHeadlessRenderer(kW, kH, o);
}

// Waits for the GPU: reading one pixel back completes every queued draw.
void finish(SdlRenderer& r) {
    uint8_t px[4];
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r.getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
}

RefPtr<Node> buildScene() {
    auto root = Node::create();
    const uint8_t layerAlpha[3] = {255, 200, 128};
    for (int i = 0; i < 3; ++i) {
        auto layer = Sprite::createWithTexture(Texture::create(*picture(kW, kH, layerAlpha[i], unsigned(i + 1))));
        layer->setAnchorPoint(Vec2(0, 0));
        root->addChild(layer.get());
    }
    auto small = Texture::create(*picture(128, 128, 220, 7));
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xffff;
    };
    for (int i = 0; i < 300; ++i) {
        auto s = Sprite::createWithTexture(small);
        s->setPosition(float(next() % kW), float(next() % kH));
        s->setScale(0.5f + float(next() % 150) / 100.0f);
        s->setRotation(float(next() % 360));
        s->setOpacity(uint8_t(80 + next() % 176));
        root->addChild(s.get());
    }
    return root;
}

void frames(benchmark::State& state, bool software) {
    setLogLevel(LogLevel::Warn);
    auto r = headless(software);
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    state.SetLabel(r->getName());
    auto root = buildScene();
    for (auto _ : state) {
        r->beginFrame();
        root->visit(*r, AffineTransform::identity(), 0);
        finish(*r);
        r->endFrame();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame300SpritesOpenGl(benchmark::State& state) { frames(state, false); }
void BM_Frame300SpritesSoftware(benchmark::State& state) { frames(state, true); }

void BM_UploadFullScreenPicture(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    auto r = headless(false);
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    state.SetLabel(r->getName());
    auto a = picture(kW, kH, 255, 3), b = picture(kW, kH, 255, 5);
    auto tex = Texture::create(*a);
    r->prepare(tex.get());
    bool flip = false;
    for (auto _ : state) {
        tex->update(flip ? *a : *b);
        flip = !flip;
        r->prepare(tex.get());
        finish(*r);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

enum class Pass { Clear, Copy, Stretched, Blended, TwoBlended };

void BM_WindowPass(benchmark::State& state, Pass pass) {
    setLogLevel(LogLevel::Warn);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlRendererOptions o;
    o.recordDraws = false;  // every draw drawn as it comes, every frame
    auto r = createHeadlessRenderer(kW, kH, o);
    if (!r) {
        state.SkipWithError("no renderer");
        return;
    }
    state.SetLabel(r->getName());
    const bool full = pass == Pass::Copy;
    auto tex = Texture::create(*picture(full ? kW : 768, full ? kH : 1280, pass == Pass::Blended || pass == Pass::TwoBlended ? 200 : 255, 9));
    Quad q;
    q.v[0] = TexVertex{Vec2{0, 0}, Vec2{0, 1}};
    q.v[1] = TexVertex{Vec2{float(kW), 0}, Vec2{1, 1}};
    q.v[2] = TexVertex{Vec2{float(kW), float(kH)}, Vec2{1, 0}};
    q.v[3] = TexVertex{Vec2{0, float(kH)}, Vec2{0, 0}};
    const int layers = pass == Pass::Clear ? 0 : pass == Pass::TwoBlended ? 2 : 1;
    double ns = 0;
    const uint64_t filled0 = r->getFilledPixels();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        r->beginFrame();
        for (int i = 0; i < layers; ++i) r->drawQuads(tex.get(), &q, 1, BlendMode::Normal);
        finish(*r);
        r->endFrame();
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns_per_pixel"] = ns / (double(kW) * kH * double(std::max<benchmark::IterationCount>(1, state.iterations())));
    // Pixels filled a pass over the window's pixels (copy: the floor of any frame, one window).
    state.counters["windows"] = double(r->getFilledPixels() - filled0) /
                                (double(kW) * kH * double(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void BM_WindowMemcpy(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

BENCHMARK_CAPTURE(BM_WindowPass, clear, Pass::Clear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowPass, copy, Pass::Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowPass, stretched, Pass::Stretched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowPass, blended, Pass::Blended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowPass, two_blended, Pass::TwoBlended)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame300SpritesOpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame300SpritesSoftware)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UploadFullScreenPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace petal

BENCHMARK_MAIN();
