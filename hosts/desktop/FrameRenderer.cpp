/*
 * Carries the game's drawing to the real renderer between beginFrame and endFrame, directly or
 * through an off-screen target that endFrame places on the window. The depth_ count covers the
 * game's own pushed targets; at zero a draw is meant for the window, and those are the draws
 * skipping drops. Both frame calls test skipping_ to pair their calls on the real renderer, so it
 * must keep its value between them.
 */
#include "FrameRenderer.h"

#include <algorithm>

#include "core/Log.h"
#include "render/Image.h"

namespace mivo {

using namespace petal;

FrameRenderer::FrameRenderer(Renderer& real, Size logical) : FrameRenderer(real, GameFrame{}, logical) {}

FrameRenderer::FrameRenderer(Renderer& real, const GameFrame& frame, Size window) : real_(real), logical_(window) {
    if (frame.pillarboxed) {
        logical_ = Size{static_cast<float>(frame.width), static_cast<float>(frame.height)};
        float w = std::max(window.width, 1.0f), h = std::max(window.height, 1.0f);
        // Shares survive an output of another size. A 1000x800 window with a 450 pixel frame at x
        // 275 gives left 0.275 and right 0.725; y is flipped, so top is 1 and bottom 0.
        left_ = static_cast<float>(frame.x) / w;
        right_ = static_cast<float>(frame.x + frame.width) / w;
        top_ = (h - static_cast<float>(frame.y)) / h;
        bottom_ = (h - static_cast<float>(frame.y + frame.height)) / h;
    }
    const Size logical = logical_;
    Size out = real_.getOutputSize();
    if (frame.pillarboxed || out.width != logical.width || out.height != logical.height) {
        logicalTarget_ = Texture::createTarget(static_cast<int>(logical.width), static_cast<int>(logical.height));
        if (!logicalTarget_)
            logWarn("mivo", "cannot make the %dx%d frame target; drawing unscaled", static_cast<int>(logical.width),
                    static_cast<int>(logical.height));
    }
}

void FrameRenderer::beginFrame() {
    inFrame_ = true;
    depth_ = 0;
    if (skipping_) return;
    real_.beginFrame();
    // Pushed on real_ directly, so depth_ stays 0: the game's draws still count as window draws,
    // and its popTarget cannot remove this target.
    if (scaled() && real_.pushTarget(logicalTarget_.get())) {
        real_.clearTarget(Color4F{0, 0, 0, 1});
    }
}

void FrameRenderer::endFrame() {
    // Unbalanced pushes of the game are closed here so the frame can be shown.
    while (depth_ > 0) popTarget();
    inFrame_ = false;
    if (skipping_) return;
    if (overlay_) overlay_(*this);
    if (scaled()) {
        real_.popTarget();
        Size out = real_.getOutputSize();
        float l = left_ * out.width, r = right_ * out.width, b = bottom_ * out.height, t = top_ * out.height;
        Quad q;
        // Texture v runs down while window y runs up, so the bottom corners take v 1.
        q.v[0] = TexVertex{Vec2{l, b}, Vec2{0, 1}};
        q.v[1] = TexVertex{Vec2{r, b}, Vec2{1, 1}};
        q.v[2] = TexVertex{Vec2{r, t}, Vec2{1, 0}};
        q.v[3] = TexVertex{Vec2{l, t}, Vec2{0, 0}};
        real_.drawQuad(logicalTarget_.get(), q, BlendMode::Normal);
    }
    real_.endFrame();
    ++frames_;
}

void FrameRenderer::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    if (skipping_ && drawingToWindow()) return;
    real_.drawQuads(texture, quads, count, blend);
}

bool FrameRenderer::pushTarget(Texture* target) {
    // A failed push leaves depth_ unchanged, so it needs no matching pop.
    if (!real_.pushTarget(target)) return false;
    ++depth_;
    return true;
}

void FrameRenderer::popTarget() {
    if (depth_ == 0) return;
    real_.popTarget();
    --depth_;
}

Size FrameRenderer::getTargetSize() const { return depth_ > 0 ? real_.getTargetSize() : logical_; }

void FrameRenderer::clearTarget(const Color4F& color) {
    if (skipping_ && drawingToWindow()) return;
    real_.clearTarget(color);
}

RefPtr<Image> FrameRenderer::readPixels() { return real_.readPixels(); }
bool FrameRenderer::readPixelsTo(uint8_t* dst, size_t pitch) { return real_.readPixelsTo(dst, pitch); }

}  // namespace mivo
