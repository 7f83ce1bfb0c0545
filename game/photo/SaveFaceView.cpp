#include "photo/SaveFaceView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "core/Director.h"
#include "framework/ScreenFit.h"
#include "render/RenderTexture.h"
#include "render/Sprite.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

// Transparent pixels kept round the drawn area, so smooth sampling at its edge reads only
// transparent texels outside it.
constexpr float kDrawnAreaMargin = 2.0f;

// Where drawing the subtree can change pixels, in world space: the union of its visible sprites'
// boxes. Null when it holds anything else that draws (text, particles, ...), whose reach is not its box.
std::optional<Rect> drawnArea(Node* node) {
    if (!node->isVisible()) return Rect();
    Rect area;
    bool any = false;
    if (typeid(*node) == typeid(Sprite)) {
        if (node->getDisplayedOpacity() > 0) {
            area = node->getWorldBoundingBox();
            any = true;
        }
    } else if (typeid(*node) != typeid(Node)) {
        return std::nullopt;
    }
    for (const auto& child : node->getChildren()) {
        std::optional<Rect> inner = drawnArea(child.get());
        if (!inner) return std::nullopt;
        if (inner->size.width <= 0 || inner->size.height <= 0) continue;
        area = any ? area.unionWithRect(*inner) : *inner;
        any = true;
    }
    return any ? area : Rect();
}

// The capture is window-sized, but the face covers a part of it: its sprite shows only a rectangle
// round what was drawn, so later frames cover a third as many pixels for the same picture. The
// rectangle shrinks towards the sprite's anchor point in proportion, so that the anchor (a fraction
// of the sprite's size) keeps pinning the face's position, and every pixel lands where it did.
void showOnlyDrawnArea(RenderTexture* capture, Node* face, Vec2 anchor) {
    std::optional<Rect> drawn = drawnArea(face);
    Sprite* sprite = capture->getSprite();
    float w = static_cast<float>(capture->getPixelWidth()), h = static_cast<float>(capture->getPixelHeight());
    if (!drawn || !sprite || w <= 0 || h <= 0) return;
    float x0 = drawn->getMinX() - kDrawnAreaMargin, x1 = drawn->getMaxX() + kDrawnAreaMargin;
    float y0 = drawn->getMinY() - kDrawnAreaMargin, y1 = drawn->getMaxY() + kDrawnAreaMargin;
    // The smallest width whose rectangle [a (W - rw), a (W - rw) + rw] holds [x0, x1] (a = anchor).
    auto extent = [](float full, float a, float lo, float hi) {
        float need = 0;
        if (a > 0) need = std::max(need, full - lo / a);
        if (a < 1) need = std::max(need, (hi - a * full) / (1 - a));
        return std::clamp(std::ceil(need), 0.0f, full);
    };
    float rw = extent(w, anchor.x, x0, x1), rh = extent(h, anchor.y, y0, y1);
    if (rw <= 0 || rh <= 0 || (rw >= w && rh >= h)) return;
    float left = anchor.x * (w - rw), bottom = anchor.y * (h - rh);
    sprite->setTextureRect(Rect(left, h - bottom - rh, rw, rh));  // texture rows from the top
}

}  // namespace

void SaveFaceView::onSaveFace() {
    Node* face = part("face");
    if (!face) return;
    MivoData* data = MivoData::getInstance();
    data->setSaveFace(nullptr);
    Size win = Director::getInstance()->getWinSize();
    auto texture = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!texture) return;
    data->setSaveFace(texture);
    texture->renderNode(face);

    Vec2 world = face->getParent() ? face->getParent()->convertToWorldSpace(face->getPosition()) : face->getPosition();
    Vec2 anchor(world.x / win.width, world.y / win.height);
    texture->getSprite()->setAnchorPoint(anchor);
    showOnlyDrawnArea(texture.get(), face, anchor);
    Size size = face->getContentSize();
    texture->setContentSize(Size(size.width * ScreenFit::getScreenNodeScaleX(face), size.height * ScreenFit::getScreenNodeScaleY(face)));
    addChild(texture.get());
    // Kept here only until the switch removes this view, while the face itself is still on screen:
    // drawn, the texture would show a second face with its centre on this view's origin (the
    // bottom-left corner) during the cover's first frames. The stage that shows it makes it visible.
    texture->setVisible(false);
}

void SaveFaceView::addSaveFace() {
    RenderTexture* texture = MivoData::getInstance()->getSaveFace();
    if (!texture) return;
    Node* girl = part("girl");
    Node* face = girl ? girl->getChildByName("face") : nullptr;
    if (!face) return;
    face->removeAllChildren();
    texture->removeFromParent();
    face->addChild(texture);
    texture->setVisible(true);
    Size size = face->getContentSize();
    texture->setPosition(size.width * 0.5f, size.height * 0.5f);
    Size tsize = texture->getContentSize();
    if (tsize.width > 0 && tsize.height > 0) texture->setScale(size.width / tsize.width, size.height / tsize.height);
}
