/*
 * Keeps a picture's pixels on the CPU together with a version number and a short history of
 * changed rectangles. An update compares the new picture with the copy held and records the
 * rectangle around the differences; a reader that last saw an older version gets those rectangles
 * joined into one. When the CPU copy has been given away, a pixel source can fill it in again, and
 * the copy is handed over only while such a source is set. The destructor notifies the owner in
 * the backend slot, if there is one.
 */
#include "render/Texture.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "render/Image.h"

namespace petal {

RefPtr<Texture> Texture::create(const Image& image) {
    if (image.getWidth() <= 0 || image.getHeight() <= 0) return nullptr;
    auto tex = makeRef<Texture>();
    tex->width_ = image.getWidth();
    tex->height_ = image.getHeight();
    // The texture owns a copy, so the image may be released as soon as this returns.
    tex->pixels_.assign(image.getData(), image.getData() + image.getDataLen());
    return tex;
}

RefPtr<Texture> Texture::createTarget(int w, int h, bool windowRows) {
    if (w <= 0 || h <= 0 || w > Image::kMaxDimension || h > Image::kMaxDimension) {
        logError("texture", "cannot create a render target of %d x %d", w, h);
        return nullptr;
    }
    auto tex = makeRef<Texture>();
    tex->kind_ = Kind::Target;
    tex->windowRows_ = windowRows;
    tex->width_ = w;
    tex->height_ = h;
    return tex;
}

bool Texture::update(const Image& image) {
    // Rows are compared and copied with the texture's own pitch, which fits only a picture of the
    // same size.
    if (kind_ != Kind::Picture || image.getWidth() != width_ || image.getHeight() != height_) return false;
    const size_t pitch = size_t(width_) * 4;
    const uint8_t* in = image.getData();
    TexelRect r;
    if (pixels_.size() != size_t(height_) * pitch) {
        // The copy was dropped after upload (a picture from a file): the whole picture changes.
        pixels_.assign(in, in + image.getDataLen());
        // The source still gives the earlier picture: kept, a later restore would bring that one
        // back.
        source_ = nullptr;
        r = TexelRect{0, 0, width_, height_};
    } else {
        source_ = nullptr;  // the pixels are the texture's own from now on
        uint8_t* own = pixels_.data();
        auto rowDiffers = [&](int y) { return std::memcmp(own + y * pitch, in + y * pitch, pitch) != 0; };
        r.y0 = 0;
        while (r.y0 < height_ && !rowDiffers(r.y0)) ++r.y0;
        if (r.y0 == height_) return true;  // the same picture
        // Row y0 is known to differ here, so the scan from the bottom ends there at the latest and
        // needs no bound of its own.
        r.y1 = height_;
        while (!rowDiffers(r.y1 - 1)) --r.y1;
        // The columns start inverted and each row can only widen them. With differences at columns
        // 5 to 9 in one row and 3 to 4 in the next, the result is [3, 10).
        r.x0 = width_, r.x1 = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            const uint32_t* a = reinterpret_cast<const uint32_t*>(own + y * pitch);
            const uint32_t* b = reinterpret_cast<const uint32_t*>(in + y * pitch);
            int x = 0;
            while (x < r.x0 && a[x] == b[x]) ++x;
            r.x0 = std::min(r.x0, x);
            int e = width_;
            while (e > r.x1 && a[e - 1] == b[e - 1]) --e;
            r.x1 = std::max(r.x1, e);
        }
        std::memcpy(own + r.y0 * pitch, in + r.y0 * pitch, size_t(r.y1 - r.y0) * pitch);
    }
    ++version_;
    constexpr size_t kKeptChanges = 8;
    if (changes_.size() == kKeptChanges) changes_.erase(changes_.begin());
    changes_.push_back(Change{version_, r});
    return true;
}

bool Texture::changedSince(uint64_t version, TexelRect& rect) const {
    rect = TexelRect{};
    if (version == version_) return true;
    // Each entry leads from one version to the next, so the list must reach back to version + 1.
    // With version_ at 12 it holds 5 to 12: a caller at 4 gets an answer, one at 3 does not.
    if (version > version_ || changes_.empty() || changes_.front().version > version + 1) return false;
    for (const Change& c : changes_) {
        if (c.version <= version) continue;
        if (rect.empty()) {
            rect = c.rect;
        } else {
            rect.x0 = std::min(rect.x0, c.rect.x0), rect.y0 = std::min(rect.y0, c.rect.y0);
            rect.x1 = std::max(rect.x1, c.rect.x1), rect.y1 = std::max(rect.y1, c.rect.y1);
        }
    }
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
    // A backend that goes first must empty the slot, as the SDL renderer's destructor does, or
    // this would call an object that is gone.
    if (slot_.owner) slot_.owner->releaseTexture(this, slot_.handle);
}

}  // namespace petal
