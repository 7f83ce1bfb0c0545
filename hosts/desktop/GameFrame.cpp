#include "GameFrame.h"

#include <algorithm>

#include "core/Log.h"

namespace mivo {

using namespace petal;

GameFrame GameFrame::forWindow(int windowWidth, int windowHeight) {
    GameFrame f;
    f.width = std::max(windowWidth, 1);
    f.height = std::max(windowHeight, 1);
    if (f.width < f.height) return f;
    // 9:16 of the height, to the nearest pixel.
    int w = std::clamp((f.height * 9 + 8) / 16, 1, f.width);
    f.x = (f.width - w) / 2;
    f.width = w;
    f.pillarboxed = true;
    return f;
}

bool GameFrame::contains(float wx, float wy) const {
    return wx >= static_cast<float>(x) && wx < static_cast<float>(x + width) && wy >= static_cast<float>(y) &&
           wy < static_cast<float>(y + height);
}

void GameFrame::toFrame(float wx, float wy, float& fx, float& fy) const {
    fx = std::clamp(wx - static_cast<float>(x), 0.0f, static_cast<float>(width) - 1.0f);
    fy = std::clamp(wy - static_cast<float>(y), 0.0f, static_cast<float>(height) - 1.0f);
}

PillarboxRenderer::PillarboxRenderer(Renderer& real, GameFrame frame, Size window)
    : real_(real), frame_(frame), window_(window) {
    target_ = Texture::createTarget(frame.width, frame.height);
    if (!target_)
        logWarn("mivo", "cannot make the %dx%d game frame target; drawing without bars", frame.width, frame.height);
}

Size PillarboxRenderer::getOutputSize() const {
    return Size{static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
}

void PillarboxRenderer::beginFrame() {
    depth_ = 0;
    real_.beginFrame();  // the whole window black: the bars
    framePushed_ = target_ && real_.pushTarget(target_.get());
    if (framePushed_) real_.clearTarget(Color4F{0, 0, 0, 1});
}

void PillarboxRenderer::endFrame() {
    while (depth_ > 0) popTarget();
    if (framePushed_) {
        real_.popTarget();
        framePushed_ = false;
        // The frame's place in the window, y up, in the real output's pixels.
        Size out = real_.getOutputSize();
        float sx = out.width / std::max(window_.width, 1.0f), sy = out.height / std::max(window_.height, 1.0f);
        float left = static_cast<float>(frame_.x) * sx, right = static_cast<float>(frame_.x + frame_.width) * sx;
        float top = (window_.height - static_cast<float>(frame_.y)) * sy;
        float bottom = (window_.height - static_cast<float>(frame_.y + frame_.height)) * sy;
        Quad q;
        q.v[0] = TexVertex{Vec2{left, bottom}, Vec2{0, 1}};
        q.v[1] = TexVertex{Vec2{right, bottom}, Vec2{1, 1}};
        q.v[2] = TexVertex{Vec2{right, top}, Vec2{1, 0}};
        q.v[3] = TexVertex{Vec2{left, top}, Vec2{0, 0}};
        real_.drawQuad(target_.get(), q, BlendMode::Normal);
    }
    real_.endFrame();
    ++frames_;
}

bool PillarboxRenderer::pushTarget(Texture* target) {
    if (!real_.pushTarget(target)) return false;
    ++depth_;
    return true;
}

void PillarboxRenderer::popTarget() {
    if (depth_ == 0) return;
    real_.popTarget();
    --depth_;
}

}  // namespace mivo
