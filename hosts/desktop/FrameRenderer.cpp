#include "FrameRenderer.h"

#include "core/Log.h"
#include "render/Image.h"

namespace mivo {

using namespace petal;

FrameRenderer::FrameRenderer(Renderer& real, Size logical) : real_(real), logical_(logical) {
    Size out = real_.getOutputSize();
    if (out.width != logical.width || out.height != logical.height) {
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
        Quad q;
        q.v[0] = TexVertex{Vec2{0, 0}, Vec2{0, 1}};
        q.v[1] = TexVertex{Vec2{out.width, 0}, Vec2{1, 1}};
        q.v[2] = TexVertex{Vec2{out.width, out.height}, Vec2{1, 0}};
        q.v[3] = TexVertex{Vec2{0, out.height}, Vec2{0, 0}};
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

}  // namespace mivo
