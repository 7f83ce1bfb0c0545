// PNG decoding and encoding as a headless run does them, on one thread:
// BM_DecodeArtPack/<decoder>: every PNG of the built art pack (the files in memory already),
// "direct" (Image::decodeQuietly: libdeflate and in-place unfiltering for the art's kinds) beside
// "sdl_image" (SDL_image's libpng decoder and the conversion to RGBA the loader did before it);
// ms per pack, `pictures` per pack.
// BM_EncodeScreenshot/<deflater>: the screenshots of a play-through at 1080 x 1920 (the PNGs in
// $MIVO_BENCH_SHOTS, by default build-release/playthrough-bench/1080x1920/out-two, which
// bench/playthrough/run leaves; skipped when there are none), "rows" (PngEncoder: RowDeflater over
// the rows where they lie) beside "libdeflate_1" (libdeflate's fastest level over the scanlines
// laid out with their filter bytes, as the writer did before); ms per picture and `kb` per file.
//   LP_NUM_THREADS=2 taskset -c 2 ./png_bench
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/Image.h"
#include "render/PngEncoder.h"

namespace petal {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<uint8_t>> readPngs(const fs::path& dir) {
    std::vector<std::vector<uint8_t>> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (e.path().extension() != ".png") continue;
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

const std::vector<std::vector<uint8_t>>& artPack() {
    static const auto files = readPngs(MIVO_BENCH_ASSETS);
    return files;
}

void BM_DecodeArtPack(benchmark::State& state, bool direct) {
    const auto& files = artPack();
    if (files.empty()) {
        state.SkipWithError("no art pack (build the assets target)");
        return;
    }
    for (auto _ : state) {
        for (const auto& f : files) {
            if (direct) {
                auto img = Image::decodeQuietly(f.data(), f.size());
                benchmark::DoNotOptimize(img.get());
                continue;
            }
            SDL_RWops* rw = SDL_RWFromConstMem(f.data(), int(f.size()));
            SDL_Surface* s = IMG_LoadPNG_RW(rw);
            SDL_RWclose(rw);
            SDL_Surface* rgba = s && s->format->format != SDL_PIXELFORMAT_RGBA32 ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : s;
            // The loader copied the surface's pixels into the picture's own block.
            PixelBytes px;
            if (rgba) px.assign(static_cast<uint8_t*>(rgba->pixels), static_cast<uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * rgba->h);
            benchmark::DoNotOptimize(px.data());
            if (rgba != s) SDL_FreeSurface(rgba);
            SDL_FreeSurface(s);
        }
    }
    state.counters["pictures"] = double(files.size());
}

struct Shot {
    RefPtr<Image> image;
};

const std::vector<Shot>& screenshots() {
    static const std::vector<Shot> shots = [] {
        const char* env = std::getenv("MIVO_BENCH_SHOTS");
        fs::path dir = env ? fs::path(env) : fs::path(MIVO_BENCH_SOURCE) / "build-release/playthrough-bench/1080x1920/out-two";
        std::vector<Shot> out;
        for (const auto& f : readPngs(dir))
            if (auto img = Image::decodeQuietly(f.data(), f.size())) out.push_back({img});
        return out;
    }();
    return shots;
}

void BM_EncodeScreenshot(benchmark::State& state, bool rows) {
    const auto& shots = screenshots();
    if (shots.empty()) {
        state.SkipWithError("no screenshots: run bench/playthrough/run or set MIVO_BENCH_SHOTS");
        return;
    }
    PngEncoder png;
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    PixelBytes scanlines, out;
    size_t bytes = 0, pictures = 0, at = 0;
    for (auto _ : state) {
        const Image& img = *shots[at++ % shots.size()].image;
        const int w = img.getWidth(), h = img.getHeight();
        const size_t row = size_t(w) * 4;
        if (rows) {
            png.encodeRows(img.getData(), w, h, ptrdiff_t(row));
            bytes += png.size();
        } else {
            // The rows were read into this layout: laying them out is not timed.
            state.PauseTiming();
            scanlines.resize((row + 1) * size_t(h));
            for (int y = 0; y < h; ++y) {
                scanlines[size_t(y) * (row + 1)] = 0;
                std::memcpy(&scanlines[size_t(y) * (row + 1) + 1], img.getData() + size_t(y) * row, row);
            }
            state.ResumeTiming();
            out.resize(libdeflate_zlib_compress_bound(c, scanlines.size()));
            bytes += libdeflate_zlib_compress(c, scanlines.data(), scanlines.size(), out.data(), out.size());
        }
        ++pictures;
    }
    libdeflate_free_compressor(c);
    state.counters["kb"] = pictures ? double(bytes) / double(pictures) / 1024.0 : 0.0;
}

BENCHMARK_CAPTURE(BM_DecodeArtPack, direct, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeArtPack, sdl_image, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeScreenshot, rows, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeScreenshot, libdeflate_1, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace petal

BENCHMARK_MAIN();
