// Painting speed: one tick of queued stamps on a 768 x 1024 picture for every operation, against
// the plain per-pixel loop and against memcpy, and the texture refresh after a tick.
//
// Cases: BM_Stamps60_* (a stroke of 60 points of radius 50 with its joining bands),
// BM_Stroke200_* (200 points of radius 25), BM_Round60_* (60 round stamps of radius 50 at
// (100 + 9.5 i, 200 + 11 i), no bands).
// Counters: speedup_vs_reference (per-pixel loop time / our time), gbps (bytes of the painted pixels
// read and written per second), memcpy_share (our bandwidth over memcpy's for as many bytes, half
// read and half written: memcpy time / our time), pixel_memcpy_share (memcpy of the painted pixels,
// 4 bytes each read and 4 written, over our time: the bar for an operation whose every pixel of
// every stamp is one read and one write).
//
// The counters compare like with like: our tick and memcpy are timed in turns, round after round
// in the same case (80 rounds of 2 ms each), and each is given the mean time of one call in its best
// round, the round least disturbed by other work on the machine; the per-pixel loop's time is its
// best of five calls. The Time column is the benchmark library's own mean over its loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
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

// Pixels a stamp paints: its rectangle clipped to the picture, and for a round stamp only the points
// strictly inside its circle.
size_t paintedPixels(const DrawRect& r, int32_t radius) {
    const int64_t x0 = std::max<int64_t>(r.minX, 0), x1 = std::min<int64_t>(r.maxX, kWidth - 1);
    const int64_t y0 = std::max<int64_t>(r.minY, 1), y1 = std::min<int64_t>(r.maxY, kHeight);
    if (x0 > x1 || y0 > y1) return 0;
    if (!r.isCircle) return size_t((x1 - x0 + 1) * (y1 - y0 + 1));
    size_t n = 0;
    const int64_t r2 = int64_t(radius) * radius;
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) n += (x - r.x) * (x - r.x) + (y - r.y) * (y - r.y) < r2;
    return n;
}

// Pixels of every stamp of a tick (a pixel under two stamps counts twice).
size_t queuePixels(const std::vector<DrawRect>& q, int32_t radius) {
    size_t pixels = 0;
    for (const DrawRect& r : q) pixels += paintedPixels(r, radius);
    return pixels;
}

// Bytes a tick reads and writes: copy reads the draw picture and writes the init picture; the
// blends also read the init picture.
size_t touchedBytes(const std::vector<DrawRect>& q, DRAWTYPE type, int32_t radius) {
    return queuePixels(q, radius) * 4 * (type == DRAW_COPY ? 2 : 3);
}

// 60 round stamps of radius 50 along a diagonal, no joining bands.
std::vector<DrawRect> roundQueue() {
    std::vector<DrawRect> q;
    for (int i = 0; i < 60; ++i) q.push_back(painting::roundStamp(100.0f + 9.5f * float(i), 200.0f + 11.0f * float(i), 50));
    return q;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Mean seconds of one call of each fn in its best round: `rounds` rounds, each timing every fn in
// turn over at least `minReps` calls and `slice` seconds, after one call of each to warm up.
template <size_t N>
std::array<double, N> bestRounds(const std::array<std::function<void()>, N>& fns, int rounds, int minReps,
                                 double slice = 0.002) {
    std::array<double, N> best;
    best.fill(std::numeric_limits<double>::infinity());
    for (const auto& fn : fns) fn();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < N; ++k) {
            int reps = 0;
            auto t0 = std::chrono::steady_clock::now();
            do {
                fns[k]();
                ++reps;
            } while (reps < minReps || secondsSince(t0) < slice);
            best[k] = std::min(best[k], secondsSince(t0) / double(reps));
        }
    }
    return best;
}

// memcpy of as many bytes as an operation reads and writes (half read, half written), in buffers of
// their own.
struct MemcpyOf {
    std::vector<uint8_t> src, dst;
    explicit MemcpyOf(size_t bytes) : src(bytes / 2 + 64, 1), dst(bytes / 2 + 64) {}
    void operator()() {
        std::memcpy(dst.data(), src.data(), src.size() - 64);
        benchmark::ClobberMemory();
    }
};

// Short rounds, many of them: the two timings of a round see nearly the same state of the machine.
constexpr int kRounds = 80;
constexpr int kReferenceRounds = 5;  // the per-pixel loop takes milliseconds a call

void runTick(benchmark::State& state, DRAWTYPE type, const std::vector<DrawRect>& q, int32_t radius) {
    Pictures p;
    painting::Painter painter;
    auto tick = [&] {
        benchmark::DoNotOptimize(painter.apply(p.surface(), type, q.data(), q.size(), radius));
        benchmark::ClobberMemory();
    };
    tick();  // warm the scratch
    for (auto _ : state) tick();
    const size_t bytes = touchedBytes(q, type, radius);
    MemcpyOf memcpyOf(bytes);
    MemcpyOf memcpyOfPixels(queuePixels(q, radius) * 8);  // 4 bytes read and 4 written a pixel
    const auto [ours, copy, copyPixels] =
        bestRounds<3>({{tick, std::ref(memcpyOf), std::ref(memcpyOfPixels)}}, kRounds, 1);
    const double ref = bestRounds<1>({{[&] {
                                         benchmark::DoNotOptimize(reference_painting::drawData(p.surface(), type, q, radius));
                                         benchmark::ClobberMemory();
                                     }}},
                                     kReferenceRounds, 1, 0.0)[0];
    state.counters["speedup_vs_reference"] = ref / ours;
    state.counters["reference_ms"] = ref * 1e3;
    state.counters["memcpy_share"] = copy / ours;
    state.counters["pixel_memcpy_share"] = copyPixels / ours;
    state.counters["stamps"] = double(q.size());
    state.counters["gbps"] = benchmark::Counter(double(bytes) * double(state.iterations()) / 1e9,
                                                benchmark::Counter::kIsRate);
}

#define MIVO_TICK_CASES(TYPE, NAME)                                                                          \
    void BM_Stamps60_##NAME(benchmark::State& s) { runTick(s, TYPE, strokeQueue(60, 50, 6.0f, TYPE), 50); }   \
    void BM_Stroke200_##NAME(benchmark::State& s) { runTick(s, TYPE, strokeQueue(200, 25, 3.0f, TYPE), 25); } \
    void BM_Round60_##NAME(benchmark::State& s) { runTick(s, TYPE, roundQueue(), 50); }                       \
    BENCHMARK(BM_Stamps60_##NAME)->Unit(benchmark::kMicrosecond);                                              \
    BENCHMARK(BM_Stroke200_##NAME)->Unit(benchmark::kMicrosecond);                                             \
    BENCHMARK(BM_Round60_##NAME)->Unit(benchmark::kMicrosecond);

MIVO_TICK_CASES(DRAW_COPY, Copy)
MIVO_TICK_CASES(DRAW_COVER, Cover)
MIVO_TICK_CASES(DRAW_CLEAR, Clear)

// The texture shown after a tick, refreshed in place from the painted picture: a copy of the
// picture's bytes, so memcpy of as many bytes is what it is measured against.
void BM_TextureUpdate(benchmark::State& state) {
    auto image = petal::Image::create(kWidth, kHeight);
    auto texture = petal::Texture::create(*image);
    auto update = [&] {
        benchmark::DoNotOptimize(texture->update(*image));
        benchmark::ClobberMemory();
    };
    for (auto _ : state) update();
    const double bytes = double(image->getDataLen()) * 2;  // read the picture, write the texture
    MemcpyOf memcpyOf{size_t(bytes)};
    const auto [ours, copy] = bestRounds<2>({{update, std::ref(memcpyOf)}}, kRounds, 1);
    state.counters["memcpy_share"] = copy / ours;
    state.counters["gbps"] = benchmark::Counter(bytes * double(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextureUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
