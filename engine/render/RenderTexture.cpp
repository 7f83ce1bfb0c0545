/*
 * Lets nodes be drawn into an off-screen texture that a child sprite then shows in the scene.
 * Drawing is a bracket: begin or beginKeep pushes the texture as the renderer's target, visitNode
 * draws into it, and end pops it. The renderer remembered in active_ ties these calls together.
 * Reading back works inside or outside the bracket, while saving to a file is queued for the end
 * of a frame.
 */
#include "render/RenderTexture.h"

#include "core/Director.h"
#include "core/Log.h"

namespace petal {

RefPtr<RenderTexture> RenderTexture::create(int w, int h) {
    auto rt = makeRef<RenderTexture>();
    return rt->initWithSize(w, h) ? rt : nullptr;
}

bool RenderTexture::initWithSize(int w, int h) {
    if (!Node::init()) return false;
    texture_ = Texture::createTarget(w, h);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) return false;
    addChild(sprite_.get());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size{float(w), float(h)});
    return true;
}

Renderer* RenderTexture::getRenderer() const {
    return renderer_ ? renderer_ : Director::getInstance()->getRenderer();
}

bool RenderTexture::begin(const Color4F& clearColor) {
    if (!beginKeep()) return false;
    active_->clearTarget(clearColor);
    return true;
}

bool RenderTexture::beginKeep() {
    // A second begin pushes nothing, so a single end() still balances the target stack.
    if (active_) {
        logWarn("render", "render texture begun twice");
        return true;
    }
    Renderer* r = getRenderer();
    if (!r || !r->pushTarget(texture_.get())) return false;
    // Remembered so that end() pops from the renderer that was pushed, even if setRenderer() is
    // called in between.
    active_ = r;
    return true;
}

void RenderTexture::visitNode(Node* node) {
    if (!active_ || !node) return;
    Node* parent = node->getParent();
    // The parent's world transform makes the node land at its scene position, not at the texture's
    // origin.
    AffineTransform parentToWorld = parent ? parent->getNodeToWorldTransform() : AffineTransform::identity();
    node->visit(*active_, parentToWorld, 0);
}

void RenderTexture::end() {
    if (!active_) return;
    active_->popTarget();
    active_ = nullptr;
}

bool RenderTexture::renderNode(Node* node) {
    if (!begin()) return false;
    visitNode(node);
    end();
    return true;
}

void RenderTexture::clear(const Color4F& color) {
    if (begin(color)) end();
}

RefPtr<Image> RenderTexture::readPixels() {
    Renderer* r = active_ ? active_ : getRenderer();
    if (!r) return Image::create(getPixelWidth(), getPixelHeight());
    // The target is already pushed here; outside the bracket readTarget pushes and pops it around
    // the read.
    if (active_) return r->readPixels();
    return r->readTarget(texture_.get());
}

void RenderTexture::saveToFile(const std::string& path, SaveCallback done) {
    // The queued step holds this reference, so the node and its texture outlive the caller's last
    // reference until the step has run or is discarded.
    RefPtr<RenderTexture> keep(this);
    Renderer::queueRenderStep([keep, path, done](Renderer& r) {
        RefPtr<Image> img = r.readTarget(keep->texture_.get());
        bool ok = img && img->saveToPNG(path);
        if (!ok) logError("render", "cannot write render texture to %s", path.c_str());
        if (done) done(keep.get(), path, ok);
    });
}

void RenderTexture::visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // Set again on every visit, because the anchor point in points moves when the anchor or
    // content size changes.
    if (sprite_) sprite_->setPosition(getAnchorPointInPoints());
    Node::visit(r, parentToWorld, parentFlags);
}

}  // namespace petal
