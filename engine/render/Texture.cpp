#include "render/Texture.h"

#include <cstring>

#include "core/Log.h"
#include "render/Image.h"

namespace petal {

RefPtr<Texture> Texture::create(const Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return nullptr;
    auto tex = makeRef<Texture>();
    tex->width_ = image.getWidth();
    tex->height_ = image.getHeight();
    tex->pixels_.assign(image.getData(), image.getData() + image.getDataLen());
    return tex;
}

RefPtr<Texture> Texture::createTarget(int w, int h) {
    if (w <= 0 || h <= 0 || w > Image::kMaxDimension || h > Image::kMaxDimension) {
        logError("texture", "cannot create a render target of %d x %d", w, h);
        return nullptr;
    }
    auto tex = makeRef<Texture>();
    tex->kind_ = Kind::Target;
    tex->width_ = w;
    tex->height_ = h;
    return tex;
}

bool Texture::update(const Image& image) {
    if (kind_ != Kind::Picture || image.getWidth() != width_ || image.getHeight() != height_) return false;
    pixels_.assign(image.getData(), image.getData() + image.getDataLen());
    source_ = nullptr;
    ++version_;
    return true;
}

const std::vector<uint8_t>& Texture::getPixels() const {
    if (kind_ != Kind::Picture || !pixels_.empty() || !source_) return pixels_;
    RefPtr<Image> image = source_();
    if (image && image->getWidth() == width_ && image->getHeight() == height_) {
        pixels_.assign(image->getData(), image->getData() + image->getDataLen());
    } else {
        logError("texture", "cannot make the pixels of a %d x %d texture again: its picture is gone or changed size",
                 width_, height_);
        source_ = nullptr;  // the pixels stay missing; not tried again
    }
    return pixels_;
}

std::vector<uint8_t> Texture::takePixels() {
    std::vector<uint8_t> out;
    if (kind_ != Kind::Picture || !source_) return out;
    getPixels();  // a copy dropped before (an earlier upload) is made again from the source
    out.swap(pixels_);
    return out;
}

Texture::~Texture() {
    if (slot_.owner) slot_.owner->releaseTexture(this, slot_.handle);
}

}  // namespace petal
