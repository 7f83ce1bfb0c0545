// The renderer the director draws through in the mivo program: a thin layer over the real backend
// that the program's loop controls.
// - Skipping (headless): frames on the window are not drawn at all, while drawing into render
//   targets (render textures the game fills during a frame) still happens. The loop draws a real
//   frame only when a screenshot or a queued render step needs one.
// - A logical window size (a window scaled to fit the monitor) or a game frame inside the window
//   (a wide window shows the portrait game pillarboxed, see GameFrame.h): the game draws into an
//   off-screen target of its size, which is placed (and scaled) onto the window at the end of the
//   frame, over the window's black clear (the bars).
// - An overlay hook that draws over the finished game frame (the desktop host's banner, overlays).
#pragma once

#include <functional>

#include "GameFrame.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace mivo {

class FrameRenderer : public petal::Renderer {
public:
    // `real` must outlive this. logical: the game's window size.
    FrameRenderer(petal::Renderer& real, petal::Size logical);
    // The game plays in `frame` of a window of `window` logical pixels (the real output shows that
    // window at its own size): the game's size is the frame's.
    FrameRenderer(petal::Renderer& real, const GameFrame& frame, petal::Size window);

    void setSkipping(bool skip) { skipping_ = skip; }
    bool isSkipping() const { return skipping_; }
    bool isFrameHidden() const override { return skipping_; }
    // Draws after the game, on the logical frame, before it is shown.
    void setOverlay(std::function<void(petal::Renderer&)> overlay) { overlay_ = std::move(overlay); }

    const char* getName() const override { return real_.getName(); }
    petal::Size getOutputSize() const override { return logical_; }
    void beginFrame() override;
    void endFrame() override;
    void drawQuads(petal::Texture* texture, const petal::Quad* quads, size_t count, petal::BlendMode blend) override;
    bool pushTarget(petal::Texture* target) override;
    void popTarget() override;
    petal::Size getTargetSize() const override;
    void clearTarget(const petal::Color4F& color) override;
    void pushClip(const petal::Rect& rect) override { real_.pushClip(rect); }
    void popClip() override { real_.popClip(); }
    petal::RefPtr<petal::Image> readPixels() override;
    bool readPixelsTo(uint8_t* dst, size_t pitch) override;
    bool readPixelsAsHeld(uint8_t* dst, size_t pitch, bool& fromBottom) override {
        return real_.readPixelsAsHeld(dst, pitch, fromBottom);
    }
    void finish() override { real_.finish(); }
    // Scroll views keep their content as on the real renderer while the frame is the window itself.
    bool keepsScrollContent() const override { return !scaled() && real_.keepsScrollContent(); }
    const petal::Quad* visibleQuads(petal::Texture* texture, const petal::Quad* quads, size_t& count,
                                    petal::BlendMode blend) override {
        return real_.visibleQuads(texture, quads, count, blend);
    }
    void addOccluders(const petal::ListedDraw& d, const petal::Texture* texture, const petal::Quad* quads, size_t count,
                      int w, int h, petal::DisplayList& list, long minArea) const override {
        real_.addOccluders(d, texture, quads, count, w, h, list, minArea);
    }

    petal::Renderer& real() { return real_; }

private:
    bool scaled() const { return logicalTarget_ != nullptr; }
    bool drawingToWindow() const { return depth_ == 0; }

    petal::Renderer& real_;
    petal::Size logical_;
    petal::RefPtr<petal::Texture> logicalTarget_;  // only when the window is scaled or the frame is a part of it
    // Where the game's frame lands on the window, as shares of its width and height (y up).
    float left_ = 0, right_ = 1, bottom_ = 0, top_ = 1;
    bool skipping_ = false;
    bool inFrame_ = false;
    int depth_ = 0;  // render targets pushed by the game
    std::function<void(petal::Renderer&)> overlay_;
};

}  // namespace mivo
