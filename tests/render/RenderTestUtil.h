// Helpers shared by the render tests: solid pictures, log capture, a headless GL renderer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/Image.h"
#include "render/sdl/SdlRenderer.h"

#include <SDL.h>

namespace petal::test {

inline RefPtr<Image> solidImage(int w, int h, Color4B c) {
    auto img = Image::create(w, h);
    for (size_t i = 0; i < img->getDataLen(); i += 4) {
        img->getData()[i] = c.r;
        img->getData()[i + 1] = c.g;
        img->getData()[i + 2] = c.b;
        img->getData()[i + 3] = c.a;
    }
    return img;
}

// Captures log lines while alive.
class LogCapture {
public:
    LogCapture() {
        setLogSink([this](LogLevel, const std::string& tag, const std::string& line) { lines.push_back(tag + ": " + line); });
    }
    ~LogCapture() { setLogSink(nullptr); }
    int countContaining(const std::string& s) const {
        int n = 0;
        for (auto& l : lines)
            if (l.find(s) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines;
};

// A headless renderer on SDL's offscreen driver (OpenGL through Mesa where available).
// Video and the GL library stay loaded for the whole test process: unloading Mesa would leave
// its one-time allocations without symbols, so the leak checker could not tell them apart.
inline std::unique_ptr<SdlRenderer> makeHeadless(int w, int h, bool software = false, bool keepDraws = true) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    static bool videoKept = [] {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    }();
    (void)videoKept;
    SdlRendererOptions o;
    o.forceSoftware = software;
    o.keepDraws = keepDraws;
    o.recordDraws = keepDraws;  // off: every draw drawn as it comes (the reference of comparisons)
    return createHeadlessRenderer(w, h, o);
}

// Pixel of a top-left-origin picture at world point (x, y) of a y-up target.
inline Color4B worldPixel(const Image& img, int x, int y) {
    const uint8_t* p = img.pixelAt(x, img.getHeight() - 1 - y);
    return Color4B{p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult near(Color4B got, Color4B want, int tol = 3) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

}  // namespace petal::test
