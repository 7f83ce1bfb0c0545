/*
 * Stores each non-empty draw with its own copy of the quads and the target in force, so tests can
 * inspect a frame after it ends. beginFrame empties that list but leaves pushed targets in place,
 * so pushes and pops must balance across frames.
 */
#include "render/null/NullRenderer.h"

#include "render/Image.h"
#include "render/Texture.h"

namespace petal {

NullRenderer::NullRenderer(Size output) : output_(output) {}

void NullRenderer::beginFrame() { calls_.clear(); }

void NullRenderer::endFrame() {
    // The steps run before frames_ goes up and can still add draws to this frame's list.
    runRenderSteps();
    ++frames_;
}

void NullRenderer::drawQuads(Texture* texture, const Quad* quads, size_t count, BlendMode blend) {
    if (count == 0) return;
    calls_.push_back(DrawCall{texture, targets_.empty() ? nullptr : targets_.back(), blend,
                              std::vector<Quad>(quads, quads + count)});
}

bool NullRenderer::pushTarget(Texture* target) {
    if (!target || target->getKind() != Texture::Kind::Target) return false;
    targets_.push_back(target);
    return true;
}

void NullRenderer::popTarget() {
    // An unmatched pop does nothing.
    if (!targets_.empty()) targets_.pop_back();
}

Size NullRenderer::getTargetSize() const { return targets_.empty() ? output_ : targets_.back()->getContentSize(); }

void NullRenderer::clearTarget(const Color4F&) {}

RefPtr<Image> NullRenderer::readPixels() {
    Size s = getTargetSize();
    return Image::create(int(s.width), int(s.height));
}

size_t NullRenderer::getQuadCount() const {
    size_t n = 0;
    for (auto& c : calls_) n += c.quads.size();
    return n;
}

std::unique_ptr<Renderer> createNullRenderer(Size output) { return std::make_unique<NullRenderer>(output); }

}  // namespace petal
