// The SDL2 renderer backend: SDL_RenderGeometry on SDL's OpenGL renderers (in a window, or
// headless on the "offscreen" video driver with Mesa), SDL's software renderer as last resort.
// It records the window's draws into a display list and draws what the backend-free frame logic
// (render/DisplayList.h, FrameDamage.h, Occlusion.h, PictureAnalysis.h) finds is to be drawn; how
// retained frames work is in docs/rendering.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "render/DisplayList.h"
#include "render/FrameDamage.h"
#include "render/Occlusion.h"
#include "render/PixelRect.h"
#include "render/QuadVertices.h"
#include "render/Renderer.h"
#include "render/Texture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace petal {

struct SdlRendererOptions {
    bool forceSoftware = false;  // skip the OpenGL renderers (comparisons, last-resort checks)
    bool vsync = false;
    bool recordDraws = true;  // window draws kept as the frame's display list, drawn at its end; off: drawn as they come
    bool keepDraws = true;  // retain frames: redraw only what changed (docs/rendering.md); off: the list drawn whole every frame
    bool occlude = true;  // leave out the parts of listed draws hidden under later opaque ones; off for comparisons
    bool useWindowPixels = true;  // draw only the damage on a window that keeps its pixels (headless); else a canvas
    bool blitCanvas = true;  // copy the retained frame to the window by a framebuffer blit when OpenGL has one
    bool trimTransparent = true;  // draw pictures only over their visible columns (see render/PictureAnalysis.h); off for comparisons
    bool keepScrollContent = true;  // scroll views keep their content in targets of their own (with keepDraws); off for comparisons
};

class SdlRenderer : public Renderer, private Texture::BackendOwner {
public:
    ~SdlRenderer() override;

    const char* getName() const override { return name_.c_str(); }
    Size getOutputSize() const override;
    void beginFrame() override;
    void endFrame() override;
    void drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) override;
    bool pushTarget(Texture* target) override;
    void popTarget() override;
    Size getTargetSize() const override;
    void clearTarget(const Color4F& color) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    RefPtr<Image> readPixels() override;
    bool readPixelsTo(uint8_t* dst, size_t pitch) override;
    bool readPixelsAsHeld(uint8_t* dst, size_t pitch, bool& fromBottom) override;
    void finish() override;
    const Quad* visibleQuads(Texture* texture, const Quad* quads, size_t& count, BlendMode blend) override;
    void addOccluders(const ListedDraw& d, const Texture* texture, const Quad* quads, size_t count, int w, int h,
                      DisplayList& list, long minArea) const override {
        if (occlude_) opaque_.addOccluders(d, texture, quads, count, w, h, list, minArea);
    }
    bool keepsScrollContent() const override { return keepScrollContent_ && keepDraws_ && recordDraws_ && premultiplied_; }

    // True when textures hold premultiplied alpha on the GPU (every OpenGL renderer).
    bool usesPremultipliedAlpha() const { return premultiplied_; }
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    SDL_Window* getWindow() const { return window_; }

    // Uploads the texture now if it is not on the GPU yet or is out of date.
    SDL_Texture* prepare(Texture* texture, bool drawingInto = false);
    // Clears a target made but not cleared yet to transparent at once (it is used before it is
    // drawn into).
    void clearNewTarget(Texture* target);
    // The bytes of the GPU copies alive (4 a texel). A picture whose pixels are all alike is kept
    // as a single texel: every sample of it filters to that colour, so it draws the same.
    size_t getTextureBytes() const { return textureBytes_; }

private:
    friend std::unique_ptr<SdlRenderer> createSdlRenderer(SDL_Window*, const SdlRendererOptions&);
    friend std::unique_ptr<SdlRenderer> createHeadlessRenderer(int, int, const SdlRendererOptions&);
    SdlRenderer() = default;

    // The OpenGL calls the canvas copy needs (a framebuffer blit), when the context has them.
    struct GlProcs {
        void (*blit)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;
        void (*bindFramebuffer)(unsigned, unsigned) = nullptr;
        void (*getIntegerv)(unsigned, int*) = nullptr;
        unsigned char (*isEnabled)(unsigned) = nullptr;
        void (*enable)(unsigned) = nullptr;
        void (*disable)(unsigned) = nullptr;
    };
    // Window draws go to the window (no frame, retaining off, or the list broken off), or are
    // recorded in now_ and drawn at the end of the frame (retained frames, docs/rendering.md).
    enum class WindowMode { Direct, Record };

    void releaseTexture(Texture* texture, void* handle) override;
    // Leaves the target's storage attached to nothing of SDL's before it is deleted.
    void detachTarget(SDL_Texture* tex);
    // The texture's GPU copy made (a target's cleared to transparent); null on failure (logged once).
    SDL_Texture* createGpuCopy(Texture* texture);
    // An SDL texture of the texture's size, or of one texel (counted in textureBytes_); null on failure (logged).
    SDL_Texture* makeSdlTexture(Texture* texture, bool target, bool singleTexel);
    // A picture's pixels uploaded (only what changed where that is known), and what the frame
    // logic learns from them noted; false when it has no pixels to give.
    bool upload(Texture* texture, SDL_Texture* sdlTex);
    void applyTarget();
    // What of `quads` of `texture` can change a pixel: an opaque picture at full opacity with the
    // normal blend is drawn as Opaque, a blended draw is cut to the picture's visible columns (into
    // `scratch`, which the answer may point into).
    const Quad* visiblePart(Texture* texture, const Quad* quads, size_t& count, BlendMode& blend,
                            std::vector<Quad>& scratch) const;
    // The size of the target SDL draws into now (the window's when none).
    void sdlTargetSize(int& w, int& h) const;
    // That target's rectangle, of w x h, within the clip in force, in SDL's coordinates.
    PixelRect fillBox(int w, int h) const;
    // Counts a clear of the current target (within the clip) as filled pixels.
    void countClear();
    void applyClip();
    // The game's current target keeps its rows in the window's order (drawn upside down, as the canvas).
    bool targetInWindowRows() const;
    // The window's clear of beginFrame, done before the first thing drawn that does not cover it.
    void flushClear();
    bool coversWindow(const Quad* quads, size_t count) const;
    // Queues a draw; consecutive draws with the same texture and blend are handed over as one.
    void submit(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);
    // Hands the queued draws to SDL; done before anything else reaches SDL.
    void flushBatch();
    void drawNow(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);
    bool setBlend(SDL_Texture* tex, BlendMode blend);
    // Adds a window draw (or, with `clearColor`, a clear) to now_; `whole`: the quads before
    // trimming (where the draw paints over what lies below is found on them).
    void record(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                const Color4F* clearColor, const Quad* whole, size_t wholeCount);
    // Brings the canvas (or, when allowed and everything changed, the window) to now_. False if
    // there is no canvas; now_ was then drawn on the window.
    bool compose(bool allowWindow);
    // Draws a list (its draws from `first` up to `end`) within a rectangle on the current SDL
    // target, as the planner says (w x h: the target's size; 0: the window's).
    void replay(const DisplayList& list, const PixelRect& rect, bool fill, size_t first = 0, size_t end = SIZE_MAX,
                int w = 0, int h = 0);
    // Adds a draw (or, with `clearColor`, a clear) into the top render target to targetList_.
    void recordInTarget(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                        const Color4F* clearColor, const Quad* whole, size_t wholeCount);
    // Draws targetList_ into the top render target, leaving out what later draws there hide.
    void flushTargetList();
    bool targetListUses(const Texture* texture) const;
    // Puts the frame so far on the window and draws the rest there (a texture of the list goes
    // away or changes before the frame ends).
    void breakFrame();
    // Notes that the current target's pixels change (drawn into or cleared; reading it is not),
    // within `changed` (rows from its top, y up as drawn) and, when `clipped`, the clip in force.
    void touchTarget(const PixelRect& changed, bool clipped);
    SDL_Texture* ensureCanvas();
    void blitCanvas();
    // Before a read-back: the window brought up to the frame's draws, pending draws handed over.
    void bringUpToDate();

    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    bool ownsVideo_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::string name_;
    bool premultiplied_ = false;
    void (*glFinish_)() = nullptr;  // the GL context's glFinish, when the renderer is an OpenGL one
    // The window read straight (the "opengl" renderer): glReadPixels, glPixelStorei, glGetError.
    void (*glReadPixels_)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
    void (*glPixelStorei_)(unsigned, int) = nullptr;
    unsigned (*glGetError_)() = nullptr;
    GlProcs gl_;
    bool keepDraws_ = true;
    bool recordDraws_ = true;
    bool occlude_ = true;
    bool trimTransparent_ = true;
    bool recordTargets_ = false;  // draws into a render target kept until it changes, then drawn with hidden parts left out
    bool keepScrollContent_ = true;
    std::vector<Quad> trimmedForCaller_;  // visibleQuads' answer
    mutable Size windowSize_;
    std::unordered_set<Texture*> textures_;  // the textures with a GPU copy of this renderer
    size_t textureBytes_ = 0;
    void (*glFramebufferTexture2D_)(unsigned, unsigned, unsigned, unsigned, int) = nullptr;

    std::vector<Texture*> targets_;
    std::vector<std::vector<ClipRect>> clips_{1};  // one clip stack per target level; [0] is the window
    bool clearPending_ = false;
    std::vector<Quad> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    std::vector<Quad> trimmed_;  // a draw's quads cut to the picture's visible columns
    QuadVertices vertices_;  // the arrays handed to SDL
    std::vector<uint8_t> scratch_;  // premultiplied texels of a partial upload

    // Retained frames.
    WindowMode mode_ = WindowMode::Direct;
    uint64_t frameSerial_ = 0;
    DisplayList now_, shown_;  // this frame's list; the list the canvas (or window) shows
    bool shownValid_ = false;  // shown_ can be compared with (no texture of it went away)
    bool windowKeeps_ = false;  // the window keeps its pixels between frames: it is the canvas
    bool canvasStale_ = true;   // the canvas does not hold shown_ (shown_ was drawn on the window)
    bool windowHolds_ = false;  // the window shows the list composed last
    size_t composed_ = SIZE_MAX;  // now_'s size when the canvas last got it this frame
    PixelRect keptSize_{0, 0, 0, 0};  // the window's size when it last kept a frame
    RefPtr<Texture> canvas_;
    int canvasFbo_ = -1;
    bool flipY_ = false;  // drawing into the canvas: rows in the window's order
    FrameDamage frameDamage_;
    std::vector<PixelRect> damage_;
    OpaqueAreas opaque_;
    ReplayPlanner planner_;
    DisplayList targetList_;  // the top render target's draws not drawn yet
};

// A renderer for an existing window; the window stays the caller's. Prefers "opengl", then
// "opengles2"; falls back to "software" with a log line. Null if SDL cannot make any renderer.
std::unique_ptr<SdlRenderer> createSdlRenderer(SDL_Window* window, const SdlRendererOptions& options = {});

// A renderer with no display: SDL's "offscreen" video driver (when video is not initialised yet)
// and a hidden w x h window with an OpenGL context from Mesa. Owns the window.
std::unique_ptr<SdlRenderer> createHeadlessRenderer(int w, int h, const SdlRendererOptions& options = {});

}  // namespace petal
