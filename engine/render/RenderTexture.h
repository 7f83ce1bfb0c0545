// Render textures: a node that shows an off-screen picture drawn from other nodes. The texture's
// pixel (x, y from the bottom) receives what lies at world point (x, y), so a subtree drawn into a
// window-sized render texture lands where it lies on screen. The node shows the texture through
// its sprite (getSprite()), whose anchor point sits at the render texture node's anchor point.
#pragma once

#include <functional>
#include <string>

#include "core/Node.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "render/Texture.h"

namespace petal {

class RenderTexture : public Node {
public:
    // w x h pixels, 32-bit RGBA, transparent; content size (w, h), anchor (0.5, 0.5).
    static RefPtr<RenderTexture> create(int w, int h);
    bool initWithSize(int w, int h);

    Sprite* getSprite() const { return sprite_.get(); }
    Texture* getTexture() const { return texture_.get(); }
    int getPixelWidth() const { return texture_ ? texture_->getWidth() : 0; }
    int getPixelHeight() const { return texture_ ? texture_->getHeight() : 0; }

    // The renderer drawn into (default: the director's). With none, drawing does nothing.
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const;

    // Starts drawing into the texture, cleared to `clear` (transparent by default). False (and
    // nothing drawn) without a renderer.
    bool begin(const Color4F& clear = Color4F{0, 0, 0, 0});
    // Starts drawing into the texture on top of what it holds.
    bool beginKeep();
    // Draws a node with its subtree where it lies in the world (between begin and end).
    void visitNode(Node* node);
    void end();
    // begin(), visitNode(node), end().
    bool renderNode(Node* node);
    // Fills the texture with a colour (outside begin/end).
    void clear(const Color4F& color);

    // The texture's pixels, straight alpha, rows from the top. Without a renderer: transparent.
    RefPtr<Image> readPixels();

    // Writes the texture to a PNG file (with alpha) as a step of the next frame the renderer
    // ends; then calls `done` with the path and whether the write worked.
    using SaveCallback = std::function<void(RenderTexture*, const std::string& path, bool ok)>;
    void saveToFile(const std::string& path, SaveCallback done = nullptr);

    void visit(Renderer& r, const AffineTransform& parentToWorld, uint32_t parentFlags) override;

private:
    RefPtr<Texture> texture_;
    RefPtr<Sprite> sprite_;  // a child of this node (kept even if the game removes it)
    Renderer* renderer_ = nullptr;
    Renderer* active_ = nullptr;  // set between begin and end
};

}  // namespace petal
