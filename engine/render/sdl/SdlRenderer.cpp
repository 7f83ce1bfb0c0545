#include "render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "render/Image.h"

namespace petal {

namespace {

const char* kTag = "renderer";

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
    for (size_t i = 0; i < count; ++i, px += 4) {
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
    out->keepDraws_ = options.keepDraws;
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
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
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
    flushBatch();
    textures_.erase(texture);
    // Another texture may come at this address: what was kept is no use.
    for (const LeadingDraw& d : last_)
        if (d.texture == texture) {
            last_.clear();
            kept_.clear();
            break;
        }
    for (const LeadingDraw& d : now_)
        if (d.texture == texture) {
            endLeading();  // drawn while its GPU copy still exists
            now_.clear();
            break;
        }
    if (handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
}

Size SdlRenderer::getOutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Size{float(w), float(h)};
}

Size SdlRenderer::getTargetSize() const {
    return targets_.empty() ? getOutputSize() : targets_.back()->getContentSize();
}

void SdlRenderer::beginFrame() {
    flushBatch();
    targets_.clear();
    clips_.assign(1, {});
    SDL_SetRenderTarget(renderer_, nullptr);
    applyClip();
    // Left out when the first picture drawn is opaque and covers the whole window.
    clearPending_ = true;
    now_.clear();
    leading_ = keepDraws_;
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
    endLeading();
    flushClear();
    flushBatch();
    if (!now_.empty() || !last_.empty()) keepLeadingDraws();
    targets_.clear();
    clips_.assign(1, {});
    SDL_SetRenderTarget(renderer_, nullptr);
    applyClip();
    runRenderSteps();
    flushBatch();
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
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
        }
    }
    if (texture->getKind() == Texture::Kind::Picture && slot.uploadedVersion != texture->getVersion()) {
        flushBatch();  // queued draws of this texture show its old pixels
        // A texture that can make its pixels again hands them over: only the GPU copy stays.
        std::vector<uint8_t> taken = texture->takePixels();
        const auto& px = taken.empty() ? texture->getPixels() : taken;
        if (px.size() != size_t(texture->getWidth()) * size_t(texture->getHeight()) * 4) return nullptr;
        findVisibleColumns(px.data(), texture->getWidth(), texture->getHeight(), slot);
        const uint8_t* src = px.data();
        if (premultiplied_ && !taken.empty()) {
            premultiply(taken.data(), taken.data(), taken.size() / 4);  // in place: no copy kept
        } else if (premultiplied_) {
            scratch_.resize(px.size());
            premultiply(px.data(), scratch_.data(), px.size() / 4);
            src = scratch_.data();
        }
        SDL_UpdateTexture(sdlTex, nullptr, src, texture->getWidth() * 4);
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
    if (trimTransparent_ && texture && blend != BlendMode::Opaque) {
        quads = trimToVisible(texture, quads, count);
        if (count == 0) return;
    }
    if (leading_ && !holdOrRecord(texture, tex, quads, count, blend)) return;
    if (clearPending_ && !(blend == BlendMode::Opaque && coversWindow(quads, count))) flushClear();
    clearPending_ = false;
    submit(tex, quads, count, blend);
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

bool SdlRenderer::sameDraw(const LeadingDraw& a, const LeadingDraw& b) {
    return a.texture == b.texture && a.version == b.version && a.blend == b.blend && a.quads.size() == b.quads.size() &&
           std::memcmp(a.quads.data(), b.quads.data(), a.quads.size() * sizeof(Quad)) == 0;
}

SdlRenderer::Box SdlRenderer::boundsOf(const LeadingDraw& d) {
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Quad& q : d.quads)
        for (const TexVertex& v : q.v) {
            box.x0 = std::min(box.x0, v.pos.x);
            box.y0 = std::min(box.y0, v.pos.y);
            box.x1 = std::max(box.x1, v.pos.x);
            box.y1 = std::max(box.y1, v.pos.y);
        }
    // Whole pixels and one more each side: every pixel the draw can touch is inside.
    return Box{std::floor(box.x0) - 1, std::floor(box.y0) - 1, std::ceil(box.x1) + 1, std::ceil(box.y1) + 1};
}

bool SdlRenderer::overlaps(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool SdlRenderer::holdOrRecord(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend) {
    // Only window draws of pictures (whose pixels change only with their version) and plain
    // colour can be kept; the run starts with an opaque picture over the whole window.
    bool keepable = targets_.empty() && clips_[0].empty() && (!texture || texture->getKind() == Texture::Kind::Picture);
    if (keepable && now_.empty()) keepable = texture && blend == BlendMode::Opaque && coversWindow(quads, count);
    if (!keepable) {
        endLeading();
        return true;
    }
    now_.push_back(LeadingDraw{texture, texture ? texture->getVersion() : 0, tex, blend, {quads, quads + count}});
    return false;  // drawn when the run ends
}

bool SdlRenderer::copyStillHolds() const {
    if (!copy_ || kept_.empty() || kept_.size() > last_.size()) return false;
    std::vector<Box> live;  // draws of this frame that the copy does not hold
    for (size_t i = 0; i < now_.size(); ++i) {
        bool kept = i < kept_.size() && kept_[i];
        if (kept) {
            if (!sameDraw(now_[i], last_[i])) return false;
            // A kept draw lies above every earlier draw: none that is drawn over the copy may reach it.
            Box box = boundsOf(now_[i]);
            for (const Box& l : live)
                if (overlaps(l, box)) return false;
        } else {
            live.push_back(boundsOf(now_[i]));
        }
    }
    for (size_t i = now_.size(); i < kept_.size(); ++i)
        if (kept_[i]) return false;
    return true;
}

void SdlRenderer::endLeading() {
    if (!leading_) return;
    leading_ = false;
    if (now_.empty()) return;
    clearPending_ = false;  // the first draw of the run covers the window
    bool useCopy = copyStillHolds();
    copyHeld_ = useCopy;
    if (useCopy) {
        Size out = getOutputSize();
        Quad whole;
        whole.v[0] = TexVertex{Vec2{0, 0}, Vec2{0, 1}};
        whole.v[1] = TexVertex{Vec2{out.width, 0}, Vec2{1, 1}};
        whole.v[2] = TexVertex{Vec2{out.width, out.height}, Vec2{1, 0}};
        whole.v[3] = TexVertex{Vec2{0, out.height}, Vec2{0, 0}};
        submit(static_cast<SDL_Texture*>(copy_->backendSlot().handle), &whole, 1, BlendMode::Opaque);
    }
    for (size_t i = 0; i < now_.size(); ++i)
        if (!useCopy || i >= kept_.size() || !kept_[i])
            submit(now_[i].handle, now_[i].quads.data(), now_[i].quads.size(), now_[i].blend);
}

void SdlRenderer::keepLeadingDraws() {
    // Kept: the draws that were the same over the last three frames (one that only rested for a
    // frame would soon spoil the copy), and lie clear of every earlier draw that is not kept (those
    // are drawn over the copy, so nothing kept may need to be above them).
    constexpr int kSteadyFrames = 2;
    std::vector<bool> keep(now_.size(), false);
    std::vector<Box> live;
    for (size_t i = 0; i < now_.size(); ++i) {
        now_[i].steady = i < last_.size() && sameDraw(now_[i], last_[i]) ? last_[i].steady + 1 : 0;
        Box box = boundsOf(now_[i]);
        bool ok = now_[i].steady >= kSteadyFrames;
        for (size_t c = 0; ok && c < live.size(); ++c) ok = !overlaps(live[c], box);
        if (ok)
            keep[i] = true;
        else
            live.push_back(box);
    }
    if (keep.empty() || !keep[0]) keep.clear();
    while (!keep.empty() && !keep.back()) keep.pop_back();  // draws at the end that change come and go
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    bool sizeOk = copy_ && copy_->getWidth() == w && copy_->getHeight() == h;
    // A copy that held this frame stays (drawing a new one costs a frame), unless more could be kept
    // now: then a new one is drawn at most twice a second.
    bool more = false;
    for (size_t i = 0; i < keep.size() && !more; ++i) more = keep[i] && (i >= kept_.size() || !kept_[i]);
    bool redraw = !sizeOk || (copyHeld_ ? more && frames_ % 30 == 0 : keep != kept_);
    if (redraw) {
        kept_.clear();
        if (!keep.empty() && premultiplied_ && w > 0 && h > 0) {
            if (!sizeOk) copy_ = Texture::createTarget(w, h);
            SDL_Texture* dst = copy_ ? prepare(copy_.get()) : nullptr;
            if (dst) {
                // Drawn into the copy exactly as onto the window: the same filters at the same pixels.
                targets_.push_back(copy_.get());
                applyTarget();
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
                SDL_RenderClear(renderer_);
                for (size_t k = 0; k < keep.size(); ++k)
                    if (keep[k]) submit(now_[k].handle, now_[k].quads.data(), now_[k].quads.size(), now_[k].blend);
                targets_.pop_back();
                applyTarget();
                SDL_SetTextureScaleMode(dst, SDL_ScaleModeNearest);
                kept_ = std::move(keep);
            }
        }
    }
    copyHeld_ = false;
    last_.swap(now_);
    now_.clear();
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
    float height = getTargetSize().height;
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
            xy_[q * 8 + k * 2 + 1] = height - quad.v[k].pos.y;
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
    endLeading();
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
    endLeading();
    flushClear();
    if (!prepare(target)) return false;
    targets_.push_back(target);
    applyTarget();
    return true;
}

void SdlRenderer::popTarget() {
    if (targets_.empty()) return;
    targets_.pop_back();
    applyTarget();
}

void SdlRenderer::clearTarget(const Color4F& c) {
    endLeading();
    flushBatch();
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
    endLeading();
    flushClear();
    flushBatch();
    SDL_RenderFlush(renderer_);
    if (glFinish_) glFinish_();
}

RefPtr<Image> SdlRenderer::readPixels() {
    endLeading();
    flushClear();
    flushBatch();
    Size s = getTargetSize();
    int w = int(s.width), h = int(s.height);
    auto img = Image::create(w, h);
    if (!img) return nullptr;
    // In bands of rows: SDL reads each into a buffer of its own before flipping it into ours.
    for (int y = 0; y < h; y += 64) {
        SDL_Rect band{0, y, w, std::min(64, h - y)};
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
