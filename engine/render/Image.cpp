#include "render/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/PngDecoder.h"
#include "render/PngEncoder.h"

namespace petal {

namespace {

const char* kTag = "image";

enum class Format { Unknown, Png, Jpeg };

uint32_t readBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Reads the picture size from the file header so that oversized pictures are refused before the
// decoder allocates anything. Returns false when the header is not understood.
bool sniff(const uint8_t* d, size_t n, Format& fmt, uint32_t& w, uint32_t& h) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (n >= 24 && std::memcmp(d, pngSig, 8) == 0) {
        if (std::memcmp(d + 12, "IHDR", 4) != 0) return false;
        // Every chunk must lie inside the data: a length running past the end would have the
        // decoder read (and checksum) up to 2 GB of nothing.
        // The walk must reach IEND: the PNG reader does not stop at a short read, and libpng fed the
        // same stale bytes again warns about one chunk for ever (a 80-byte file hung it).
        bool ended = false;
        for (size_t i = 8; i < n && !ended;) {
            if (n - i < 12) return false;
            uint32_t len = readBE32(d + i);
            if (len > 0x7fffffffu || len > n - i - 12) return false;
            ended = std::memcmp(d + i + 4, "IEND", 4) == 0;
            i += 12 + size_t(len);
        }
        if (!ended) return false;
        fmt = Format::Png;
        w = readBE32(d + 16);
        h = readBE32(d + 20);
        return true;
    }
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8) {
        fmt = Format::Jpeg;
        size_t i = 2;
        while (i + 4 <= n) {
            if (d[i] != 0xff) return false;
            uint8_t marker = d[i + 1];
            if (marker == 0xff) { ++i; continue; }  // fill byte
            if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { i += 2; continue; }
            if (marker == 0xd9 || marker == 0xda) return false;  // no frame header before the scan
            size_t segLen = (size_t(d[i + 2]) << 8) | d[i + 3];
            if (segLen < 2) return false;
            bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof) {
                if (i + 9 > n) return false;
                h = (uint32_t(d[i + 5]) << 8) | d[i + 6];
                w = (uint32_t(d[i + 7]) << 8) | d[i + 8];
                return true;
            }
            i += 2 + segLen;
        }
        return false;
    }
    return false;
}

}  // namespace

RefPtr<Image> Image::create(int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxCreateDimension || h > kMaxCreateDimension) {
        logError(kTag, "cannot create a picture of %d x %d", w, h);
        return nullptr;
    }
    auto img = makeRef<Image>();
    img->width_ = w;
    img->height_ = h;
    size_t bytes = size_t(w) * size_t(h) * 4;
    img->pixels_.resize(bytes);  // large blocks come zeroed; the others are cleared here
    if (!blockComesZeroed(bytes)) std::memset(img->pixels_.data(), 0, bytes);
    return img;
}

RefPtr<Image> Image::createWithPixels(int w, int h, const uint8_t* rgba, size_t len) {
    if (!rgba || len != size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0) * 4) return nullptr;
    auto img = create(w, h);
    if (img) std::memcpy(img->pixels_.data(), rgba, len);
    return img;
}

RefPtr<Image> Image::createFromFile(const std::string& path) {
    auto img = makeRef<Image>();
    if (!img->initWithFile(path)) return nullptr;
    return img;
}

RefPtr<Image> Image::createFromMemory(const uint8_t* data, size_t len, const char* what) {
    auto img = makeRef<Image>();
    if (!img->initWithMemory(data, len, what)) return nullptr;
    return img;
}

bool Image::initWithFile(const std::string& path) {
    auto* fu = FileUtils::getInstance();
    std::string full = fu->fullPathFor(path);
    if (full.empty()) return false;  // FileUtils logs the missing name once
    auto bytes = fu->readFile(full);
    if (!bytes) {
        logError(kTag, "cannot load picture %s: file not readable", path.c_str());
        return false;
    }
    return decode(bytes->data(), bytes->size(), path.c_str());
}

RefPtr<Image> Image::decodeQuietly(const uint8_t* data, size_t len) {
    auto img = makeRef<Image>();
    if (!img->decode(data, len, nullptr)) return nullptr;
    return img;
}

bool Image::initWithMemory(const uint8_t* data, size_t len, const char* what) {
    return decode(data, len, what ? what : "");
}

bool Image::decode(const uint8_t* data, size_t len, const char* what) {
    if (!data || len == 0) {
        if (what) logError(kTag, "cannot decode picture %s: no data", what);
        return false;
    }
    if (len > kMaxInputBytes) {
        if (what) logError(kTag, "cannot decode picture %s: %zu bytes exceed the limit of %zu", what, len, kMaxInputBytes);
        return false;
    }
    Format fmt = Format::Unknown;
    uint32_t w = 0, h = 0;
    if (!sniff(data, len, fmt, w, h)) {
        if (what) logError(kTag, "cannot decode picture %s: not a PNG or JPEG picture, or truncated", what);
        return false;
    }
    if (w == 0 || h == 0 || w > uint32_t(kMaxDimension) || h > uint32_t(kMaxDimension)) {
        if (what) logError(kTag, "cannot decode picture %s: size %u x %u exceeds the limit of %d x %d", what, w, h,
                 kMaxDimension, kMaxDimension);
        return false;
    }
    // The art's own kind of PNG straight into the pixels; every other file (and a damaged one,
    // which the general decoder then reports) through SDL_image.
    if (fmt == Format::Png) {
        int dw = 0, dh = 0;
        if (decodePngDirect(data, len, dw, dh, pixels_)) {
            width_ = dw;
            height_ = dh;
            ++generation_;
            return true;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(len));
    if (!rw) {
        if (what) logError(kTag, "cannot decode picture %s: %s", what, SDL_GetError());
        return false;
    }
    SDL_Surface* surf = fmt == Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!surf) {
        if (what) logError(kTag, "cannot decode picture %s: %s", what, IMG_GetError());
        return false;
    }
    if (surf->w != int(w) || surf->h != int(h)) {
        if (what) logError(kTag, "cannot decode picture %s: decoded size differs from its header", what);
        SDL_FreeSurface(surf);
        return false;
    }
    // A decoder that already gave RGBA (every RGBA PNG) is read as it is: converting would copy
    // the whole picture once more.
    SDL_Surface* rgba = surf;
    if (surf->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surf);
    }
    if (!rgba) {
        if (what) logError(kTag, "cannot decode picture %s: %s", what, SDL_GetError());
        return false;
    }
    SDL_LockSurface(rgba);
    const auto* rows = static_cast<const uint8_t*>(rgba->pixels);
    size_t rowBytes = size_t(rgba->w) * 4;
    PixelBytes px;
    if (size_t(rgba->pitch) == rowBytes) {
        px.assign(rows, rows + rowBytes * size_t(rgba->h));  // one copy, no zero fill first
    } else {
        px.resize(rowBytes * size_t(rgba->h));
        for (int y = 0; y < rgba->h; ++y) std::memcpy(px.data() + size_t(y) * rowBytes, rows + size_t(y) * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba);
    width_ = rgba->w;
    height_ = rgba->h;
    SDL_FreeSurface(rgba);
    pixels_ = std::move(px);
    ++generation_;
    return true;
}

bool Image::readSize(const uint8_t* data, size_t len, int& width, int& height) {
    Format fmt = Format::Unknown;
    uint32_t w = 0, h = 0;
    if (!data || !sniff(data, len, fmt, w, h) || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = int(w);
    height = int(h);
    return true;
}

RefPtr<Image> Image::scaledToFit(int maxSide) const {
    if (width_ <= 0 || height_ <= 0 || maxSide < 1) return nullptr;
    if (width_ <= maxSide && height_ <= maxSide) return clone();
    const double scale = double(maxSide) / double(width_ > height_ ? width_ : height_);
    const int tw = std::clamp(int(std::lround(width_ * scale)), 1, maxSide);
    const int th = std::clamp(int(std::lround(height_ * scale)), 1, maxSide);
    auto out = create(tw, th);
    if (!out) return nullptr;
    // Source columns and rows of each new pixel: [x0, x1) with x0 = tx * w / tw, so the blocks
    // tile the picture without gaps or overlaps.
    std::vector<int> colStart(size_t(tw) + 1);
    for (int tx = 0; tx <= tw; ++tx) colStart[size_t(tx)] = int(int64_t(tx) * width_ / tw);
    std::vector<uint64_t> sums(size_t(tw) * 4);   // per new column: alpha-weighted r, g, b and alpha
    for (int ty = 0; ty < th; ++ty) {
        const int y0 = int(int64_t(ty) * height_ / th), y1 = int(int64_t(ty + 1) * height_ / th);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = pixelAt(0, y);
            for (int tx = 0; tx < tw; ++tx) {
                uint64_t* s = &sums[size_t(tx) * 4];
                for (int x = colStart[size_t(tx)]; x < colStart[size_t(tx) + 1]; ++x) {
                    const uint8_t* p = row + size_t(x) * 4;
                    s[0] += uint64_t(p[0]) * p[3];
                    s[1] += uint64_t(p[1]) * p[3];
                    s[2] += uint64_t(p[2]) * p[3];
                    s[3] += p[3];
                }
            }
        }
        uint8_t* dst = out->getData() + size_t(ty) * size_t(tw) * 4;
        for (int tx = 0; tx < tw; ++tx) {
            const uint64_t* s = &sums[size_t(tx) * 4];
            const uint64_t count = uint64_t(colStart[size_t(tx) + 1] - colStart[size_t(tx)]) * uint64_t(y1 - y0);
            uint8_t* d = dst + size_t(tx) * 4;
            if (s[3] == 0 || count == 0) continue;   // wholly transparent: stays (0, 0, 0, 0)
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] + s[3] / 2) / s[3]);
            d[3] = uint8_t((s[3] + count / 2) / count);
        }
    }
    return out;
}

RefPtr<Image> Image::clone() const {
    auto img = makeRef<Image>();
    img->width_ = width_;
    img->height_ = height_;
    img->pixels_ = pixels_;
    return img;
}

std::vector<uint8_t> Image::encodePNG() const {
    // libpng deflates the rows as they come, so a picture is written with no copy of its pixels;
    // the headless run's screenshots, one after another, use PngEncoder's faster deflate instead.
    std::vector<uint8_t> out;
    if (pixels_.empty()) return out;
    auto append = [](void* o, const uint8_t* bytes, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(o);
        v->insert(v->end(), bytes, bytes + n);
    };
    if (!writePngRows(pixels_.data(), width_, height_, size_t(width_) * 4, append, &out)) out.clear();
    return out;
}

bool Image::saveToPNG(const std::string& path) const {
    std::vector<uint8_t> png = encodePNG();
    return !png.empty() && writePngFile(path, png.data(), png.size());
}

}  // namespace petal
