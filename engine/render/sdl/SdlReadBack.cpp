// The SDL renderer's read-back: the pixels of the window or of a render target as straight RGBA,
// and the window as the driver holds it (one read in its own row and byte order) for screenshots.
#include <SDL.h>

#include <algorithm>

#include "core/Log.h"
#include "render/Image.h"
#include "render/PremultipliedAlpha.h"
#include "render/sdl/SdlRenderer.h"

namespace petal {

namespace {

const char* kTag = "renderer";

}  // namespace

RefPtr<Image> SdlRenderer::readPixels() {
    Size s = getTargetSize();
    auto img = Image::create(int(s.width), int(s.height));
    if (!img || !readPixelsTo(img->getData(), size_t(img->getWidth()) * 4)) return nullptr;
    return img;
}

void SdlRenderer::bringUpToDate() {
    if (!targets_.empty()) flushTargetList();
    // The window in a frame: brought up to the draws so far.
    if (targets_.empty() && mode_ == WindowMode::Record) {
        if (composed_ != now_.draws.size()) compose(false);
        if (!windowHolds_) {
            blitCanvas();
            applyTarget();
        }
    }
    flushClear();
    flushBatch();
}

bool SdlRenderer::readPixelsAsHeld(uint8_t* dst, size_t pitch, bool& fromBottom) {
    fromBottom = false;
    const Size s = getTargetSize();
    const int w = int(s.width), h = int(s.height);
    if (!glReadPixels_ || !glPixelStorei_ || !glGetError_ || !targets_.empty() || !dst || w <= 0 || h <= 0 ||
        pitch != size_t(w) * 4)
        return readPixelsTo(dst, pitch);
    bringUpToDate();
    SDL_RenderFlush(renderer_);
    // The window's rows from the bottom in its own byte order (what SDL would read, then flip and
    // convert in passes of its own), made opaque RGBA in one pass.
    constexpr unsigned kGlPackAlignment = 0x0D05, kGlBgra = 0x80E1, kGlUnsignedByte = 0x1401;
    while (glGetError_() != 0) {
    }
    glPixelStorei_(kGlPackAlignment, 1);
    glReadPixels_(0, 0, w, h, kGlBgra, kGlUnsignedByte, dst);
    if (glGetError_() != 0) return readPixelsTo(dst, pitch);
    opaqueFromBgra(dst, size_t(w) * size_t(h));
    fromBottom = true;
    return true;
}

bool SdlRenderer::readPixelsTo(uint8_t* dst, size_t pitch) {
    bringUpToDate();
    Size s = getTargetSize();
    int w = int(s.width), h = int(s.height);
    if (!dst || w <= 0 || h <= 0 || pitch < size_t(w) * 4) return false;
    // In bands of rows: SDL reads each into a buffer of its own before flipping it into ours. A
    // band stays under the size from which the allocator maps fresh pages for a block (and gives
    // them back on free): a buffer taken and freed thirty times a read would fault its pages in
    // every time.
    const int rows = std::max(1, int(kLargeBlockBytes * 15 / 16 / (size_t(std::max(w, 1)) * 4)));
    for (int y = 0; y < h; y += rows) {
        SDL_Rect band{0, y, w, std::min(rows, h - y)};
        if (SDL_RenderReadPixels(renderer_, &band, SDL_PIXELFORMAT_RGBA32, dst + size_t(y) * pitch, int(pitch)) != 0) {
            logError(kTag, "cannot read back pixels: %s", SDL_GetError());
            return false;
        }
    }
    // The window is opaque (its alpha channel carries nothing); targets hold premultiplied colour
    // with either blending convention (see docs/rendering.md).
    const bool window = targets_.empty();
    if (pitch == size_t(w) * 4) {
        if (window)
            makeOpaque(dst, size_t(w) * size_t(h));
        else
            unpremultiply(dst, size_t(w) * size_t(h));
    } else {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = dst + size_t(y) * pitch;
            if (window)
                makeOpaque(row, size_t(w));
            else
                unpremultiply(row, size_t(w));
        }
    }
    return true;
}

}  // namespace petal
