// The SDL2 renderer backend: SDL_RenderGeometry on SDL's OpenGL renderers (in a window, or
// headless on the "offscreen" video driver with Mesa), SDL's software renderer as last resort.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    bool keepDraws = true;  // retain frames: redraw only what changed (see SdlRenderer); off: the list drawn whole every frame
    bool occlude = true;  // leave out the parts of listed draws hidden under later opaque ones; off for comparisons
    bool useWindowPixels = true;  // draw only the damage on a window that keeps its pixels (headless); else a canvas
    bool blitCanvas = true;  // copy the retained frame to the window by a framebuffer blit when OpenGL has one
    bool trimTransparent = true;  // draw pictures only over their visible columns (see trimToVisible); off for comparisons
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
    void finish() override;

    // True when textures hold premultiplied alpha on the GPU (every OpenGL renderer).
    bool usesPremultipliedAlpha() const { return premultiplied_; }
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    SDL_Window* getWindow() const { return window_; }

    // Uploads the texture now if it is not on the GPU yet or is out of date.
    SDL_Texture* prepare(Texture* texture);

private:
    friend std::unique_ptr<SdlRenderer> createSdlRenderer(SDL_Window*, const SdlRendererOptions&);
    friend std::unique_ptr<SdlRenderer> createHeadlessRenderer(int, int, const SdlRendererOptions&);
    SdlRenderer() = default;

    void releaseTexture(Texture* texture, void* handle) override;
    void applyTarget();
    // The window's clear of beginFrame, done before the first thing drawn that does not cover it.
    void flushClear();
    bool coversWindow(const Quad* quads, size_t count) const;
    // Queues a draw; consecutive draws with the same texture and blend are handed over as one.
    void submit(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);
    // Hands the queued draws to SDL; done before anything else reaches SDL.
    void flushBatch();
    void drawNow(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);
    std::vector<Quad> batch_;
    SDL_Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    // The quads cut down to the part of the picture that is not fully transparent (llvmpipe pays
    // for every covered pixel); quads with nothing visible are left out. May return trimmed_.
    const Quad* trimToVisible(Texture* texture, const Quad* quads, size_t& count);
    std::vector<Quad> trimmed_;

    // Retained frames (docs/rendering.md). Between beginFrame and endFrame the window's draws are
    // recorded as a display list (texture and its content version, blend, quads, the clip in
    // force) and drawn at the end of the frame: only the damage, where draws of this frame and the
    // last differ after an order-keeping alignment of the two lists, is drawn again, under a clip,
    // with the draws that reach it. A pixel outside every unmatched draw is covered by the same
    // draws in the same order in both frames, so it keeps its colour. The last frame is kept on
    // the window itself when its pixels stay (the headless pbuffer), else in a window-sized canvas
    // copied to the window once a frame. Wherever the list is drawn, a draw is drawn only under
    // clips round the parts later opaque draws (pictures at full opacity, clears) paint over.
    struct IRect {
        int x0, y0, x1, y1;  // SDL pixels (top-left origin), [x0, x1) x [y0, y1)
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    };
    struct ClipRect {
        int x, y, w, h;  // SDL coordinates (top-left origin)
    };
    struct Draw {
        const Texture* texture;  // not owned; goneTexture() once the texture went away
        uint64_t version;        // the picture's version, or how often the target was drawn into
        SDL_Texture* handle;
        BlendMode blend;
        bool clear;  // a clear of the window to `color` (clips do not apply)
        bool clipped;
        bool covers;  // an opaque picture over the whole window (no clear needed below it)
        ClipRect clip;
        uint8_t color[4];
        size_t first, count;  // quads in the list's pool
        size_t occFirst, occCount;  // rectangles the draw paints over whatever lies below (list's occluders)
        IRect bounds;         // every pixel the draw can change
        uint64_t hash;
    };
    struct DisplayList {
        std::vector<Draw> draws;
        std::vector<Quad> quads;
        std::vector<IRect> occluders;
        void clear() {
            draws.clear();
            quads.clear();
            occluders.clear();
        }
    };
    enum class WindowMode {
        Direct,  // window draws go to the window (no frame, retaining off, or the list broken off)
        Record,  // window draws are recorded in now_
    };
    // Stands in the shown list for a texture that went away: draws of it match no draw.
    static const Texture* goneTexture();
    static bool sameDraw(const DisplayList& a, const Draw& da, const DisplayList& b, const Draw& db);
    // `whole`: the quads before trimming (where the draw covers what lies below is found on them).
    void record(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend,
                const Color4F* clearColor, const Quad* whole, size_t wholeCount);
    // The rectangles where now_ differs from shown_ (few, merged); false when that is the whole window.
    bool findDamage(std::vector<IRect>& rects);
    // Every pixel the quads of a draw can touch (within its clip and a w x h window).
    static IRect quadBounds(const Draw& d, const Quad* quads, size_t count, int w, int h);
    // Adds the damage of two draws that differ only in their quads: the quads not in both. False
    // when that is not worth finding out (the caller takes the draws' whole bounds).
    template <class Add>
    bool addMovedQuads(const Draw& was, const Draw& now, const IRect& whole, Add&& add);
    // Adds the damage of a matched draw whose texture changed between the two frames.
    template <class Add>
    void addChanged(const Draw& was, const Draw& now, int height, Add&& add);
    // Brings the canvas (or, when allowed and everything changed, the window) to now_. False if
    // there is no canvas; now_ was then drawn on the window.
    bool compose(bool allowWindow);
    // Draws a list's draws that reach the rectangle, clipped to it, on the current SDL target;
    // the parts of a draw that later opaque draws paint over are left out.
    void replay(const DisplayList& list, const IRect& rect, bool fill);
    // The rectangles where a picture drawn at full opacity paints over what lies below (texels
    // whose filtered samples are opaque), a few per picture, in texels; kept per uploaded picture.
    std::unordered_map<const Texture*, std::vector<IRect>> opaqueTexels_;
    // (A render target: its whole rectangle while every pixel of it is opaque.)
    void addOccluders(const Texture* texture, const Quad* quads, size_t count, Draw& d);
    // Notes whether a draw into the current target leaves every pixel of it opaque.
    void noteTargetOpacity(Texture* texture, const Quad* quads, size_t count, BlendMode blend);
    std::vector<IRect> pieces_, piecesNext_, above_;
    std::vector<std::pair<size_t, IRect>> rectOccluders_;
    // Puts the frame so far on the window and draws the rest there (a texture of the list goes
    // away or changes before the frame ends).
    void breakFrame();
    // Notes that the current target's pixels change (drawn into or cleared; reading it is not).
    void touchTarget();
    SDL_Texture* ensureCanvas();
    void blitCanvas();
    bool flipY_ = false;  // drawing into the canvas: rows in the window's order
    mutable Size windowSize_;
public:
    struct GlProcs {
        void (*blit)(int, int, int, int, int, int, int, int, unsigned, unsigned) = nullptr;
        void (*bindFramebuffer)(unsigned, unsigned) = nullptr;
        void (*getIntegerv)(unsigned, int*) = nullptr;
        unsigned char (*isEnabled)(unsigned) = nullptr;
        void (*enable)(unsigned) = nullptr;
        void (*disable)(unsigned) = nullptr;
    };

private:
    GlProcs gl_;
    int canvasFbo_ = -1;
    bool windowKeeps_ = false;  // the window keeps its pixels between frames: it is the canvas
    IRect keptSize_{0, 0, 0, 0};
    WindowMode mode_ = WindowMode::Direct;
    uint64_t frameSerial_ = 0;
    DisplayList now_, shown_;  // this frame's list; the list the canvas (or window) shows
    bool shownValid_ = false;  // shown_ can be compared with (no texture of it went away)
    bool canvasStale_ = true;  // the canvas does not hold shown_ (shown_ was drawn on the window)
    bool windowHolds_ = false; // the window shows the list composed last
    size_t composed_ = SIZE_MAX;  // now_'s size when the canvas last got it this frame
    RefPtr<Texture> canvas_;
    std::vector<uint16_t> lcs_;
    std::vector<IRect> damage_;
    bool keepDraws_ = true;
    bool recordDraws_ = true;
    bool occlude_ = true;
    bool trimTransparent_ = true;
    bool setBlend(SDL_Texture* tex, BlendMode blend);

    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    bool ownsVideo_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::string name_;
    bool premultiplied_ = false;
    bool clearPending_ = false;
    std::vector<Texture*> targets_;
    // One clip stack per target level; [0] is the window.
    std::vector<std::vector<ClipRect>> clips_{1};
    void applyClip();
    std::unordered_set<Texture*> textures_;
    std::vector<float> xy_, uv_;
    std::vector<uint8_t> colors_;
    std::vector<int> indices_;
    std::vector<uint8_t> scratch_;
    void (*glFinish_)() = nullptr;  // the GL context's glFinish, when the renderer is an OpenGL one
};

// A renderer for an existing window; the window stays the caller's. Prefers "opengl", then
// "opengles2"; falls back to "software" with a log line. Null if SDL cannot make any renderer.
std::unique_ptr<SdlRenderer> createSdlRenderer(SDL_Window* window, const SdlRendererOptions& options = {});

// A renderer with no display: SDL's "offscreen" video driver (when video is not initialised yet)
// and a hidden w x h window with an OpenGL context from Mesa. Owns the window.
std::unique_ptr<SdlRenderer> createHeadlessRenderer(int w, int h, const SdlRendererOptions& options = {});

}  // namespace petal
