// The counters every frame case reports beside its time: `windows`, the pixels the renderer filled
// a frame over the window's pixels (exact, whatever else the machine is doing), and `passes`, the
// frame's wall time over one pass over the window measured in the same run (a window-sized opaque
// picture drawn 1:1 on a renderer of its own, drawing as it comes: what BM_WindowPass/copy of
// render_bench measures).
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "render/Image.h"
#include "render/Texture.h"
#include "render/sdl/SdlRenderer.h"

namespace bench_frames {

// Seconds of one window pass: the best of 5 rounds of 5 passes, measured once per program.
inline double windowPassSeconds(int w, int h) {
    static double seconds = [w, h] {
        petal::SdlRendererOptions o;
        o.recordDraws = false;
        auto r = petal::createHeadlessRenderer(w, h, o);
        if (!r) return 0.0;
        auto img = petal::Image::create(w, h);
        uint8_t* p = img->getData();
        for (size_t i = 0; i < img->getDataLen(); i += 4) p[i] = uint8_t(i * 7), p[i + 1] = uint8_t(i >> 9), p[i + 2] = 90, p[i + 3] = 255;
        auto tex = petal::Texture::create(*img);
        petal::Quad q;
        q.v[0] = petal::TexVertex{petal::Vec2{0, 0}, petal::Vec2{0, 1}};
        q.v[1] = petal::TexVertex{petal::Vec2{float(w), 0}, petal::Vec2{1, 1}};
        q.v[2] = petal::TexVertex{petal::Vec2{float(w), float(h)}, petal::Vec2{1, 0}};
        q.v[3] = petal::TexVertex{petal::Vec2{0, float(h)}, petal::Vec2{0, 0}};
        auto pass = [&] {
            r->beginFrame();
            r->drawQuads(tex.get(), &q, 1, petal::BlendMode::Normal);
            uint8_t px[4];
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(r->getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
            r->endFrame();
        };
        pass();  // the upload and the shaders
        double best = std::numeric_limits<double>::infinity();
        for (int round = 0; round < 5; ++round) {
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < 5; ++i) pass();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 5);
        }
        return best;
    }();
    return seconds;
}

// Put before a case's loop, report() after it.
class FrameCounters {
public:
    FrameCounters(const petal::Renderer& r, int w, int h)
        : r_(r), w_(w), h_(h), pass_(windowPassSeconds(w, h)), filled0_(r.getFilledPixels()),
          t0_(std::chrono::steady_clock::now()) {}
    // Runs untimed work inside the loop (between PauseTiming and ResumeTiming) without its pixels
    // and time counting.
    template <class F>
    void untimed(F&& f) {
        const uint64_t filled = r_.getFilledPixels();
        const auto t = std::chrono::steady_clock::now();
        f();
        skippedPixels_ += r_.getFilledPixels() - filled;
        skippedSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }
    void report(benchmark::State& state) const {
        const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count() - skippedSeconds_;
        state.counters["windows"] = double(r_.getFilledPixels() - filled0_ - skippedPixels_) / frames / (double(w_) * h_);
        if (pass_ > 0) state.counters["passes"] = seconds / frames / pass_;
    }

private:
    const petal::Renderer& r_;
    int w_, h_;
    double pass_;
    uint64_t filled0_;
    std::chrono::steady_clock::time_point t0_;
    uint64_t skippedPixels_ = 0;
    double skippedSeconds_ = 0;
};

}  // namespace bench_frames
