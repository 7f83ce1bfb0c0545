/*
 * Draws quads through SDL, either at once or by way of recorded lists. In Record mode the window's
 * draws are gathered in a list; composing finds what differs from the list shown before and
 * replays it, on the window itself or on a canvas that is then copied there. Draws into render
 * targets can be listed too, and are replayed before another target takes over. Listed and direct
 * quads meet in one batch, joined while texture and blend stay the same, so a change of target or
 * clip needs a flush first.
 */
#include "render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "core/Memory.h"
#include "render/PictureAnalysis.h"
#include "render/PremultipliedAlpha.h"
#include "render/QuadShape.h"
#include "render/QuadVertices.h"

namespace petal {

namespace {

const char* kTag = "renderer";

constexpr unsigned kGlScissorTest = 0x0C11;
constexpr unsigned kGlReadFramebuffer = 0x8CA8;
constexpr unsigned kGlFramebufferBinding = 0x8CA6;
constexpr unsigned kGlColorBufferBit = 0x00004000;
constexpr unsigned kGlNearest = 0x2600;

// For premultiplied colour: source + destination * (1 - source alpha), in colour and alpha alike.
// Half-opaque white, (128, 128, 128, 128), over opaque black gives (128, 128, 128, 255).
SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// The colour is added in full, but alpha builds up as in the normal blend, so an additive draw
// makes a target no more opaque than a normal one would.
SDL_BlendMode premultipliedAdditive() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Finds the driver by name, since SDL_CreateRenderer wants an index. Null comes back both when SDL
// has no such driver and when creating its renderer fails.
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

void clipTo(SDL_Renderer* renderer, SDL_Rect r) {
    // SDL treats an empty rectangle as "no clip"; a 1-pixel rectangle outside the target clips everything.
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer, &r);
}

// Stops the video subsystem a headless renderer started on the offscreen driver.
void stopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Without this reset a later start of SDL video would choose the offscreen driver again.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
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
    // Called for its side effect: it fills windowSize_, which is what later calls return while a
    // render target is in force.
    out->getOutputSize();
    out->keepDraws_ = options.keepDraws;
    out->recordDraws_ = options.recordDraws;
    out->occlude_ = options.occlude;
    out->trimTransparent_ = options.trimTransparent;
    out->keepScrollContent_ = options.keepScrollContent;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    out->name_ = info.name;
    // Renderers that accept a custom blend function keep premultiplied alpha on the GPU.
    SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    // Tried on a one-texel texture, since a driver shows whether it takes a custom blend mode only
    // when one is set. Both modes must be accepted. When premultiplied_ is false, recording, the
    // canvas and targets with the window's row order are all off.
    out->premultiplied_ = probe && SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0 &&
                          SDL_SetTextureBlendMode(probe, premultipliedAdditive()) == 0;
    if (probe) SDL_DestroyTexture(probe);
    // A target's list is replayed whole, with no search for damage, so listing its draws goes
    // together with leaving out hidden ones.
    out->recordTargets_ = options.recordDraws && options.occlude && out->premultiplied_;
    // A prefix test: it holds for "opengl" and "opengles2" alike, while the read-back and blit
    // functions below are fetched for "opengl" alone.
    if (out->name_.rfind("opengl", 0) == 0) {
        out->glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        out->glFramebufferTexture2D_ = reinterpret_cast<decltype(out->glFramebufferTexture2D_)>(
            SDL_GL_GetProcAddress("glFramebufferTexture2D"));
    }
    if (out->name_ == "opengl") {
        out->glReadPixels_ = reinterpret_cast<decltype(out->glReadPixels_)>(SDL_GL_GetProcAddress("glReadPixels"));
        out->glPixelStorei_ = reinterpret_cast<decltype(out->glPixelStorei_)>(SDL_GL_GetProcAddress("glPixelStorei"));
        out->glGetError_ = reinterpret_cast<decltype(out->glGetError_)>(SDL_GL_GetProcAddress("glGetError"));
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
        // All or nothing, so that later code can test gl_.blit alone. The extensions are asked for
        // as well, because a driver may return an address for a function it does not support.
        bool all = gl.blit && gl.bindFramebuffer && gl.getIntegerv && gl.isEnabled && gl.enable && gl.disable &&
                   (SDL_GL_ExtensionSupported("GL_EXT_framebuffer_blit") || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object"));
        if (all && options.blitCanvas) out->gl_ = gl;
    }
    logInfo(kTag, "SDL renderer \"%s\"%s", out->name_.c_str(), out->premultiplied_ ? "" : " (straight alpha)");
    return out;
}

std::unique_ptr<SdlRenderer> createHeadlessRenderer(int w, int h, const SdlRendererOptions& options) {
    bool ownsVideo = false;
    // If SDL video is already running, its driver is used as it is and is not stopped later.
    // Otherwise the hint gets override priority, so a driver named in the environment does not win
    // over it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            logError(kTag, "cannot start SDL video on the offscreen driver: %s", SDL_GetError());
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            return nullptr;
        }
        ownsVideo = true;
    }
    // These must be set before the window is created, as the OpenGL format is chosen then.
    for (SDL_GLattr colour : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE, SDL_GL_ALPHA_SIZE}) SDL_GL_SetAttribute(colour, 8);
    for (SDL_GLattr unused : {SDL_GL_DEPTH_SIZE, SDL_GL_STENCIL_SIZE}) SDL_GL_SetAttribute(unused, 0);
    SDL_Window* win = nullptr;
    if (!options.forceSoftware)
        win = SDL_CreateWindow("petal", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // Without OpenGL the first window can fail; a plain one is still enough for the software
    // renderer.
    if (!win) win = SDL_CreateWindow("petal", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    if (!win) {
        logError(kTag, "cannot create a %d x %d headless window: %s", w, h, SDL_GetError());
        if (ownsVideo) stopVideo();
        return nullptr;
    }
    auto r = createSdlRenderer(win, options);
    if (!r) {
        SDL_DestroyWindow(win);
        if (ownsVideo) stopVideo();
        return nullptr;
    }
    // The renderer takes over the window and the video subsystem only now; the failure paths above
    // undo them by hand.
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
    // Textures can outlive the renderer. Emptying the slot also clears its owner, so their
    // destructors do not call back into a renderer that is gone. The handles are destroyed before
    // the renderer, because SDL_DestroyRenderer frees the textures still left and would leave the
    // handles dangling.
    for (Texture* t : textures_) {
        auto& slot = t->backendSlot();
        if (slot.handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(slot.handle));
        slot = Texture::BackendSlot{};
    }
    textures_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ownsWindow_ && window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) stopVideo();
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
    // Draws still pending go out before targets_ is emptied: flushTargetList takes its destination
    // from the top of that stack.
    flushTargetList();
    flushBatch();
    targets_.clear();
    // clips_ holds the window's stack at index 0 and one more for each target pushed, so it is
    // never empty and clips_.back() is valid.
    clips_.assign(1, {});
    ++frameSerial_;
    now_.clear();
    // No list has this length, so a frame with no draws at all is still composed. With 0 here it
    // would pass for one already done.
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
    // Batched quads are sent while the target they were meant for is still set.
    flushBatch();
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    // The pending clear is the window's, so a target in force is set aside and put back
    // afterwards.
    if (current) SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    countClear();
    if (current) SDL_SetRenderTarget(renderer_, current);
}

bool SdlRenderer::coversWindow(const Quad* quads, size_t count) const {
    // Any clip on the window's stack rules the shortcut out, even one as large as the window.
    if (!targets_.empty() || !clips_[0].empty()) return false;
    Size out = getOutputSize();
    return coversArea(quads, count, out.width, out.height);
}

void SdlRenderer::endFrame() {
    flushTargetList();
    flushBatch();
    targets_.clear();
    clips_.assign(1, {});
    if (mode_ == WindowMode::Record) {
        // Passing true lets a frame in which everything changed go straight to the window and
        // spares the copy from the canvas.
        if (composed_ != now_.draws.size()) compose(true);  // else read back with nothing drawn since
        if (!windowHolds_) blitCanvas();
    } else {
        flushClear();
    }
    // Set before runRenderSteps: the list has been composed by now, so a draw made there has to go
    // straight to the window.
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

bool SdlRenderer::setBlend(SDL_Texture* tex, BlendMode blend) {
    SDL_BlendMode mode;
    if (blend == BlendMode::Opaque)
        mode = SDL_BLENDMODE_NONE;
    else if (premultiplied_)
        mode = blend == BlendMode::Additive ? premultipliedAdditive() : premultipliedBlend();
    else
        mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // Quads without a texture take their blend mode from the renderer, not from a texture.
    if (tex) return SDL_SetTextureBlendMode(tex, mode) == 0;
    return SDL_SetRenderDrawBlendMode(renderer_, mode) == 0;
}

void SdlRenderer::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    if (count == 0) return;
    SDL_Texture* tex = nullptr;
    const Quad* whole = quads;  // what covers the window is found on the quads as they came
    const size_t wholeCount = count;
    if (texture) {
        // Sampling the texture being written gives undefined results in OpenGL, so such a draw is
        // dropped.
        if (!targets_.empty() && targets_.back() == texture) return;  // cannot sample the target being drawn
        tex = prepare(texture);
        if (!tex) return;
        // count and blend are passed by reference and may change here: fewer quads can be left,
        // and Normal can become Opaque.
        quads = visiblePart(texture, quads, count, blend, trimmed_);
        if (count == 0) return;
    }
    if (targets_.empty() && mode_ == WindowMode::Record) {
        record(texture, tex, quads, count, blend, nullptr, whole, wholeCount);
        return;
    }
    if (!targets_.empty()) {
        // Comes before the draw is listed or sent: touchTarget may have to compose the window
        // first, with the target's pixels as they were.
        touchTarget(quadsBounds(quads, count, targets_.back()->getWidth(), targets_.back()->getHeight()), true);
        if (occlude_) {
            const ClipRect* clip = clips_.back().empty() ? nullptr : &clips_.back().back();
            opaque_.noteTargetDrawn(targets_.back(), texture, whole, wholeCount, quads, count, blend, clip);
        }
        if (recordTargets_) {
            recordInTarget(texture, tex, quads, count, blend, nullptr, whole, wholeCount);
            return;
        }
    }
    if (targets_.empty() && windowKeeps_) canvasStale_ = true;  // the window no longer shows the list
    // Only an opaque draw over the whole window may replace the clear; under any other the earlier
    // pixels could show.
    if (targets_.empty() && clearPending_ && !(blend == BlendMode::Opaque && coversWindow(quads, count))) flushClear();
    if (targets_.empty()) clearPending_ = false;
    submit(tex, quads, count, blend);
}

// Gives a caller the quads drawQuads would keep. The result may point into trimmedForCaller_, a
// buffer apart from the trimmed_ that drawQuads writes, so it can be passed on to drawQuads; the
// next call here may overwrite it. blend is a copy, so a change to Opaque inside is not seen by
// the caller.
const Quad* SdlRenderer::visibleQuads(Texture* texture, const Quad* quads, size_t& count, BlendMode blend) {
    if (!texture || count == 0 || !trimTransparent_ || blend == BlendMode::Opaque || !prepare(texture)) return quads;
    return visiblePart(texture, quads, count, blend, trimmedForCaller_);
}

const Quad* SdlRenderer::visiblePart(Texture* texture, const Quad* quads, size_t& count, BlendMode& blend,
                                     std::vector<Quad>& scratch) const {
    // An opaque picture drawn at full opacity over anything gives its own colour: blending
    // (reading what lies below) changes nothing, with premultiplied or straight alpha.
    if (blend == BlendMode::Normal && texture->backendSlot().opaque && atFullOpacity(quads, count))
        blend = BlendMode::Opaque;
    // An Opaque draw writes its transparent texels too, over what lies below, so nothing may be
    // trimmed from it.
    if (!trimTransparent_ || blend == BlendMode::Opaque) return quads;
    return trimToVisible(texture->backendSlot(), texture->getWidth(), texture->getHeight(), quads, count, scratch);
}

void SdlRenderer::record(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                         const Color4F* clearColor, const Quad* whole, size_t wholeCount) {
    Size out = getOutputSize();
    const int w = int(out.width), h = int(out.height);
    // touchTarget compares this stamp with the current frame to find a target that is drawn into
    // again after the window has listed it.
    if (texture) texture->backendSlot().listedFrame = frameSerial_;
    const ClipRect* clip = clips_[0].empty() ? nullptr : &clips_[0].back();
    ListedDraw& d = clearColor ? now_.addClear(*clearColor, w, h)
                               : now_.addDraw(texture, tex, blend, clip, quads, count,
                                              !clip && blend == BlendMode::Opaque && texture && coversWindow(quads, count), w, h);
    if (occlude_) opaque_.addOccluders(d, texture, whole, wholeCount, w, h, now_);
    now_.seal(d);
}

// Works as record does, but with the size and clip stack of the target on top. occlude_ needs no
// test here, since recordTargets_ is set only together with it.
void SdlRenderer::recordInTarget(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                                 const Color4F* clearColor, const Quad* whole, size_t wholeCount) {
    const int w = targets_.back()->getWidth(), h = targets_.back()->getHeight();
    const auto& stack = clips_.back();
    const ClipRect* clip = stack.empty() ? nullptr : &stack.back();
    ListedDraw& d = clearColor ? targetList_.addClear(*clearColor, w, h)
                               : targetList_.addDraw(texture, tex, blend, clip, quads, count,
                                                     !clip && blend == BlendMode::Opaque && texture &&
                                                         coversArea(quads, count, float(w), float(h)),
                                                     w, h);
    opaque_.addOccluders(d, texture, whole, wholeCount, w, h, targetList_);
    targetList_.seal(d);
}

// A listed draw holds the SDL texture by its handle until it is replayed, so a texture found here
// must keep its handle and pixels until flushTargetList has run.
bool SdlRenderer::targetListUses(const Texture* texture) const {
    for (const ListedDraw& d : targetList_.draws)
        if (d.texture == texture) return true;
    return false;
}

void SdlRenderer::flushTargetList() {
    if (targetList_.draws.empty() || targets_.empty()) return targetList_.clear();
    flushBatch();
    Texture* target = targets_.back();
    const int w = target->getWidth(), h = target->getHeight();
    SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(target->backendSlot().handle));
    // No black fill here: what the target held before stays below the new draws, while the
    // window's list is replayed from black.
    replay(targetList_, PixelRect{0, 0, w, h}, false, 0, SIZE_MAX, w, h);
    targetList_.clear();
    // replay leaves the clip of its last step in SDL, so the one on the clip stack is put back.
    applyClip();
}

// Gives the SDL texture of the canvas, made again when the window's size has changed. Null means
// that the frame has to be drawn on the window itself.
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
    // A new SDL texture has neither the old pixels nor the old framebuffer, so the canvas is
    // marked stale and its framebuffer is looked up again.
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
            // Framebuffer 0 is the default one, so only a positive id can be the canvas. At -1
            // blitCanvas draws a textured quad instead of blitting.
            if (fbo > 0) canvasFbo_ = fbo;
            applyTarget();
        }
    }
    return tex;
}

// Draws the entries from first up to end inside rect, in the steps the planner gives. It goes to
// whichever render target SDL has set, so the caller sets that first. A w or h of 0 stands for the
// window's size.
void SdlRenderer::replay(const DisplayList& list, const PixelRect& rect, bool fill, size_t first, size_t end, int w,
                         int h) {
    const Size out = getOutputSize();
    const int width = w > 0 ? w : int(out.width), height = h > 0 ? h : int(out.height);
    auto sdlRect = [&](const PixelRect& c) {
        // List rectangles count rows from the top. Drawn upside down they are mirrored: with a
        // height of 100, rows 10 to 30 start at 100 - 30 = 70 and keep their height of 20.
        return SDL_Rect{c.x0, flipY_ || targetInWindowRows() ? height - c.y1 : c.y0, c.x1 - c.x0, c.y1 - c.y0};
    };
    // No real rectangle has these corners, so the first setClip takes effect.
    PixelRect cur{0, 0, -1, -1};
    auto setClip = [&](const PixelRect& c) {
        if (c == cur) return;
        // Quads in the batch belong to the clip still in force, so they go out before it changes.
        flushBatch();
        cur = c;
        clipTo(renderer_, sdlRect(c));
    };
    // Fills at once and sends no batch itself; its order among batched quads rests on the Flush
    // steps and on setClip.
    auto fillRect = [&](const PixelRect& area, const uint8_t* color) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, color[0], color[1], color[2], color[3]);
        SDL_Rect r = sdlRect(area);
        SDL_RenderFillRect(renderer_, &r);
        filled_ += double(intersect(area, cur).area());
    };
    static const uint8_t kBlack[4] = {0, 0, 0, 255};
    setClip(rect);
    for (const ReplayStep& step : planner_.plan(list, rect, fill, occlude_, width, height, first, end)) {
        switch (step.kind) {
            case ReplayStep::Kind::Fill:
                setClip(step.clip);
                fillRect(step.area, kBlack);
                break;
            case ReplayStep::Kind::Flush:
                flushBatch();
                break;
            case ReplayStep::Kind::Clear:
                setClip(step.clip);
                fillRect(step.area, list.draws[step.draw].color);
                break;
            case ReplayStep::Kind::Draw: {
                const ListedDraw& d = list.draws[step.draw];
                setClip(step.clip);
                submit(static_cast<SDL_Texture*>(d.handle), list.quadsOf(d), d.count, d.blend);
                break;
            }
        }
    }
    flushBatch();
}

// Brings the window or the canvas up to the draws listed so far. A window that keeps its pixels
// gets only the damage. Without a canvas, or when everything changed and allowWindow is set, the
// whole list goes to the window. Otherwise the damage goes to the canvas, and the caller must run
// blitCanvas unless windowHolds_ is set.
bool SdlRenderer::compose(bool allowWindow) {
    flushBatch();
    Size out = getOutputSize();
    const PixelRect whole{0, 0, int(out.width), int(out.height)};
    damage_.clear();
    // On a window that keeps its pixels, new draws at the end of the list (a pop-up opening) are
    // drawn over the pixels kept, once the damage below them is drawn again (up to them). (With a
    // canvas they would cost its copy as well: there the frame goes straight to the window.)
    size_t over = SIZE_MAX;
    // shown_ is compared only while shownValid_ holds. Without a usable comparison partial is
    // false, and each branch below draws everything.
    bool partial = shownValid_ && frameDamage_.find(shown_, now_, whole.x1, whole.y1, windowKeeps_, damage_,
                                                    windowKeeps_ ? &over : nullptr);
    SDL_Texture* canvas = nullptr;
    if (windowKeeps_) {
        // The window's pixels stay from frame to frame: only the damage is drawn, right there.
        if (whole.x1 != keptSize_.x1 || whole.y1 != keptSize_.y1) canvasStale_ = true;
        keptSize_ = whole;
        // over is reset along with the damage, so that a full redraw replays the whole list in one
        // pass.
        if (canvasStale_ || !partial) damage_.assign(1, whole), over = SIZE_MAX;
        SDL_SetRenderTarget(renderer_, nullptr);
        // With over at 12 in a list of 15, draws 0 to 11 are replayed inside each damaged
        // rectangle, then 12 to 14 over the whole window. That second pass has no fill, which
        // would wipe out the pixels kept.
        for (const PixelRect& r : damage_) replay(now_, r, true, 0, over);
        if (over != SIZE_MAX) replay(now_, whole, false, over);
        canvasStale_ = false;
        windowHolds_ = true;
    } else if (!(canvas = ensureCanvas()) || (allowWindow && !partial)) {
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
            // Raised for these replays only: drawNow and the clip rectangles read it, and draws on
            // the window must not be flipped.
            flipY_ = true;
            for (const PixelRect& r : damage_) replay(now_, r, true);
            flipY_ = false;
        }
        canvasStale_ = false;
        // With no damage the canvas is unchanged, so a window that already shows it still does.
        // Any damage makes a new copy due.
        windowHolds_ = damage_.empty() && windowHolds_;
    }
    // This list becomes what the next frame is compared with. Its length is kept in composed_, so
    // a later call in the same frame composes again only after more draws were added.
    shown_.showFrom(now_);
    shownValid_ = true;
    composed_ = now_.draws.size();
    applyTarget();
    return windowKeeps_ || canvas != nullptr;
}

// Ends recording in mid-frame. The list refers to textures and does not hold their pixels, so a
// target it shows must reach the window before it is drawn into again.
void SdlRenderer::breakFrame() {
    if (mode_ != WindowMode::Record) return;
    compose(false);
    if (!windowHolds_) blitCanvas();
    mode_ = WindowMode::Direct;  // the rest of the frame is drawn on the window over it
    // Draws made from here on are in no list, so a window that keeps its pixels has to be redrawn
    // whole next frame. A canvas is not touched by them and still matches its list.
    if (windowKeeps_) canvasStale_ = true;
    now_.clear();
    clearPending_ = false;
    applyTarget();
}

void SdlRenderer::blitCanvas() {
    flushBatch();
    // The framebuffer read below is SDL's for every target of the window's size, and holds the one
    // set last: the canvas is set again first (a frame that drew nothing new on it did not).
    if (gl_.blit && canvasFbo_ >= 0 && canvas_ && canvas_->backendSlot().handle)
        SDL_SetRenderTarget(renderer_, static_cast<SDL_Texture*>(canvas_->backendSlot().handle));
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    windowHolds_ = true;
    Size out = getOutputSize();
    int w = int(out.width), h = int(out.height);
    if (gl_.blit && canvasFbo_ >= 0) {
        // A plain copy of the rows (no shader, no filtering).
        SDL_RenderFlush(renderer_);
        // A framebuffer blit obeys the scissor test, which would cut the copy. It is put back
        // afterwards, since SDL keeps its own record of the OpenGL state.
        bool scissor = gl_.isEnabled(kGlScissorTest);
        if (scissor) gl_.disable(kGlScissorTest);
        gl_.bindFramebuffer(kGlReadFramebuffer, unsigned(canvasFbo_));
        gl_.blit(0, 0, w, h, 0, 0, w, h, kGlColorBufferBit, kGlNearest);
        filled_ += double(w) * double(h);
        gl_.bindFramebuffer(kGlReadFramebuffer, 0);
        if (scissor) gl_.enable(kGlScissorTest);
        return;
    }
    // The canvas holds the window's rows bottom first.
    Quad whole;
    // Texture row v = 0 goes to y = 0, the bottom of the window, as the first row of the canvas
    // holds the window's lowest one.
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
    // The quads are copied, so the caller may reuse its buffer before the batch is sent.
    batch_.insert(batch_.end(), quads, quads + count);
}

// Draws with the target and clip SDL has at this moment, which is why code that changes either
// calls it first.
void SdlRenderer::flushBatch() {
    if (batch_.empty()) return;
    drawNow(batchTexture_, batch_.data(), batch_.size(), batchBlend_);
    batch_.clear();
}

namespace {

// The area of the convex quadrilateral (x, y pairs in order) inside the rectangle [x0, x1] x
// [y0, y1], clipped edge by edge (Sutherland and Hodgman) and measured by the shoelace formula.
double clippedQuadArea(const float* xy, double x0, double y0, double x1, double y1) {
    // Cutting a convex shape along a line adds at most one corner, so four cuts make at most 8 out
    // of 4, well within 16.
    double a[16][2], b[16][2];
    int n = 4;
    for (int i = 0; i < 4; ++i) a[i][0] = xy[2 * i], a[i][1] = xy[2 * i + 1];
    auto clip = [&](int axis, double bound, bool keepBelow) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const double* p = a[i];
            const double* q = a[(i + 1) % n];
            const bool pin = keepBelow ? p[axis] <= bound : p[axis] >= bound;
            const bool qin = keepBelow ? q[axis] <= bound : q[axis] >= bound;
            if (pin) b[m][0] = p[0], b[m][1] = p[1], ++m;
            // The edge crosses the bound, so its ends differ along this axis and the division
            // below is never by zero.
            if (pin != qin) {
                const double t = (bound - p[axis]) / (q[axis] - p[axis]);
                b[m][0] = p[0] + t * (q[0] - p[0]);
                b[m][1] = p[1] + t * (q[1] - p[1]);
                ++m;
            }
        }
        n = m;
        for (int i = 0; i < n; ++i) a[i][0] = b[i][0], a[i][1] = b[i][1];
    };
    clip(0, x0, false);
    clip(0, x1, true);
    clip(1, y0, false);
    clip(1, y1, true);
    // For the corners (0, 0), (4, 0), (4, 2), (0, 2) the sum is 16 and the area 8. The other
    // winding gives -16, hence the change of sign. A shape clipped away has n = 0 and area 0.
    double twice = 0;
    for (int i = 0; i < n; ++i) twice += a[i][0] * a[(i + 1) % n][1] - a[(i + 1) % n][0] * a[i][1];
    return twice < 0 ? -twice / 2 : twice / 2;
}

}  // namespace

void SdlRenderer::drawNow(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend) {
    setBlend(tex, blend);
    // Flipped to SDL's rows by the height of the target the draw goes to (replays draw on the
    // window whatever target the game has pushed).
    int w = 0, h = 0;
    sdlTargetSize(w, h);
    vertices_.fill(quads, count, float(h), flipY_ || targetInWindowRows(), premultiplied_);
    const QuadVertices& v = vertices_;
    // The pixels these quads fill: each within the target and the clip in force.
    const PixelRect box = fillBox(w, h);
    // Overlapping quads are counted each time, so filled_ measures the pixels written and not the
    // area covered. Each quad takes 8 floats in xy, four x, y pairs.
    if (box.x1 > box.x0 && box.y1 > box.y0)
        for (size_t q = 0; q < count; ++q) filled_ += clippedQuadArea(v.xy.data() + 8 * q, box.x0, box.y0, box.x1, box.y1);
    SDL_RenderGeometryRaw(renderer_, tex, v.xy.data(), 2 * sizeof(float), reinterpret_cast<const SDL_Color*>(v.colors.data()),
                          4, tex ? v.uv.data() : nullptr, 2 * sizeof(float), int(count * 4), v.indices.data(),
                          int(count * 6), sizeof(int));
}

void SdlRenderer::sdlTargetSize(int& w, int& h) const {
    SDL_Texture* current = SDL_GetRenderTarget(renderer_);
    if (!current || SDL_QueryTexture(current, nullptr, nullptr, &w, &h) != 0) {
        Size out = getOutputSize();
        w = int(out.width), h = int(out.height);
    }
}

PixelRect SdlRenderer::fillBox(int w, int h) const {
    SDL_Rect box{0, 0, w, h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip, both;
        SDL_RenderGetClipRect(renderer_, &clip);
        // Without an overlap the box is empty, and its callers add nothing to filled_.
        box = SDL_IntersectRect(&box, &clip, &both) ? both : SDL_Rect{0, 0, 0, 0};
    }
    return PixelRect{box.x, box.y, box.x + box.w, box.y + box.h};
}

void SdlRenderer::countClear() {
    int w = 0, h = 0;
    sdlTargetSize(w, h);
    const PixelRect box = fillBox(w, h);
    filled_ += double(std::max(box.x1 - box.x0, 0)) * double(std::max(box.y1 - box.y0, 0));
}

bool SdlRenderer::targetInWindowRows() const {
    // The last test matters when the window or canvas is replayed while a target is pushed: that
    // drawing must not be flipped on the target's account.
    return !targets_.empty() && targets_.back()->hasWindowRows() && premultiplied_ &&
           SDL_GetRenderTarget(renderer_) == static_cast<SDL_Texture*>(targets_.back()->backendSlot().handle);
}

void SdlRenderer::applyTarget() {
    flushBatch();
    SDL_Texture* t = nullptr;
    if (!targets_.empty()) t = static_cast<SDL_Texture*>(targets_.back()->backendSlot().handle);
    SDL_SetRenderTarget(renderer_, t);
    // Keeps clips_ one longer than targets_. A target just pushed gets an empty stack, and after a
    // pop the clips of the outer target are in force again.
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
    // Only the top entry is applied, so nesting rests on clipOf, which pushClip hands the entry
    // below.
    const ClipRect& c = stack.back();
    // With the window's row order the rectangle is mirrored: in a target 200 high, y = 20 and h =
    // 50 become y = 200 - 20 - 50 = 130.
    if (targetInWindowRows())
        clipTo(renderer_, SDL_Rect{c.x, targets_.back()->getHeight() - c.y - c.h, c.w, c.h});
    else
        clipTo(renderer_, SDL_Rect{c.x, c.y, c.w, c.h});
}

void SdlRenderer::pushClip(const Rect& rect) {
    auto& stack = clips_.back();
    stack.push_back(clipOf(rect, getTargetSize().height, stack.empty() ? nullptr : &stack.back()));
    applyClip();
}

void SdlRenderer::popClip() {
    auto& stack = clips_.back();
    // A pop too many does nothing, and it cannot reach the clips of an outer target.
    if (stack.empty()) return;
    stack.pop_back();
    applyClip();
}

bool SdlRenderer::pushTarget(Texture* target) {
    if (!target || target->getKind() != Texture::Kind::Target) return false;
    // The list belongs to the target now on top and is replayed before another one covers it.
    if (!targets_.empty()) flushTargetList();
    flushClear();
    flushBatch();
    // On failure nothing has been pushed, so the caller must not pop.
    if (!prepare(target, true)) return false;
    targets_.push_back(target);
    applyTarget();
    // A target made for this drawing starts transparent; the clear is drawn with what comes next,
    // which may hide it.
    if (target->backendSlot().clearOnFirstUse) {
        target->backendSlot().clearOnFirstUse = false;
        clearTarget(Color4F{0, 0, 0, 0});
    }
    return true;
}

void SdlRenderer::popTarget() {
    if (targets_.empty()) return;
    // Must come before pop_back, since the replay goes to targets_.back().
    flushTargetList();
    flushBatch();
    targets_.pop_back();
    applyTarget();
}

// Notes that the top target is about to change, so a target must be pushed. Each call raises
// drawnInto, even when the clip leaves nothing of the changed area.
void SdlRenderer::touchTarget(const PixelRect& changed, bool clipped) {
    Texture* target = targets_.back();
    Texture::BackendSlot& slot = target->backendSlot();
    // A target shown on the window this frame and drawn into again: the list cannot show both.
    if (mode_ == WindowMode::Record && slot.listedFrame == frameSerial_) breakFrame();
    ++slot.drawnInto;
    // The texels that may have changed (rows from the texture's top: a target with the window's
    // rows holds them bottom first).
    const int h = target->getHeight();
    // Cut to the target, then to the clip, and mirrored last: with a height of 100 and the
    // window's row order, rows 10 to 30 are noted as 70 to 90.
    PixelRect t = intersect(changed, PixelRect{0, 0, target->getWidth(), h});
    if (clipped && !clips_.back().empty()) {
        const ClipRect& c = clips_.back().back();
        t = intersect(t, PixelRect{c.x, c.y, c.x + c.w, c.y + c.h});
    }
    if (target->hasWindowRows() && premultiplied_) t = PixelRect{t.x0, h - t.y1, t.x1, h - t.y0};
    noteTargetChange(target, t, frameSerial_);
}

void SdlRenderer::clearTarget(const Color4F& c) {
    if (targets_.empty() && mode_ == WindowMode::Record) {
        record(nullptr, nullptr, nullptr, 0, BlendMode::Opaque, &c, nullptr, 0);
        return;
    }
    if (!targets_.empty()) {
        touchTarget(PixelRect{0, 0, targets_.back()->getWidth(), targets_.back()->getHeight()}, false);  // (clips do not apply)
        // A clear with any transparency is passed on as not opaque, since what lies under the
        // target would show through it.
        opaque_.noteTargetCleared(targets_.back(), occlude_ && c.a >= 1.0f);
        if (recordTargets_) {
            recordInTarget(nullptr, nullptr, nullptr, 0, BlendMode::Opaque, &c, nullptr, 0);
            return;
        }
    }
    flushBatch();
    if (targets_.empty() && windowKeeps_) canvasStale_ = true;
    if (targets_.empty()) clearPending_ = false;  // this clear replaces the frame's own
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    float a = std::clamp(c.a, 0.0f, 1.0f);
    // Targets hold premultiplied colour even where the window uses straight alpha, so the colour
    // is scaled there in both cases: red at half alpha, (1, 0, 0, 0.5), is written as (0.5, 0, 0,
    // 0.5).
    if (premultiplied_ || !targets_.empty())
        SDL_SetRenderDrawColor(renderer_, colorByte(c.r * a), colorByte(c.g * a), colorByte(c.b * a), colorByte(a));
    else
        SDL_SetRenderDrawColor(renderer_, colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(a));
    SDL_RenderClear(renderer_);
    countClear();
}

void SdlRenderer::finish() {
    if (!targets_.empty()) flushTargetList();
    flushClear();
    flushBatch();
    SDL_RenderFlush(renderer_);
    // SDL_RenderFlush only hands the queued commands to the driver; glFinish waits until they are
    // carried out. It is fetched for OpenGL renderers only, and others go without the wait.
    if (glFinish_) glFinish_();
}

}  // namespace petal
