// Painting speed: one tick of queued stamps on a 768 x 1024 picture for every operation, against
// the plain per-pixel loop measured in the same run, and the texture refresh after a tick.
//
// Counters: speedup_vs_reference (per-pixel loop time / our time), gbps (bytes of the touched
// rectangles read and written per second), and for the memcpy cases the machine's ceiling on the
// same number of bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ReferencePainter.h"
#include "painting/PaintKernels.h"

#include "render/Image.h"
#include "render/Texture.h"

namespace {

constexpr int32_t kWidth = 768;
constexpr int32_t kHeight = 1024;

struct Pictures {
    std::vector<uint8_t> init, draw;
    Pictures() : init(size_t(kWidth) * kHeight * 4), draw(init.size()) {
        std::mt19937 rng(7);
        for (auto& b : init) b = uint8_t(rng());
        for (auto& b : draw) b = uint8_t(rng());
    }
    painting::Surface surface() { return {init.data(), init.size(), draw.data(), draw.size(), kWidth, kHeight}; }
};

// A stroke as the engine queues it in one tick: a round stamp per point and the joining bands.
std::vector<DrawRect> strokeQueue(int points, int32_t radius, float stepX, DRAWTYPE type) {
    std::vector<DrawRect> q;
    float lx = 120.0f, ly = 500.0f;
    q.push_back(painting::roundStamp(lx, ly, radius));
    for (int i = 1; i < points; ++i) {
        float px = 120.0f + stepX * float(i);
        float py = 500.0f + 180.0f * std::sin(float(i) * 0.07f);
        q.push_back(painting::roundStamp(px, py, radius));
        painting::queueBand(q, lx, ly, px, py, radius, type, kWidth, kHeight);
        lx = px;
        ly = py;
    }
    return q;
}

size_t touchedBytes(const painting::Surface& s, const std::vector<DrawRect>& q, DRAWTYPE type) {
    size_t pixels = 0;
    for (const DrawRect& r : q) pixels += painting::clippedPixels(s, r);
    // Copy reads the draw picture and writes the init picture; the blends also read the init picture.
    return pixels * 4 * (type == DRAW_COPY ? 2 : 3);
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best time of one reference tick, over enough repetitions to be stable.
double referenceSeconds(Pictures& p, DRAWTYPE type, const std::vector<DrawRect>& q, int32_t radius) {
    double best = 1e30, total = 0;
    for (int rep = 0; rep < 30 && (rep < 3 || total < 0.3); ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(reference_painting::drawData(p.surface(), type, q, radius));
        benchmark::ClobberMemory();
        double t = secondsSince(t0);
        best = std::min(best, t);
        total += t;
    }
    return best;
}

void runTick(benchmark::State& state, DRAWTYPE type, int points, int32_t radius, float stepX) {
    Pictures p;
    const auto q = strokeQueue(points, radius, stepX, type);
    painting::Painter painter;
    painter.apply(p.surface(), type, q.data(), q.size(), radius);  // warm the scratch
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(painter.apply(p.surface(), type, q.data(), q.size(), radius));
        benchmark::ClobberMemory();
    }
    const double ours = secondsSince(t0) / double(state.iterations());
    const double ref = referenceSeconds(p, type, q, radius);
    const size_t bytes = touchedBytes(p.surface(), q, type);
    state.counters["speedup_vs_reference"] = ref / ours;
    state.counters["reference_ms"] = ref * 1e3;
    state.counters["stamps"] = double(q.size());
    state.counters["gbps"] = benchmark::Counter(double(bytes) * double(state.iterations()) / 1e9,
                                                benchmark::Counter::kIsRate);
}

// memcpy of as many bytes as the tick reads and writes (half read, half written).
void runMemcpy(benchmark::State& state, DRAWTYPE type, int points, int32_t radius, float stepX) {
    Pictures p;
    const size_t bytes = touchedBytes(p.surface(), strokeQueue(points, radius, stepX, type), type);
    std::vector<uint8_t> src(bytes / 2 + 64, 1), dst(bytes / 2 + 64);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes / 2);
        benchmark::ClobberMemory();
    }
    state.counters["gbps"] = benchmark::Counter(double(bytes) * double(state.iterations()) / 1e9,
                                                benchmark::Counter::kIsRate);
}

#define MIVO_TICK_CASES(TYPE, NAME)                                                                          \
    void BM_Stamps60_##NAME(benchmark::State& s) { runTick(s, TYPE, 60, 50, 6.0f); }                          \
    void BM_Stroke200_##NAME(benchmark::State& s) { runTick(s, TYPE, 200, 25, 3.0f); }                        \
    void BM_Memcpy_Stamps60_##NAME(benchmark::State& s) { runMemcpy(s, TYPE, 60, 50, 6.0f); }                 \
    void BM_Memcpy_Stroke200_##NAME(benchmark::State& s) { runMemcpy(s, TYPE, 200, 25, 3.0f); }               \
    BENCHMARK(BM_Stamps60_##NAME)->Unit(benchmark::kMicrosecond);                                              \
    BENCHMARK(BM_Memcpy_Stamps60_##NAME)->Unit(benchmark::kMicrosecond);                                       \
    BENCHMARK(BM_Stroke200_##NAME)->Unit(benchmark::kMicrosecond);                                             \
    BENCHMARK(BM_Memcpy_Stroke200_##NAME)->Unit(benchmark::kMicrosecond);

MIVO_TICK_CASES(DRAW_COPY, Copy)
MIVO_TICK_CASES(DRAW_COVER, Cover)
MIVO_TICK_CASES(DRAW_CLEAR, Clear)

// The texture shown after a tick: refreshed in place against a new one made from the picture.
void BM_TextureUpdate(benchmark::State& state) {
    auto image = petal::Image::create(kWidth, kHeight);
    auto texture = petal::Texture::create(*image);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(texture->update(*image));
        benchmark::ClobberMemory();
    }
    const double ours = secondsSince(t0) / double(state.iterations());
    double ref = 1e30;
    for (int rep = 0; rep < 20; ++rep) {
        auto r0 = std::chrono::steady_clock::now();
        auto fresh = petal::Texture::create(*image);
        benchmark::DoNotOptimize(fresh.get());
        fresh.reset();
        ref = std::min(ref, secondsSince(r0));
    }
    const double bytes = double(image->getDataLen()) * 2;  // read the picture, write the texture
    state.counters["speedup_vs_reference"] = ref / ours;
    state.counters["reference_ms"] = ref * 1e3;
    state.counters["gbps"] = benchmark::Counter(bytes * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextureUpdate)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_TextureUpdate(benchmark::State& state) {
    std::vector<uint8_t> src(size_t(kWidth) * kHeight * 4, 1), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    state.counters["gbps"] = benchmark::Counter(double(src.size()) * 2 * double(state.iterations()) / 1e9,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Memcpy_TextureUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
