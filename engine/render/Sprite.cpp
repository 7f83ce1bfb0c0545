/*
 * Turns a rectangle of a texture into one coloured quad and hands it to the renderer. The
 * factories and initializers end in setTextureRect, which keeps the rectangle and the node's
 * content size equal. On drawing, makeQuad combines that rectangle with the world transform, the
 * flips and the displayed colour and opacity.
 */
#include "render/Sprite.h"

#include <utility>

#include "render/TextureCache.h"

namespace petal {

RefPtr<Sprite> Sprite::create() {
    auto s = makeRef<Sprite>();
    return s->init() ? s : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    auto s = makeRef<Sprite>();
    return s->initWithFile(file) ? s : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(RefPtr<Texture> texture, std::optional<Rect> rect) {
    auto s = makeRef<Sprite>();
    return s->initWithTexture(std::move(texture), rect) ? s : nullptr;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    return setTexture(file);
}

bool Sprite::initWithTexture(RefPtr<Texture> texture, std::optional<Rect> rect) {
    if (!init() || !texture) return false;
    texture_ = std::move(texture);
    setTextureRect(rect ? *rect : Rect(0, 0, float(texture_->getWidth()), float(texture_->getHeight())));
    return true;
}

bool Sprite::setTexture(const std::string& file) {
    RefPtr<Texture> tex = TextureCache::getInstance()->addImage(file);
    // Nothing has been changed yet, so a failed load leaves the old texture and rectangle in
    // place.
    if (!tex) return false;
    texture_ = std::move(tex);
    setTextureRect(Rect(0, 0, float(texture_->getWidth()), float(texture_->getHeight())));
    return true;
}

void Sprite::setTexture(RefPtr<Texture> texture) {
    // Compared before the move below replaces the old texture. With no texture on either side this
    // is false, so a texture set after null gets a full rectangle again.
    bool sameSize = texture && texture_ && texture->getWidth() == texture_->getWidth() &&
                    texture->getHeight() == texture_->getHeight();
    texture_ = std::move(texture);
    if (texture_ && !sameSize) setTextureRect(Rect(0, 0, float(texture_->getWidth()), float(texture_->getHeight())));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

// Corners come from the rectangle's size, not the node's content size, and m carries them into
// world space.
Quad Sprite::makeQuad(const AffineTransform& m) const {
    Quad q;
    float w = rect_.size.width, h = rect_.size.height;
    float tw = texture_ ? float(texture_->getWidth()) : 1.0f;
    float th = texture_ ? float(texture_->getHeight()) : 1.0f;
    // Texels become 0..1 coordinates: a rectangle at (16, 8) of 32 x 16 in a 64 x 32 texture gives
    // u 0.25 to 0.75 and v 0.25 to 0.75.
    float u0 = rect_.origin.x / tw, u1 = (rect_.origin.x + w) / tw;
    float vTop = rect_.origin.y / th, vBottom = (rect_.origin.y + h) / th;
    // Flipping swaps only texture coordinates, so the quad keeps its place and corner order.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
    // Positions grow upwards but v grows downwards, so the two bottom corners take vBottom.
    const Vec2 uvs[4] = {Vec2(u0, vBottom), Vec2(u1, vBottom), Vec2(u1, vTop), Vec2(u0, vTop)};
    for (int k = 0; k < 4; ++k) {
        q.v[k].pos = m.apply(corners[k]);
        q.v[k].uv = uvs[k];
    }
    Color3B c = getDisplayedColor();
    q.color = Color4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f};
    return q;
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld) {
    // An empty rectangle or zero opacity would show nothing, so no draw call is made.
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    if (getDisplayedOpacity() == 0) return;
    Quad q = makeQuad(nodeToWorld);
    r.drawQuad(texture_.get(), q, additive_ ? BlendMode::Additive : BlendMode::Normal);
}

}  // namespace petal
