#include "render/Renderer.h"

#include <deque>

#include "render/Image.h"
#include "render/Texture.h"

namespace petal {

namespace {
std::deque<std::function<void(Renderer&)>>& steps() {
    static std::deque<std::function<void(Renderer&)>> q;
    return q;
}
}  // namespace

void Renderer::queueRenderStep(std::function<void(Renderer&)> step) {
    if (step) steps().push_back(std::move(step));
}

size_t Renderer::pendingRenderSteps() { return steps().size(); }

void Renderer::clearRenderSteps() { steps().clear(); }

void Renderer::runRenderSteps() {
    // Only the steps queued before this frame ended run now; steps queued by a step wait a frame.
    auto pending = std::move(steps());
    steps().clear();
    for (auto& s : pending) s(*this);
}

RefPtr<Image> Renderer::readTarget(Texture* target) {
    if (!target || !pushTarget(target)) return nullptr;
    RefPtr<Image> img = readPixels();
    popTarget();
    return img;
}

}  // namespace petal
