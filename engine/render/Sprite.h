// Sprites: a node showing a rectangle of a texture, drawn with the node's world transform,
// cascaded opacity and colour. Texture rectangles are in texture pixels from the top-left corner.
#pragma once

#include <optional>
#include <string>

#include "core/Node.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace petal {

class Sprite : public Node {
public:
    // A sprite with no texture (draws nothing).
    static RefPtr<Sprite> create();
    // Null (and one log line) when the picture cannot be loaded.
    static RefPtr<Sprite> create(const std::string& file);
    // Whole texture when no rectangle is given; null for a null texture.
    static RefPtr<Sprite> createWithTexture(RefPtr<Texture> texture, std::optional<Rect> rect = std::nullopt);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(RefPtr<Texture> texture, std::optional<Rect> rect = std::nullopt);

    // Shows a picture file: texture rectangle and content size become the whole picture. On
    // failure the sprite is left as it was and false is returned.
    bool setTexture(const std::string& file);
    // Replaces the texture object. A texture of the same size keeps the rectangle; another size
    // resets rectangle and content size to the whole texture. Null: the sprite draws nothing.
    void setTexture(RefPtr<Texture> texture);
    Texture* getTexture() const { return texture_.get(); }

    // Sets the rectangle and the content size to the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld) override;

    // The quad the sprite draws, in world coordinates (for custom renderers and tests).
    Quad makeQuad(const AffineTransform& nodeToWorld) const;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool flipX_ = false;
    bool flipY_ = false;
    bool additive_ = false;
};

}  // namespace petal
