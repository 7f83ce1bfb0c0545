#include "render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

#include "core/Log.h"
#include "core/Memory.h"
#include "render/Image.h"

namespace petal {

namespace {

const char* kTag = "renderer";

constexpr unsigned kGlScissorTest = 0x0C11;
constexpr unsigned kGlReadFramebuffer = 0x8CA8;
constexpr unsigned kGlFramebufferBinding = 0x8CA6;
constexpr unsigned kGlColorBufferBit = 0x00004000;
constexpr unsigned kGlNearest = 0x2600;

SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_BlendMode premultipliedAdditive() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

uint8_t toByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return uint8_t(v * 255.0f + 0.5f);
}

SDL_Renderer* tryDriver(SDL_Window* window, const char* wanted, bool vsync) {
    int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, wanted) != 0) continue;
        Uint32 flags = SDL_RENDERER_TARGETTEXTURE |
                       (std::strcmp(wanted, "software") == 0 ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
        if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        return SDL_CreateRenderer(window, i, flags);
    }
    return nullptr;
}

void unpremultiply(uint8_t* px, size_t count) {
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    for (size_t i = 0; i < count; ++i, px += 4) {
        // Four opaque pixels in a row (most of a screenshot) are passed over at once.
        if ((i & 3) == 0 && i + 4 <= count) {
            uint64_t a, b;
            std::memcpy(&a, px, 8);
            std::memcpy(&b, px + 8, 8);
            if ((a & b & kAlphas) == kAlphas) {
                i += 3;
                px += 12;
                continue;
            }
        }
        unsigned a = px[3];
        if (a == 0) {
            px[0] = px[1] = px[2] = 0;
        } else if (a < 255) {
            for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::min(255u, (px[c] * 255u + a / 2) / a));
        }
    }
}

// Colour times alpha, x * a / 255 rounded (t = x * a + 128, (t + t / 256) / 256), for red and blue
// at once in two 16-bit lanes of a word, then green; opaque and transparent pixels take a short way.
void premultiply(const uint8_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        uint32_t a = in[3];
        if (a == 255) {
            if (out != in) std::memcpy(out, in, 4);
            continue;
        }
        if (a == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        uint32_t rb = (uint32_t(in[0]) | uint32_t(in[2]) << 16) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = uint32_t(in[1]) * a + 128u;
        out[0] = uint8_t(rb);
        out[1] = uint8_t((g + (g >> 8)) >> 8);
        out[2] = uint8_t(rb >> 16);
        out[3] = uint8_t(a);
    }
}

// Whether every texel is opaque, and where in each band of rows drawing the picture can show.
void findVisibleColumns(const uint8_t* px, int w, int h, Texture::BackendSlot& slot) {
    slot.bandColumns.clear();
    slot.bandRows = 0;
    std::vector<std::pair<int, int>> rows(size_t(std::max(h, 0)), {w, 0});  // visible texels [first, last + 1)
    bool opaque = w > 0 && h > 0;
    bool whole = true;  // every row has a visible texel at both ends
    for (int y = 0; y < h; ++y) {
        const uint8_t* alpha = px + size_t(y) * size_t(w) * 4 + 3;
        if (opaque) {
            for (int x = 0; x < w && opaque; ++x) opaque = alpha[x * 4] == 255;
            if (opaque) {
                rows[y] = {0, w};
                continue;
            }
        }
        int first = 0;
        while (first < w && alpha[first * 4] == 0) ++first;
        if (first == w) {
            whole = false;
            continue;
        }
        int last = w - 1;
        while (alpha[last * 4] == 0) --last;
        rows[y] = {first, last + 1};
        whole = whole && first == 0 && last == w - 1;
    }
    slot.opaque = opaque;
    if (whole || w <= 0 || h <= 0) return;
    // Bands of some 40 rows (at least 16): few quads, close enough to round shapes.
    int band = std::max(16, (h + 39) / 40);
    slot.bandRows = band;
    for (int y0 = 0; y0 < h; y0 += band) {
        // A sample point in the band filters texels of the rows next to it too, and one column more each side.
        int first = w, end = 0;
        for (int y = std::max(0, y0 - 1); y < std::min(h, y0 + band + 1); ++y) {
            first = std::min(first, rows[y].first);
            end = std::max(end, rows[y].second);
        }
        if (end <= first)
            slot.bandColumns.emplace_back(0, 0);
        else
            slot.bandColumns.emplace_back(std::max(0, first - 1), std::min(w, end + 1));
    }
}

// Bands of some 40 rows of a picture, and in each the runs of columns opaque in the band and the
// rows next to it, one texel in from their ends (a sample point there filters only texels of the
// run; at the picture's edges clamping repeats the edge texel), 8 texels wide at least.
struct OpaqueRuns {
    int band = 0;
    std::vector<std::vector<std::pair<int, int>>> runs;  // per band, left to right
};

OpaqueRuns findOpaqueRuns(const uint8_t* px, int w, int h) {
    OpaqueRuns out;
    out.band = std::max(16, (h + 39) / 40);
    std::vector<uint8_t> ok(static_cast<size_t>(w));
    for (int y0 = 0; y0 < h; y0 += out.band) {
        const int y1 = std::min(h, y0 + out.band);
        std::fill(ok.begin(), ok.end(), uint8_t(1));
        for (int y = std::max(0, y0 - 1); y < std::min(h, y1 + 1); ++y) {
            const uint8_t* alpha = px + size_t(y) * size_t(w) * 4 + 3;
            for (int x = 0; x < w; ++x) ok[size_t(x)] &= uint8_t(alpha[x * 4] == 255);
        }
        auto& runs = out.runs.emplace_back();
        for (int x = 0; x < w;) {
            if (!ok[size_t(x)]) {
                ++x;
                continue;
            }
            int e = x;
            while (e < w && ok[size_t(e)]) ++e;
            int a = x == 0 ? 0 : x + 1, b = e == w ? w : e - 1;
            if (b - a >= 8) runs.emplace_back(a, b);
            x = e;
        }
    }
    return out;
}

// Opaque texel rectangles for findOpaqueTexels below: the largest rectangle under the widest run
// of each band, and again above and below it (seven at most).
template <class Rect>
void largestOpaqueRects(const OpaqueRuns& bands, int h, std::vector<Rect>& out) {
    const int band = bands.band;
    std::vector<std::pair<int, int>> runs;  // the widest of each band
    for (const auto& inBand : bands.runs) {
        std::pair<int, int> widest{0, 0};
        for (const auto& r : inBand)
            if (r.second - r.first > widest.second - widest.first) widest = r;
        runs.push_back(widest);
    }
    // The largest rectangle under the runs of bands [lo, hi), then the same above and below it.
    auto largest = [&](auto&& self, size_t lo, size_t hi, int depth) -> void {
        long best = 0;
        size_t bi = 0, bj = 0;
        int ba = 0, bb = 0;
        for (size_t i = lo; i < hi; ++i) {
            int a = runs[i].first, b = runs[i].second;
            for (size_t j = i; j < hi && b > a; ++j) {
                a = std::max(a, runs[j].first), b = std::min(b, runs[j].second);
                int rows = std::min(h, int(j + 1) * band) - int(i) * band;
                long area = long(std::max(0, b - a)) * rows;
                if (area > best) best = area, bi = i, bj = j, ba = a, bb = b;
            }
        }
        if (best < 256) return;
        out.push_back(Rect{ba, int(bi) * band, bb, std::min(h, int(bj + 1) * band)});
        if (depth == 0) return;
        self(self, lo, bi, depth - 1);
        self(self, bj + 1, hi, depth - 1);
    };
    largest(largest, 0, runs.size(), 2);
}

// Opaque texel rectangles for findOpaqueTexels below: a run carries on the rectangle of the band
// above while the two share most of their widths (the rectangle narrows to what they share, by at
// most an eighth of the width it started with), else it starts one of its own. A shape with holes
// (a mask with its eyes cut out) gets rectangles on each side of a hole.
template <class Rect>
void opaqueRunRects(const OpaqueRuns& bands, int h, std::vector<Rect>& found) {
    constexpr long kMinArea = 256;
    const int band = bands.band;
    struct Open {
        int a, b, y0;
        int width;  // at its start: it narrows by at most an eighth of that
    };
    std::vector<Open> open, next;
    std::vector<bool> taken;
    auto close = [&](const Open& o, int y1) {
        if (long(o.b - o.a) * (y1 - o.y0) >= kMinArea) found.push_back(Rect{o.a, o.y0, o.b, y1});
    };
    for (size_t i = 0; i < bands.runs.size(); ++i) {
        const int y0 = int(i) * band;
        const auto& runs = bands.runs[i];
        taken.assign(runs.size(), false);
        next.clear();
        for (const Open& o : open) {
            bool carried = false;
            for (size_t k = 0; k < runs.size() && !carried; ++k) {
                if (taken[k]) continue;
                int a = std::max(o.a, runs[k].first), b = std::min(o.b, runs[k].second);
                // Carried on while what they share is most of both.
                if (b > a && (b - a) * 8 >= o.width * 7 && (b - a) * 8 >= (runs[k].second - runs[k].first) * 7) {
                    next.push_back(Open{a, b, o.y0, o.width});
                    taken[k] = carried = true;
                }
            }
            if (!carried) close(o, y0);
        }
        for (size_t k = 0; k < runs.size(); ++k)
            if (!taken[k]) next.push_back(Open{runs[k].first, runs[k].second, y0, runs[k].second - runs[k].first});
        open.swap(next);
    }
    for (const Open& o : open) close(o, h);
}

// Texel rectangles where a filtered sample of the picture is opaque: both kinds above (the largest
// rectangles suit round shapes, the runs shapes with holes), none inside another, the largest
// first. Few and large: every rectangle a lower draw is cut round costs a draw call.
template <class Rect>
void findOpaqueTexels(const uint8_t* px, int w, int h, bool allOpaque, std::vector<Rect>& out) {
    out.clear();
    if (w <= 0 || h <= 0) return;
    if (allOpaque) {
        out.push_back(Rect{0, 0, w, h});
        return;
    }
    constexpr size_t kMaxRects = 16;
    std::vector<Rect> found;
    const OpaqueRuns runs = findOpaqueRuns(px, w, h);
    largestOpaqueRects(runs, h, found);
    opaqueRunRects(runs, h, found);
    auto area = [](const Rect& r) { return long(r.x1 - r.x0) * long(r.y1 - r.y0); };
    auto inside = [](const Rect& x, const Rect& y) { return x.x0 >= y.x0 && x.y0 >= y.y0 && x.x1 <= y.x1 && x.y1 <= y.y1; };
    std::stable_sort(found.begin(), found.end(), [&](const Rect& x, const Rect& y) { return area(x) > area(y); });
    for (const Rect& r : found) {
        if (out.size() == kMaxRects) break;
        if (std::none_of(out.begin(), out.end(), [&](const Rect& o) { return inside(r, o); })) out.push_back(r);
    }
}

}  // namespace

std::unique_ptr<SdlRenderer> createSdlRenderer(SDL_Window* window, const SdlRendererOptions& options) {
    if (!window) return nullptr;
    SDL_Renderer* r = nullptr;
    std::string failures;
    if (!options.forceSoftware) {
        for (const char* name : {"opengl", "opengles2"}) {
            r = tryDriver(window, name, options.vsync);
            if (r) break;
            failures += std::string(failures.empty() ? "" : "; ") + name + ": " + SDL_GetError();
        }
    }
    if (!r) {
        if (!options.forceSoftware)
            logWarn(kTag, "no OpenGL renderer (%s); using SDL's software renderer, which is far slower", failures.c_str());
        r = tryDriver(window, "software", false);
    }
    if (!r) {
        logError(kTag, "cannot create any SDL renderer: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> out(new SdlRenderer());
    out->window_ = window;
    out->renderer_ = r;
    out->getOutputSize();
    out->keepDraws_ = options.keepDraws;
    out->recordDraws_ = options.recordDraws;
    out->occlude_ = options.occlude;
    out->trimTransparent_ = options.trimTransparent;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    out->name_ = info.name;
    // Renderers that accept a custom blend function keep premultiplied alpha on the GPU.
    SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    out->premultiplied_ = probe && SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0 &&
                          SDL_SetTextureBlendMode(probe, premultipliedAdditive()) == 0;
    if (probe) SDL_DestroyTexture(probe);
    if (out->name_.rfind("opengl", 0) == 0)
        out->glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (out->name_ == "opengl") {
        // Copying the canvas to the window by a framebuffer blit (OpenGL 3.0 or the extension).
        auto proc = [](const char* name, const char* ext) {
            void* p = SDL_GL_GetProcAddress(name);
            return p ? p : SDL_GL_GetProcAddress(ext);
        };
        SdlRenderer::GlProcs gl;
        gl.blit = reinterpret_cast<decltype(gl.blit)>(proc("glBlitFramebuffer", "glBlitFramebufferEXT"));
        gl.bindFramebuffer = reinterpret_cast<decltype(gl.bindFramebuffer)>(proc("glBindFramebuffer", "glBindFramebufferEXT"));
        gl.getIntegerv = reinterpret_cast<decltype(gl.getIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"));
        gl.isEnabled = reinterpret_cast<decltype(gl.isEnabled)>(SDL_GL_GetProcAddress("glIsEnabled"));
        gl.enable = reinterpret_cast<decltype(gl.enable)>(SDL_GL_GetProcAddress("glEnable"));
        gl.disable = reinterpret_cast<decltype(gl.disable)>(SDL_GL_GetProcAddress("glDisable"));
        bool all = gl.blit && gl.bindFramebuffer && gl.getIntegerv && gl.isEnabled && gl.enable && gl.disable &&
                   (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit") || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"));
        if (all && options.blitCanvas) out->gl_ = gl;
    }
    logInfo(kTag, "SDL renderer \"%s\"%s", out->name_.c_str(), out->premultiplied_ ? "" : " (straight alpha)");
    return out;
}

std::unique_ptr<SdlRenderer> createHeadlessRenderer(int w, int h, const SdlRendererOptions& options) {
    bool ownsVideo = false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logError(kTag, "cannot start SDL video on the offscreen driver: %s", SDL_GetError());
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            return nullptr;
        }
        ownsVideo = true;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* win = nullptr;
    if (!options.forceSoftware)
        win = SDL_CreateWindow("petal", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!win) win = SDL_CreateWindow("petal", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    if (!win) {
        logError(kTag, "cannot create a %d x %d headless window: %s", w, h, SDL_GetError());
        if (ownsVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        return nullptr;
    }
    auto r = createSdlRenderer(win, options);
    if (!r) {
        SDL_DestroyWindow(win);
        if (ownsVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        return nullptr;
    }
    r->ownsWindow_ = true;
    r->ownsVideo_ = ownsVideo;
    // The offscreen driver draws into an EGL pbuffer, which has a single colour buffer: presenting
    // leaves its pixels as they are, so a frame needs to draw only what changed.
    const char* driver = SDL_GetCurrentVideoDriver();
    r->windowKeeps_ = options.useWindowPixels && r->premultiplied_ && driver && std::strcmp(driver, "offscreen") == 0 &&
                      r->name_.rfind("opengl", 0) == 0;
    return r;
}

SdlRenderer::~SdlRenderer() {
    for (Texture* t : textures_) {
        auto& slot = t->backendSlot();
        if (slot.handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(slot.handle));
        slot = Texture::BackendSlot{};
    }
    textures_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ownsWindow_ && window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
}

void SdlRenderer::releaseTexture(Texture* texture, void* handle) {
    // Draws of this frame that use it are drawn while its GPU copy still exists.
    if (mode_ == WindowMode::Record && texture->backendSlot().listedFrame == frameSerial_) breakFrame();
    flushBatch();
    textures_.erase(texture);
    opaqueTexels_.erase(texture);
    // Another texture may come at this address: the shown list's draws of this one match nothing
    // any more (their pixels are damage in the next frame).
    for (Draw& d : shown_.draws)
        if (d.texture == texture) {
            d.texture = goneTexture();
            d.handle = nullptr;
        }
    if (texture == canvas_.get()) canvasStale_ = true;
    if (handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
}

Size SdlRenderer::getOutputSize() const {
    // SDL gives the size of the render target in force, if any: the window's is the one last seen.
    if (!SDL_GetRenderTarget(renderer_)) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        windowSize_ = Size{float(w), float(h)};
    }
    return windowSize_;
}

Size SdlRenderer::getTargetSize() const {
    return targets_.empty() ? getOutputSize() : targets_.back()->getContentSize();
}

void SdlRenderer::beginFrame() {
    flushBatch();
    targets_.clear();
    clips_.assign(1, {});
    ++frameSerial_;
    now_.clear();
    composed_ = SIZE_MAX;
    windowHolds_ = false;
    mode_ = recordDraws_ && premultiplied_ ? WindowMode::Record : WindowMode::Direct;
    if (mode_ == WindowMode::Direct || !keepDraws_) shownValid_ = false;  // drawn whole
    SDL_SetRenderTarget(renderer_, nullptr);
    applyClip();
    // Left out when the first picture drawn is opaque and covers the whole window.
    clearPending_ = mode_ == WindowMode::Direct;
}

void SdlRenderer::flushClear() {
    if (!clearPending_) return;
    clearPending_ = false;
    flushBatch();
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (current) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (current) SDL_SetRenderTarget(renderer_, current);
}

bool SdlRenderer::coversWindow(const Quad* quads, size_t count) const {
    if (!targets_.empty() || !clips_[0].empty()) return false;
    Size out = getOutputSize();
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        // An upright rectangle: corners bottom-left, bottom-right, top-right, top-left.
        if (q.v[0].pos.y != q.v[1].pos.y || q.v[2].pos.y != q.v[3].pos.y || q.v[0].pos.x != q.v[3].pos.x ||
            q.v[1].pos.x != q.v[2].pos.x)
            continue;
        float x0 = std::min(q.v[0].pos.x, q.v[1].pos.x), x1 = std::max(q.v[0].pos.x, q.v[1].pos.x);
        float y0 = std::min(q.v[0].pos.y, q.v[3].pos.y), y1 = std::max(q.v[0].pos.y, q.v[3].pos.y);
        if (x0 <= 0 && y0 <= 0 && x1 >= out.width && y1 >= out.height) return true;
    }
    return false;
}

void SdlRenderer::endFrame() {
    flushBatch();
    targets_.clear();
    clips_.assign(1, {});
    if (mode_ == WindowMode::Record) {
        if (composed_ != now_.draws.size()) compose(true);  // else read back with nothing drawn since
        if (!windowHolds_) blitCanvas();
    } else {
        flushClear();
    }
    mode_ = WindowMode::Direct;
    clearPending_ = false;
    SDL_SetRenderTarget(renderer_, nullptr);
    applyClip();
    runRenderSteps();
    flushBatch();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
    now_.clear();
    ++frames_;
}

SDL_Texture* SdlRenderer::prepare(Texture* texture) {
    auto& slot = texture->backendSlot();
    if (slot.owner && slot.owner != this) return nullptr;  // belongs to another renderer
    auto* sdlTex = static_cast<SDL_Texture*>(slot.handle);
    if (!sdlTex) {
        if (slot.createFailed) return nullptr;
        flushBatch();
        bool target = texture->getKind() == Texture::Kind::Target;
        sdlTex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                   target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, texture->getWidth(),
                                   texture->getHeight());
        if (!sdlTex) {
            logError(kTag, "cannot create a %d x %d texture: %s", texture->getWidth(), texture->getHeight(), SDL_GetError());
            slot.createFailed = true;
            return nullptr;
        }
        SDL_SetTextureScaleMode(sdlTex, SDL_ScaleModeLinear);
        slot.owner = this;
        slot.handle = sdlTex;
        slot.uploadedVersion = 0;
        textures_.insert(texture);
        if (target) {
            SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
            SDL_SetRenderTarget(renderer_, sdlTex);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderClear(renderer_);
            SDL_SetRenderTarget(renderer_, prev);
            slot.uploadedVersion = texture->getVersion();
            opaqueTexels_.erase(texture);
        }
    }
    if (texture->getKind() == Texture::Kind::Picture && slot.uploadedVersion != texture->getVersion()) {
        // Draws of this frame's list show its old pixels.
        if (mode_ == WindowMode::Record && slot.listedFrame == frameSerial_) breakFrame();
        flushBatch();  // queued draws of this texture show its old pixels
        // A texture that can make its pixels again hands them over: only the GPU copy stays.
        std::vector<uint8_t> taken = texture->takePixels();
        const auto& px = taken.empty() ? texture->getPixels() : taken;
        const int w = texture->getWidth(), h = texture->getHeight();
        if (px.size() != size_t(w) * size_t(h) * 4) return nullptr;
        findVisibleColumns(px.data(), w, h, slot);
        if (occlude_) findOpaqueTexels(px.data(), w, h, slot.opaque, opaqueTexels_[texture]);
        if (!taken.empty()) {
            if (premultiplied_) premultiply(taken.data(), taken.data(), taken.size() / 4);  // in place: no copy kept
            SDL_UpdateTexture(sdlTex, nullptr, taken.data(), w * 4);
            slot.uploadedVersion = texture->getVersion();
            return sdlTex;
        }
        // Only what changed since the copy on the GPU, when that is known.
        Texture::TexelRect part{0, 0, w, h};
        if (slot.uploadedVersion == 0 || !texture->changedSince(slot.uploadedVersion, part))
            part = Texture::TexelRect{0, 0, w, h};
        if (!part.empty()) {
            const int pw = part.x1 - part.x0, ph = part.y1 - part.y0;
            const uint8_t* src = px.data() + (size_t(part.y0) * size_t(w) + size_t(part.x0)) * 4;
            int pitch = w * 4;
            if (premultiplied_) {
                scratch_.resize(size_t(pw) * size_t(ph) * 4);
                for (int y = 0; y < ph; ++y)
                    premultiply(src + size_t(y) * size_t(pitch), scratch_.data() + size_t(y) * size_t(pw) * 4, size_t(pw));
                src = scratch_.data();
                pitch = pw * 4;
            }
            SDL_Rect rect{part.x0, part.y0, pw, ph};
            SDL_UpdateTexture(sdlTex, &rect, src, pitch);
        }
        slot.uploadedVersion = texture->getVersion();
    }
    return sdlTex;
}

bool SdlRenderer::setBlend(SDL_Texture* tex, BlendMode blend) {
    SDL_BlendMode mode;
    if (blend == BlendMode::Opaque)
        mode = SDL_BLENDMODE_NONE;
    else if (premultiplied_)
        mode = blend == BlendMode::Additive ? premultipliedAdditive() : premultipliedBlend();
    else
        mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (tex) return SDL_SetTextureBlendMode(tex, mode) == 0;
    return SDL_SetRenderDrawBlendMode(renderer_, mode) == 0;
}

void SdlRenderer::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    if (count == 0) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        if (!targets_.empty() && targets_.back() == texture) return;  // cannot sample the target being drawn
        tex = prepare(texture);
        if (!tex) return;
        // An opaque picture drawn at full opacity over anything gives its own colour: blending
        // (reading what lies below) changes nothing, with premultiplied or straight alpha.
        if (blend == BlendMode::Normal && texture->backendSlot().opaque) {
            bool solid = true;
            for (size_t q = 0; q < count && solid; ++q) solid = quads[q].color.a >= 1.0f;
            if (solid) blend = BlendMode::Opaque;
        }
    }
    const Quad* whole = quads;  // what covers the window is found on the quads as they came
    const size_t wholeCount = count;
    if (trimTransparent_ && texture && blend != BlendMode::Opaque) {
        quads = trimToVisible(texture, quads, count);
        if (count == 0) return;
    }
    if (targets_.empty() && mode_ == WindowMode::Record) {
        record(texture, tex, quads, count, blend, nullptr, whole, wholeCount);
        return;
    }
    if (!targets_.empty()) {
        touchTarget();
        noteTargetOpacity(texture, quads, count, blend);
    }
    if (targets_.empty() && windowKeeps_) canvasStale_ = true;  // the window no longer shows the list
    if (targets_.empty() && clearPending_ && !(blend == BlendMode::Opaque && coversWindow(quads, count))) flushClear();
    if (targets_.empty()) clearPending_ = false;
    submit(tex, quads, count, blend);
}

void SdlRenderer::noteTargetOpacity(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    // Blending over an opaque pixel (normal or additive) leaves it opaque; only a draw without
    // blending can make it less than opaque, and one of an opaque picture over the whole target
    // makes every pixel opaque.
    if (blend != BlendMode::Opaque || !occlude_) return;
    Texture* target = targets_.back();
    auto& rects = opaqueTexels_[target];
    bool solid = texture && texture->backendSlot().opaque;
    for (size_t q = 0; q < count && solid; ++q) solid = quads[q].color.a >= 1.0f;
    if (!solid) {
        rects.clear();
        return;
    }
    if (!clips_.back().empty()) return;
    const float w = float(target->getWidth()), h = float(target->getHeight());
    for (size_t i = 0; i < count; ++i) {
        const TexVertex* v = quads[i].v;
        if (v[0].pos.y != v[1].pos.y || v[2].pos.y != v[3].pos.y || v[0].pos.x != v[3].pos.x || v[1].pos.x != v[2].pos.x)
            continue;
        if (std::min(v[0].pos.x, v[1].pos.x) <= 0 && std::min(v[0].pos.y, v[3].pos.y) <= 0 &&
            std::max(v[0].pos.x, v[1].pos.x) >= w && std::max(v[0].pos.y, v[3].pos.y) >= h) {
            rects.assign(1, IRect{0, 0, target->getWidth(), target->getHeight()});
            return;
        }
    }
}

const Quad* SdlRenderer::trimToVisible(Texture* texture, const Quad* quads, size_t& count) {
    const Texture::BackendSlot& slot = texture->backendSlot();
    if (slot.bandColumns.empty()) return quads;
    const float w = float(texture->getWidth()), h = float(texture->getHeight());
    trimmed_.clear();
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        const TexVertex* v = q.v;
        // Only upright quads with upright texture coordinates: every band's part of the quad is
        // then an upright rectangle whose edges between bands lie on the same rows of pixels, so
        // each pixel is still drawn once, with the texture coordinate of the whole quad.
        bool upright = v[0].pos.y == v[1].pos.y && v[2].pos.y == v[3].pos.y && v[0].pos.x == v[3].pos.x &&
                       v[1].pos.x == v[2].pos.x && v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x &&
                       v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y;
        const float u0 = v[0].uv.x, u1 = v[1].uv.x, t0v = v[0].uv.y, t1v = v[3].uv.y;
        if (!upright || u0 == u1 || t0v == t1v) {
            trimmed_.push_back(q);
            continue;
        }
        // The part of [0, 1] where a coordinate going from c0 (at 0) to c1 (at 1) lies in [lo, hi].
        auto span = [](float c0, float c1, float lo, float hi, float& a, float& b) {
            a = (lo - c0) / (c1 - c0), b = (hi - c0) / (c1 - c0);
            if (a > b) std::swap(a, b);
            a = std::max(a, 0.0f), b = std::min(b, 1.0f);
        };
        auto mix = [](float a, float b, float f) { return f == 0 ? a : f == 1 ? b : a + (b - a) * f; };
        size_t before = trimmed_.size();
        for (size_t k = 0; k < slot.bandColumns.size(); ++k) {
            const auto& cols = slot.bandColumns[k];
            if (cols.second <= cols.first) continue;
            float ta, tb, sa, sb;
            span(t0v, t1v, float(k * slot.bandRows) / h, float(std::min((k + 1) * slot.bandRows, size_t(h))) / h, ta, tb);
            if (tb <= ta) continue;
            span(u0, u1, float(cols.first) / w, float(cols.second) / w, sa, sb);
            if (sb <= sa) continue;
            Quad part = q;
            float x0 = mix(v[0].pos.x, v[1].pos.x, sa), x1 = mix(v[0].pos.x, v[1].pos.x, sb);
            float y0 = mix(v[0].pos.y, v[3].pos.y, ta), y1 = mix(v[0].pos.y, v[3].pos.y, tb);
            float ua = mix(u0, u1, sa), ub = mix(u0, u1, sb), va = mix(t0v, t1v, ta), vb = mix(t0v, t1v, tb);
            part.v[0] = TexVertex{Vec2{x0, y0}, Vec2{ua, va}};
            part.v[1] = TexVertex{Vec2{x1, y0}, Vec2{ub, va}};
            part.v[2] = TexVertex{Vec2{x1, y1}, Vec2{ub, vb}};
            part.v[3] = TexVertex{Vec2{x0, y1}, Vec2{ua, vb}};
            trimmed_.push_back(part);
        }
        // Merge a band with the one before when it spans the same columns (fewer, larger quads).
        for (size_t k = before + 1; k < trimmed_.size();) {
            Quad& prev = trimmed_[k - 1];
            const Quad& cur = trimmed_[k];
            bool sameColumns = prev.v[0].pos.x == cur.v[0].pos.x && prev.v[1].pos.x == cur.v[1].pos.x;
            if (sameColumns && prev.v[3].pos.y == cur.v[0].pos.y) {
                prev.v[2] = cur.v[2];
                prev.v[3] = cur.v[3];
            } else if (sameColumns && prev.v[0].pos.y == cur.v[3].pos.y) {
                prev.v[0] = cur.v[0];
                prev.v[1] = cur.v[1];
            } else {
                ++k;
                continue;
            }
            trimmed_.erase(trimmed_.begin() + long(k));
        }
    }
    count = trimmed_.size();
    return trimmed_.data();
}

namespace {

// Aligns two sequences in order: their common start and end, then the longest common subsequence
// of the rest. Marks in keptA and keptB what it keeps (the k-th kept of one goes with the k-th kept
// of the other). False, the rest left unmarked, when the rest's table would pass maxCells.
template <class Same>
bool alignInOrder(size_t n, size_t m, Same&& same, size_t maxCells, std::vector<uint16_t>& table,
                  std::vector<bool>& keptA, std::vector<bool>& keptB) {
    keptA.assign(n, false);
    keptB.assign(m, false);
    size_t p = 0;
    for (; p < n && p < m && same(p, p); ++p) keptA[p] = keptB[p] = true;
    size_t s = 0;
    for (; s < n - p && s < m - p && same(n - 1 - s, m - 1 - s); ++s) keptA[n - 1 - s] = keptB[m - 1 - s] = true;
    const size_t na = n - p - s, nb = m - p - s;
    if (na == 0 || nb == 0) return true;
    if (na * nb > maxCells || std::min(na, nb) >= 65535) return false;
    const size_t cols = nb + 1;
    table.assign((na + 1) * cols, 0);
    for (size_t i = na; i-- > 0;)
        for (size_t j = nb; j-- > 0;)
            table[i * cols + j] = same(p + i, p + j) ? uint16_t(table[(i + 1) * cols + j + 1] + 1)
                                                     : std::max(table[(i + 1) * cols + j], table[i * cols + j + 1]);
    for (size_t i = 0, j = 0; i < na && j < nb;) {
        if (same(p + i, p + j)) {
            keptA[p + i] = keptB[p + j] = true;
            ++i, ++j;
        } else if (table[(i + 1) * cols + j] >= table[i * cols + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

uint64_t mixHash(uint64_t h, const void* data, size_t len) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

const Texture* SdlRenderer::goneTexture() {
    static const char mark = 0;
    return reinterpret_cast<const Texture*>(&mark);
}

SdlRenderer::IRect SdlRenderer::quadBounds(const Draw& d, const Quad* quads, size_t count, int w, int h) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < count; ++i)
        for (const TexVertex& v : quads[i].v) {
            x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
            y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        }
    // Whole pixels and one more each side: every pixel the draw can touch is inside.
    auto clampi = [](float v) { return int(std::clamp(v, -1e6f, 1e6f)); };
    IRect b{std::max(0, clampi(std::floor(x0) - 1)), std::max(0, clampi(std::floor(float(h) - y1) - 1)),
            std::min(w, clampi(std::ceil(x1) + 1)), std::min(h, clampi(std::ceil(float(h) - y0) + 1))};
    if (d.clipped) {
        const ClipRect& c = d.clip;
        b = IRect{std::max(b.x0, c.x), std::max(b.y0, c.y), std::min(b.x1, c.x + c.w), std::min(b.y1, c.y + c.h)};
    }
    return b;
}

bool SdlRenderer::sameDraw(const DisplayList& a, const Draw& da, const DisplayList& b, const Draw& db) {
    // Equal but for the texture's content: matched, with the part that changed as damage.
    if (da.hash != db.hash || da.texture != db.texture || da.handle != db.handle ||
        da.blend != db.blend || da.clear != db.clear || da.clipped != db.clipped || da.count != db.count)
        return false;
    if (da.clipped && std::memcmp(&da.clip, &db.clip, sizeof(ClipRect)) != 0) return false;
    if (da.clear) return std::memcmp(da.color, db.color, 4) == 0;
    return std::memcmp(&a.quads[da.first], &b.quads[db.first], da.count * sizeof(Quad)) == 0;
}

void SdlRenderer::record(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                         const Color4F* clearColor, const Quad* whole, size_t wholeCount) {
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    Draw d{};
    d.texture = texture;
    d.handle = tex;
    d.blend = blend;
    d.clear = clearColor != nullptr;
    if (texture) {
        auto& slot = texture->backendSlot();
        d.version = texture->getKind() == Texture::Kind::Target ? slot.drawnInto : texture->getVersion();
        slot.listedFrame = frameSerial_;
    }
    d.clipped = !d.clear && !clips_[0].empty();
    if (d.clipped) d.clip = clips_[0].back();
    d.first = now_.quads.size();
    d.count = d.clear ? 0 : count;
    IRect b{0, 0, w, h};
    if (d.clear) {
        float a = std::clamp(clearColor->a, 0.0f, 1.0f);
        d.color[0] = toByte(clearColor->r * a), d.color[1] = toByte(clearColor->g * a);
        d.color[2] = toByte(clearColor->b * a), d.color[3] = toByte(a);
    } else {
        now_.quads.insert(now_.quads.end(), quads, quads + count);
        b = quadBounds(d, quads, count, w, h);
        d.covers = !d.clipped && blend == BlendMode::Opaque && texture && coversWindow(quads, count);
    }
    d.bounds = b;
    d.occFirst = now_.occluders.size();
    if (occlude_ && d.clear) now_.occluders.push_back(IRect{0, 0, w, h});  // replaces every pixel
    else if (occlude_ && texture) addOccluders(texture, whole, wholeCount, d);
    d.occCount = now_.occluders.size() - d.occFirst;
    uint64_t hsh = 0xcbf29ce484222325ull;
    hsh = mixHash(hsh, &d.texture, sizeof(d.texture));
    hsh = mixHash(hsh, &d.blend, sizeof(d.blend));
    if (d.clipped) hsh = mixHash(hsh, &d.clip, sizeof(d.clip));
    if (d.clear) hsh = mixHash(hsh, d.color, 4);
    hsh = mixHash(hsh, quads, d.count * sizeof(Quad));
    d.hash = hsh;
    now_.draws.push_back(d);
}

void SdlRenderer::addOccluders(const Texture* texture, const Quad* quads, size_t count, Draw& d) {
    // A pixel whose centre lies inside the quad and whose sample filters only opaque texels gets
    // the picture's colour whatever lay below: with the Opaque blend, or the normal one at full
    // opacity (source alpha 1 leaves none of the destination).
    if (d.blend != BlendMode::Opaque && d.blend != BlendMode::Normal) return;
    for (size_t q = 0; q < count; ++q)
        if (quads[q].color.a < 1.0f) return;
    auto found = opaqueTexels_.find(texture);
    if (found == opaqueTexels_.end() || found->second.empty()) return;
    const int height = int(getOutputSize().height);
    const long minOccluder = std::max(64L, long(getOutputSize().width) * long(height) / 512);  // 4k pixels at 1080 x 1920
    const float w = float(texture->getWidth()), h = float(texture->getHeight());
    for (size_t k = 0; k < count; ++k) {
        const TexVertex* v = quads[k].v;
        bool upright = v[0].pos.y == v[1].pos.y && v[2].pos.y == v[3].pos.y && v[0].pos.x == v[3].pos.x &&
                       v[1].pos.x == v[2].pos.x && v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x &&
                       v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y;
        const float u0 = v[0].uv.x, u1 = v[1].uv.x, s0 = v[0].uv.y, s1 = v[3].uv.y;
        if (!upright || u0 == u1 || s0 == s1) continue;
        auto span = [](float c0, float c1, float lo, float hi, float& fa, float& fb) {
            fa = (lo - c0) / (c1 - c0), fb = (hi - c0) / (c1 - c0);
            if (fa > fb) std::swap(fa, fb);
            fa = std::max(fa, 0.0f), fb = std::min(fb, 1.0f);
        };
        for (const IRect& t : found->second) {
            float xa, xb, ya, yb;
            span(u0, u1, float(t.x0) / w, float(t.x1) / w, xa, xb);
            span(s0, s1, float(t.y0) / h, float(t.y1) / h, ya, yb);
            if (xb <= xa || yb <= ya) continue;
            float px0 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * xa, px1 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * xb;
            float py0 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * ya, py1 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * yb;
            if (px0 > px1) std::swap(px0, px1);
            if (py0 > py1) std::swap(py0, py1);
            // Whole pixels whose centres lie inside, with a margin for the rounding of the mapping.
            auto clampi = [](float f) { return int(std::clamp(f, -1e6f, 1e6f)); };
            IRect o{clampi(std::ceil(px0 + 0.01f)), clampi(std::ceil(float(height) - py1 + 0.01f)),
                    clampi(std::floor(px1 - 0.01f)), clampi(std::floor(float(height) - py0 - 0.01f))};
            o = IRect{std::max(o.x0, d.bounds.x0), std::max(o.y0, d.bounds.y0), std::min(o.x1, d.bounds.x1),
                      std::min(o.y1, d.bounds.y1)};
            if (o.area() < minOccluder) continue;
            // Joined with the last one where they make one rectangle (a picture cut into strips).
            if (now_.occluders.size() > d.occFirst) {
                IRect& last = now_.occluders.back();
                if (last.x0 == o.x0 && last.x1 == o.x1 && (last.y1 == o.y0 || last.y0 == o.y1)) {
                    last.y0 = std::min(last.y0, o.y0), last.y1 = std::max(last.y1, o.y1);
                    continue;
                }
            }
            now_.occluders.push_back(o);
        }
    }
}

bool SdlRenderer::findDamage(std::vector<IRect>& rects) {
    rects.clear();
    Size out = getOutputSize();
    const IRect whole{0, 0, int(out.width), int(out.height)};
    if (!shownValid_) return false;
    const auto& a = shown_.draws;
    const auto& b = now_.draws;
    size_t n = a.size(), m = b.size();
    std::vector<bool> keptA, keptB;
    alignInOrder(
        n, m, [&](size_t i, size_t j) { return sameDraw(shown_, a[i], now_, b[j]); }, size_t(1) << 21, lcs_, keptA,
        keptB);  // (a rest too large for the table is left unmatched)
    // The matched draws in order (the k-th kept of one frame with the k-th of the other), and those
    // whose texture changed.
    std::vector<std::pair<size_t, size_t>> matched, changed;
    for (size_t i = 0, j = 0;; ++i, ++j) {
        while (i < n && !keptA[i]) ++i;
        while (j < m && !keptB[j]) ++j;
        if (i == n || j == m) break;
        matched.emplace_back(i, j);
        if (a[i].version != b[j].version) changed.emplace_back(i, j);
    }
    auto add = [&](const IRect& r) {
        IRect c{std::max(r.x0, whole.x0), std::max(r.y0, whole.y0), std::min(r.x1, whole.x1), std::min(r.y1, whole.y1)};
        if (!c.empty()) rects.push_back(c);
    };
    // Between two matched draws, unmatched draws of both frames that differ only in their quads
    // (the tiles of a grid that shrink, rows that scroll) are paired in order: then only their
    // quads that are not in both, in the same order, are damage. A pixel outside the damage is
    // still covered by the same quads in the same order in both frames.
    auto similar = [](const Draw& x, const Draw& y) {
        return !x.clear && !y.clear && x.texture == y.texture && x.handle == y.handle && x.version == y.version &&
               x.blend == y.blend && x.clipped == y.clipped &&
               (!x.clipped || std::memcmp(&x.clip, &y.clip, sizeof(ClipRect)) == 0);
    };
    for (size_t g = 0; g <= matched.size(); ++g) {
        size_t i = g == 0 ? 0 : matched[g - 1].first + 1, iEnd = g == matched.size() ? n : matched[g].first;
        size_t j = g == 0 ? 0 : matched[g - 1].second + 1, jEnd = g == matched.size() ? m : matched[g].second;
        for (; i < iEnd; ++i) {
            size_t k = j;
            while (k < jEnd && !similar(a[i], b[k])) ++k;
            if (k == jEnd) continue;
            if (addMovedQuads(a[i], b[k], whole, add)) keptA[i] = keptB[k] = true;
            j = k + 1;
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!keptA[i]) add(a[i].bounds);
    for (size_t j = 0; j < m; ++j)
        if (!keptB[j]) add(b[j].bounds);
    for (const auto& c : changed) addChanged(a[c.first], b[c.second], whole.y1, add);
    auto join = [](const IRect& x, const IRect& y) {
        return IRect{std::min(x.x0, y.x0), std::min(x.y0, y.y0), std::max(x.x1, y.x1), std::max(x.y1, y.y1)};
    };
    auto touch = [](const IRect& x, const IRect& y) {
        return x.x0 <= y.x1 && y.x0 <= x.x1 && x.y0 <= y.y1 && y.y0 <= x.y1;
    };
    // Overlapping or touching rectangles become one where their union wastes little (corner to
    // corner, as shrinking tiles along a diagonal are, they stay apart: a pass each costs less than
    // the pixels between them; an overlap drawn twice gives the same pixels); then the pair whose
    // union wastes the least joins until a few are left (every rectangle is a clipped pass over the
    // list).
    auto worthJoining = [&](const IRect& x, const IRect& y) {
        if (!touch(x, y)) return false;
        long u = join(x, y).area();
        return (u - x.area() - y.area()) * 8 <= u;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (worthJoining(rects[i], rects[j])) {
                    rects[i] = join(rects[i], rects[j]);
                    rects.erase(rects.begin() + long(j));
                    merged = true;
                }
    }
    constexpr size_t kMaxRects = 32;
    while (rects.size() > kMaxRects) {
        size_t bi = 0, bj = 1;
        long best = LONG_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                long waste = join(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
                if (waste < best) best = waste, bi = i, bj = j;
            }
        rects[bi] = join(rects[bi], rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
    long area = 0;
    for (const IRect& r : rects) area += r.area();
    // Most of the window: one pass costs less than several clipped ones. On a window that keeps
    // its pixels that pass covers only the bounds of the damage; with a canvas it goes straight to
    // the window (a partial frame would pay for the copy of the canvas as well).
    if (area * 10 < whole.area() * 6) return true;
    if (!windowKeeps_ || rects.empty()) return false;
    IRect all = rects[0];
    for (const IRect& r : rects) all = join(all, r);
    rects.assign(1, all);
    return all.area() < whole.area();
}

template <class Add>
bool SdlRenderer::addMovedQuads(const Draw& was, const Draw& now, const IRect& whole, Add&& add) {
    const Quad* qa = &shown_.quads[was.first];
    const Quad* qb = &now_.quads[now.first];
    auto same = [&](size_t i, size_t j) { return std::memcmp(&qa[i], &qb[j], sizeof(Quad)) == 0; };
    std::vector<bool> keptA, keptB;
    if (!alignInOrder(was.count, now.count, same, size_t(1) << 16, lcs_, keptA, keptB)) return false;
    for (size_t i = 0; i < was.count; ++i)
        if (!keptA[i]) add(quadBounds(was, &qa[i], 1, whole.x1, whole.y1));
    for (size_t j = 0; j < now.count; ++j)
        if (!keptB[j]) add(quadBounds(now, &qb[j], 1, whole.x1, whole.y1));
    return true;
}

template <class Add>
void SdlRenderer::addChanged(const Draw& was, const Draw& now, int height, Add&& add) {
    // A picture's changed texels, one more each side (a filtered sample reaches the texels next
    // to it), through each upright quad to the window; anything else: the whole draw.
    Texture::TexelRect r;
    Texture* tex = const_cast<Texture*>(now.texture);
    if (!tex || tex->getKind() != Texture::Kind::Picture || !tex->changedSince(was.version, r) ||
        tex->getVersion() != now.version) {
        add(now.bounds);
        return;
    }
    if (r.empty()) return;
    const float w = float(tex->getWidth()), h = float(tex->getHeight());
    const float tu0 = float(r.x0 - 1) / w, tu1 = float(r.x1 + 1) / w, tv0 = float(r.y0 - 1) / h, tv1 = float(r.y1 + 1) / h;
    for (size_t k = 0; k < now.count; ++k) {
        const TexVertex* v = now_.quads[now.first + k].v;
        bool upright = v[0].pos.y == v[1].pos.y && v[2].pos.y == v[3].pos.y && v[0].pos.x == v[3].pos.x &&
                       v[1].pos.x == v[2].pos.x && v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x &&
                       v[0].uv.y == v[1].uv.y && v[2].uv.y == v[3].uv.y;
        const float u0 = v[0].uv.x, u1 = v[1].uv.x, s0 = v[0].uv.y, s1 = v[3].uv.y;
        if (!upright || u0 == u1 || s0 == s1) {
            add(now.bounds);
            return;
        }
        // Where along the quad (0..1) the coordinate lies in [lo, hi].
        auto span = [](float c0, float c1, float lo, float hi, float& fa, float& fb) {
            fa = (lo - c0) / (c1 - c0), fb = (hi - c0) / (c1 - c0);
            if (fa > fb) std::swap(fa, fb);
            fa = std::max(fa, 0.0f), fb = std::min(fb, 1.0f);
        };
        float xa, xb, ya, yb;
        span(u0, u1, tu0, tu1, xa, xb);
        span(s0, s1, tv0, tv1, ya, yb);
        if (xb < xa || yb < ya) continue;
        float px0 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * xa, px1 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * xb;
        float py0 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * ya, py1 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * yb;
        if (px0 > px1) std::swap(px0, px1);
        if (py0 > py1) std::swap(py0, py1);
        IRect d{int(std::floor(px0)) - 1, int(std::floor(float(height) - py1)) - 1, int(std::ceil(px1)) + 1,
                int(std::ceil(float(height) - py0)) + 1};
        d = IRect{std::max(d.x0, now.bounds.x0), std::max(d.y0, now.bounds.y0), std::min(d.x1, now.bounds.x1),
                  std::min(d.y1, now.bounds.y1)};
        add(d);
    }
}

SDL_Texture* SdlRenderer::ensureCanvas() {
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    if (w <= 0 || h <= 0 || !premultiplied_) return nullptr;
    if (!canvas_ || canvas_->getWidth() != w || canvas_->getHeight() != h) {
        canvas_ = Texture::createTarget(w, h);
        canvasStale_ = true;
        if (!canvas_) return nullptr;
    }
    auto* tex = static_cast<SDL_Texture*>(canvas_->backendSlot().handle);
    if (!tex) {
        tex = prepare(canvas_.get());
        if (!tex) {
            canvas_ = nullptr;
            return nullptr;
        }
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        canvasStale_ = true;
        canvasFbo_ = -1;
        if (gl_.blit) {
            // SDL's OpenGL renderer binds a target's framebuffer when the target is set.
            SDL_SetRenderTarget(renderer_, tex);
            int fbo = 0;
            gl_.getIntegerv(kGlFramebufferBinding, &fbo);
            if (fbo > 0) canvasFbo_ = fbo;
            applyTarget();
        }
    }
    return tex;
}

void SdlRenderer::replay(const DisplayList& list, const IRect& rect, bool fill) {
    const int height = int(getOutputSize().height);
    auto sdlRect = [&](const IRect& c) {
        return SDL_Rect{c.x0, flipY_ ? height - c.y1 : c.y0, c.x1 - c.x0, c.y1 - c.y0};
    };
    IRect cur{0, 0, -1, -1};
    auto setClip = [&](const IRect& c) {
        if (std::memcmp(&c, &cur, sizeof(IRect)) == 0) return;
        flushBatch();
        cur = c;
        SDL_Rect r = sdlRect(c);
        if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer_, &r);
    };
    auto cut = [](const IRect& x, const IRect& y) {
        return IRect{std::max(x.x0, y.x0), std::max(x.y0, y.y0), std::min(x.x1, y.x1), std::min(x.y1, y.y1)};
    };
    const long perPiece = std::max(16L, long(getOutputSize().width) * long(height) / 512);
    // The occluders reaching the rectangle, with the index of their draw.
    rectOccluders_.clear();
    if (occlude_)
        for (size_t i = 0; i < list.draws.size(); ++i) {
            const Draw& d = list.draws[i];
            for (size_t k = 0; k < d.occCount; ++k) {
                IRect o = cut(list.occluders[d.occFirst + k], rect);
                if (!o.empty()) rectOccluders_.emplace_back(i, o);
            }
        }
    // What of `area` the occluders of draws from `index` on leave to be drawn, as a few rectangles
    // (an occluder that would cut it into too many pieces for the pixels it hides is passed over).
    auto visible = [&](size_t index, const IRect& area) -> const std::vector<IRect>& {
        pieces_.assign(1, area);
        auto from = std::lower_bound(rectOccluders_.begin(), rectOccluders_.end(), index,
                                     [](const std::pair<size_t, IRect>& o, size_t i) { return o.first < i; });
        // The largest first: they hide the most for the pieces they make.
        above_.clear();
        for (auto it = from; it != rectOccluders_.end(); ++it) above_.push_back(it->second);
        std::sort(above_.begin(), above_.end(), [](const IRect& x, const IRect& y) { return x.area() > y.area(); });
        for (const IRect& o : above_) {
            if (pieces_.empty()) break;
            long hidden = 0;
            piecesNext_.clear();
            for (const IRect& p : pieces_) {
                IRect in = cut(p, o);
                if (in.empty()) {
                    piecesNext_.push_back(p);
                    continue;
                }
                hidden += in.area();
                // The rest of p: the rows above and below the occluder, the columns left and right of it.
                if (p.y0 < in.y0) piecesNext_.push_back(IRect{p.x0, p.y0, p.x1, in.y0});
                if (in.y1 < p.y1) piecesNext_.push_back(IRect{p.x0, in.y1, p.x1, p.y1});
                if (p.x0 < in.x0) piecesNext_.push_back(IRect{p.x0, in.y0, in.x0, in.y1});
                if (in.x1 < p.x1) piecesNext_.push_back(IRect{in.x1, in.y0, p.x1, in.y1});
            }
            if (hidden == 0) continue;
            long added = long(piecesNext_.size()) - long(pieces_.size());
            // Each piece is a draw call of its own: worth it for some 4k hidden pixels a piece (at
            // 1080 x 1920; the same share of the window elsewhere), up to 32 pieces.
            if (piecesNext_.size() > 32 || (added > 0 && hidden < added * perPiece)) continue;
            pieces_.swap(piecesNext_);
        }
        return pieces_;
    };
    setClip(rect);
    // The frame starts black unless its first draw covers the window.
    if (fill && (list.draws.empty() || !list.draws.front().covers)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        for (const IRect& p : visible(0, rect)) {
            SDL_Rect r = sdlRect(p);
            SDL_RenderFillRect(renderer_, &r);
        }
    }
    for (size_t i = 0; i < list.draws.size(); ++i) {
        const Draw& d = list.draws[i];
        const IRect& b = d.bounds;
        if (b.x1 <= rect.x0 || rect.x1 <= b.x0 || b.y1 <= rect.y0 || rect.y1 <= b.y0) continue;
        IRect c = rect;
        if (d.clipped)
            c = cut(c, IRect{d.clip.x, d.clip.y, d.clip.x + d.clip.w, d.clip.y + d.clip.h});
        if (d.clear) {
            flushBatch();
            for (const IRect& p : visible(i + 1, rect)) {
                setClip(p);
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, d.color[0], d.color[1], d.color[2], d.color[3]);
                SDL_Rect r = sdlRect(p);
                SDL_RenderFillRect(renderer_, &r);
            }
            continue;
        }
        if (rectOccluders_.empty() || rectOccluders_.back().first <= i) {
            setClip(c);
            submit(d.handle, &list.quads[d.first], d.count, d.blend);
            continue;
        }
        // Only the part the draw can change is cut round what covers it; the rest of the clip stays.
        IRect reach = cut(c, b);
        const std::vector<IRect>& parts = visible(i + 1, reach);
        if (parts.size() == 1 && std::memcmp(&parts[0], &reach, sizeof(IRect)) == 0) {
            setClip(c);
            submit(d.handle, &list.quads[d.first], d.count, d.blend);
            continue;
        }
        for (const IRect& p : parts) {
            setClip(p);
            submit(d.handle, &list.quads[d.first], d.count, d.blend);
        }
    }
    flushBatch();
}

bool SdlRenderer::compose(bool allowWindow) {
    flushBatch();
    Size out = getOutputSize();
    const IRect whole{0, 0, int(out.width), int(out.height)};
    bool partial = findDamage(damage_);
    if (windowKeeps_) {
        // The window's pixels stay from frame to frame: only the damage is drawn, right there.
        if (whole.x1 != keptSize_.x1 || whole.y1 != keptSize_.y1) canvasStale_ = true;
        keptSize_ = whole;
        if (canvasStale_ || !partial) damage_.assign(1, whole);
        SDL_SetRenderTarget(renderer_, nullptr);
        for (const IRect& r : damage_) replay(now_, r, true);
        canvasStale_ = false;
        windowHolds_ = true;
        shown_.draws = now_.draws;
        shown_.quads = now_.quads;
        shownValid_ = true;
        composed_ = now_.draws.size();
        applyTarget();
        return true;
    }
    SDL_Texture* canvas = ensureCanvas();
    if (!canvas || (allowWindow && !partial)) {
        // Everything changed: drawn on the window at once, the canvas left behind.
        SDL_SetRenderTarget(renderer_, nullptr);
        replay(now_, whole, true);
        canvasStale_ = true;
        windowHolds_ = true;
    } else {
        if (canvasStale_ || !partial) damage_.assign(1, whole);
        if (!damage_.empty()) {
            // Drawn upside down: the canvas then has the window's rows in the window's order (the
            // same pixels rasterised the same way) and is copied as it is.
            SDL_SetRenderTarget(renderer_, canvas);
            flipY_ = true;
            for (const IRect& r : damage_) replay(now_, r, true);
            flipY_ = false;
        }
        canvasStale_ = false;
        windowHolds_ = damage_.empty() && windowHolds_;
    }
    shown_.draws = now_.draws;
    shown_.quads = now_.quads;
    shownValid_ = true;
    composed_ = now_.draws.size();
    applyTarget();
    return canvas != nullptr;
}

void SdlRenderer::breakFrame() {
    if (mode_ != WindowMode::Record) return;
    compose(false);
    if (!windowHolds_) blitCanvas();
    mode_ = WindowMode::Direct;  // the rest of the frame is drawn on the window over it
    if (windowKeeps_) canvasStale_ = true;
    now_.clear();
    clearPending_ = false;
    applyTarget();
}

void SdlRenderer::blitCanvas() {
    flushBatch();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    windowHolds_ = true;
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    if (gl_.blit && canvasFbo_ >= 0) {
        // A plain copy of the rows (no shader, no filtering).
        SDL_RenderFlush(renderer_);
        bool scissor = gl_.isEnabled(kGlScissorTest);
        if (scissor) gl_.disable(kGlScissorTest);
        gl_.bindFramebuffer(kGlReadFramebuffer, unsigned(canvasFbo_));
        gl_.blit(0, 0, w, h, 0, 0, w, h, kGlColorBufferBit, kGlNearest);
        gl_.bindFramebuffer(kGlReadFramebuffer, 0);
        if (scissor) gl_.enable(kGlScissorTest);
        return;
    }
    // The canvas holds the window's rows bottom first.
    Quad whole;
    whole.v[0] = TexVertex{Vec2{0, 0}, Vec2{0, 0}};
    whole.v[1] = TexVertex{Vec2{out.width, 0}, Vec2{1, 0}};
    whole.v[2] = TexVertex{Vec2{out.width, out.height}, Vec2{1, 1}};
    whole.v[3] = TexVertex{Vec2{0, out.height}, Vec2{0, 1}};
    drawNow(static_cast<SDL_Texture*>(canvas_->backendSlot().handle), &whole, 1, BlendMode::Opaque);
}

void SdlRenderer::submit(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend) {
    // Draws with the same texture and blend in a row go to the driver as one: each draw call
    // costs llvmpipe a setup of its own (some 50 screen stars are 50 draws of one picture).
    if (!batch_.empty() && (tex != batchTexture_ || blend != batchBlend_)) flushBatch();
    batchTexture_ = tex;
    batchBlend_ = blend;
    batch_.insert(batch_.end(), quads, quads + count);
}

void SdlRenderer::flushBatch() {
    if (batch_.empty()) return;
    drawNow(batchTexture_, batch_.data(), batch_.size(), batchBlend_);
    batch_.clear();
}

void SdlRenderer::drawNow(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend) {
    setBlend(tex, blend);
    // Flipped to SDL's rows by the height of the target the draw goes to (replays draw on the
    // window whatever target the game has pushed).
    int targetHeight = 0;
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    float height = current && SDL_QueryTexture(current, nullptr, nullptr, nullptr, &targetHeight) == 0
                       ? float(targetHeight)
                       : getOutputSize().height;
    xy_.resize(count * 8);
    uv_.resize(count * 8);
    colors_.resize(count * 16);
    indices_.resize(count * 6);
    for (size_t q = 0; q < count; ++q) {
        const Quad& quad = quads[q];
        float a = std::clamp(quad.color.a, 0.0f, 1.0f);
        uint8_t col[4];
        if (premultiplied_) {
            col[0] = toByte(quad.color.r * a);
            col[1] = toByte(quad.color.g * a);
            col[2] = toByte(quad.color.b * a);
        } else {
            col[0] = toByte(quad.color.r);
            col[1] = toByte(quad.color.g);
            col[2] = toByte(quad.color.b);
        }
        col[3] = toByte(a);
        for (int k = 0; k < 4; ++k) {
            xy_[q * 8 + k * 2] = quad.v[k].pos.x;
            xy_[q * 8 + k * 2 + 1] = flipY_ ? quad.v[k].pos.y : height - quad.v[k].pos.y;
            uv_[q * 8 + k * 2] = quad.v[k].uv.x;
            uv_[q * 8 + k * 2 + 1] = quad.v[k].uv.y;
            std::memcpy(&colors_[q * 16 + k * 4], col, 4);
        }
        int base = int(q * 4);
        int* idx = &indices_[q * 6];
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base;
        idx[4] = base + 2;
        idx[5] = base + 3;
    }
    SDL_RenderGeometryRaw(renderer_, tex, xy_.data(), 2 * sizeof(float), reinterpret_cast<const SDL_Color*>(colors_.data()),
                          4, tex ? uv_.data() : nullptr, 2 * sizeof(float), int(count * 4), indices_.data(),
                          int(count * 6), sizeof(int));
}

void SdlRenderer::applyTarget() {
    flushBatch();
    SDL_Texture* t = nullptr;
    if (!targets_.empty()) t = static_cast<SDL_Texture*>(targets_.back()->backendSlot().handle);
    SDL_SetRenderTarget(renderer_, t);
    clips_.resize(targets_.size() + 1);
    applyClip();
}

void SdlRenderer::applyClip() {
    flushBatch();
    const auto& stack = clips_.back();
    if (stack.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const ClipRect& c = stack.back();
    SDL_Rect r{c.x, c.y, c.w, c.h};
    if (r.w <= 0 || r.h <= 0) {
        // SDL treats an empty rectangle as "no clip"; a 1-pixel rectangle outside the target clips everything.
        r = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::pushClip(const Rect& rect) {
    float h = getTargetSize().height;
    int x0 = int(std::floor(rect.origin.x + 0.5f));
    int x1 = int(std::floor(rect.origin.x + rect.size.width + 0.5f));
    int y0 = int(std::floor(h - (rect.origin.y + rect.size.height) + 0.5f));
    int y1 = int(std::floor(h - rect.origin.y + 0.5f));
    auto& stack = clips_.back();
    if (!stack.empty()) {
        const ClipRect& p = stack.back();
        x0 = std::max(x0, p.x);
        y0 = std::max(y0, p.y);
        x1 = std::min(x1, p.x + p.w);
        y1 = std::min(y1, p.y + p.h);
    }
    stack.push_back(ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
    applyClip();
}

void SdlRenderer::popClip() {
    auto& stack = clips_.back();
    if (stack.empty()) return;
    stack.pop_back();
    applyClip();
}

bool SdlRenderer::pushTarget(Texture* target) {
    if (!target || target->getKind() != Texture::Kind::Target) return false;
    flushClear();
    flushBatch();
    if (!prepare(target)) return false;
    targets_.push_back(target);
    applyTarget();
    return true;
}

void SdlRenderer::popTarget() {
    if (targets_.empty()) return;
    flushBatch();
    targets_.pop_back();
    applyTarget();
}

void SdlRenderer::touchTarget() {
    Texture::BackendSlot& slot = targets_.back()->backendSlot();
    // A target shown on the window this frame and drawn into again: the list cannot show both.
    if (mode_ == WindowMode::Record && slot.listedFrame == frameSerial_) breakFrame();
    ++slot.drawnInto;
}

void SdlRenderer::clearTarget(const Color4F& c) {
    if (targets_.empty() && mode_ == WindowMode::Record) {
        record(nullptr, nullptr, nullptr, 0, BlendMode::Opaque, &c, nullptr, 0);
        return;
    }
    if (!targets_.empty()) {
        touchTarget();
        // A clear ignores clips: the whole target is opaque after an opaque one.
        auto& rects = opaqueTexels_[targets_.back()];
        rects.clear();
        if (occlude_ && c.a >= 1.0f) rects.push_back(IRect{0, 0, targets_.back()->getWidth(), targets_.back()->getHeight()});
    }
    flushBatch();
    if (targets_.empty() && windowKeeps_) canvasStale_ = true;
    if (targets_.empty()) clearPending_ = false;  // this clear replaces the frame's own
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    float a = std::clamp(c.a, 0.0f, 1.0f);
    if (premultiplied_ || !targets_.empty())
        SDL_SetRenderDrawColor(renderer_, toByte(c.r * a), toByte(c.g * a), toByte(c.b * a), toByte(a));
    else
        SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(a));
    SDL_RenderClear(renderer_);
}

void SdlRenderer::finish() {
    flushClear();
    flushBatch();
    SDL_RenderFlush(renderer_);
    if (glFinish_) glFinish_();
}

RefPtr<Image> SdlRenderer::readPixels() {
    // The window in a frame: brought up to the draws so far.
    if (targets_.empty() && mode_ == WindowMode::Record) {
        if (composed_ != now_.draws.size()) compose(false);
        if (!windowHolds_) {
            blitCanvas();
            applyTarget();
        }
    }
    flushClear();
    flushBatch();
    Size s = getTargetSize();
    int w = int(s.width), h = int(s.height);
    auto img = Image::create(w, h);
    if (!img) return nullptr;
    // In bands of rows: SDL reads each into a buffer of its own before flipping it into ours. A
    // band stays under the size from which the allocator maps fresh pages for a block (and gives
    // them back on free): a buffer taken and freed thirty times a read would fault its pages in
    // every time.
    const int rows = std::max(1, int(kLargeBlockBytes * 15 / 16 / (size_t(std::max(w, 1)) * 4)));
    for (int y = 0; y < h; y += rows) {
        SDL_Rect band{0, y, w, std::min(rows, h - y)};
        if (SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_RGBA32, img->getData() + size_t(y) * w * 4, w * 4) != 0) {
            logError(kTag, "cannot read back pixels: %s", SDL_GetError());
            return nullptr;
        }
    }
    size_t n = size_t(w) * size_t(h);
    if (targets_.empty()) {
        // The window is opaque; its alpha channel carries nothing.
        uint8_t* p = img->getData();
        for (size_t i = 0; i < n; ++i) p[i * 4 + 3] = 255;
    } else {
        // Targets hold premultiplied colour with either blending convention (see docs/rendering.md).
        unpremultiply(img->getData(), n);
    }
    return img;
}

}  // namespace petal
