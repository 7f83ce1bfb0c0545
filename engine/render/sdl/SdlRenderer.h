// The SDL2 renderer backend: SDL_RenderGeometry on SDL's OpenGL renderers (in a window, or
// headless on the "offscreen" video driver with Mesa), SDL's software renderer as last resort.
#pragma once

#include <memory>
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
    bool keepDraws = true;  // keep unchanged draws in a copy of the window (see SdlRenderer); off for comparisons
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
    void submit(SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);

    // Kept draws. The draws a frame starts with on the window, from an opaque picture covering it
    // (a screen's background) to the first draw into a target, clip, clear or read-back, are held
    // back until that point. Those that were the same in the last frame and lie clear of every
    // earlier draw that is not kept are drawn once into a window-sized copy; while that still holds,
    // a frame draws the copy 1:1 with nearest sampling (the same pixels) and over it only the draws
    // that changed, which lie clear of every kept draw above them. Otherwise the held draws are
    // drawn as they are.
    struct LeadingDraw {
        const Texture* texture;  // not owned; forgotten when its GPU copy is released
        uint64_t version;
        SDL_Texture* handle;
        BlendMode blend;
        std::vector<Quad> quads;
        int steady = 0;  // frames in a row before this one with the same draw at this place
    };
    struct Box {
        float x0, y0, x1, y1;
    };
    static bool sameDraw(const LeadingDraw& a, const LeadingDraw& b);
    static Box boundsOf(const LeadingDraw& d);
    static bool overlaps(const Box& a, const Box& b);
    // False when the draw is held back.
    bool holdOrRecord(Texture* texture, SDL_Texture* tex, const Quad* quads, size_t count, BlendMode blend);
    bool copyStillHolds() const;
    void endLeading();
    void keepLeadingDraws();
    std::vector<LeadingDraw> last_, now_;
    std::vector<bool> kept_;  // which of last_'s first draws copy_ holds (empty: none)
    bool keepDraws_ = true;
    bool leading_ = false;    // this frame's window draws are still its leading run
    bool copyHeld_ = false;   // this frame drew copy_ in place of the kept draws
    RefPtr<Texture> copy_;
    bool setBlend(SDL_Texture* tex, BlendMode blend);

    SDL_Window* window_ = nullptr;
    bool ownsWindow_ = false;
    bool ownsVideo_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::string name_;
    bool premultiplied_ = false;
    bool clearPending_ = false;
    std::vector<Texture*> targets_;
    struct ClipRect {
        int x, y, w, h;  // SDL coordinates (top-left origin)
    };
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
