#include "render/PngEncoder.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/Log.h"
#include "render/RowDeflater.h"

#include <png.h>

#include <csetjmp>

#if PETAL_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace petal {

namespace {

const char* kTag = "image";

// The fastest level (libpng's zlib, without libdeflate): screen pictures deflate to about a sixth
// of their bytes at it, and every level above costs more time than the bytes it saves are worth
// for screenshots.
constexpr int kCompressionLevel = 1;

bool sizeOk(int w, int h) {
    // The whole file must stay addressable and a PNG chunk's length fits 31 bits.
    return w > 0 && h > 0 && uint64_t(h) * PngEncoder::scanlineBytes(w) < (uint64_t(1) << 31) - 1024;
}

#if PETAL_HAVE_LIBDEFLATE
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A chunk's length, type and (after its `n` data bytes, already in place) CRC; returns the chunk's
// whole size.
size_t closeChunk(uint8_t* chunk, const char* type, size_t n) {
    put32(chunk, uint32_t(n));
    std::memcpy(chunk + 4, type, 4);
    put32(chunk + 8 + n, uint32_t(libdeflate_crc32(0, chunk + 4, n + 4)));
    return 12 + n;
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
constexpr size_t kHeadBytes = 8 + 12 + 13 + 8;  // signature, IHDR chunk, IDAT's length and type
constexpr size_t kTailBytes = 4 + 12;           // IDAT's CRC, IEND chunk
#endif

struct Sink {
    void (*write)(void*, const uint8_t*, size_t);
    void* context;
};
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    sink->write(sink->context, data, n);
}
void pngFlush(png_structp) {}
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    logError(kTag, "cannot encode picture: %s", message);
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

// libpng reports errors by a long jump back here; the sink belongs to the caller, so no object of
// this frame is skipped.
bool writePngRows(const uint8_t* rows, int width, int height, size_t stride,
                  void (*write)(void* context, const uint8_t* bytes, size_t n), void* context) {
    if (!rows || !sizeOk(width, height) || stride < size_t(width) * 4) return false;
    Sink sink{write, context};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows + size_t(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct PngEncoder::Deflater {
    RowDeflater rows;
};

PngEncoder::PngEncoder() : deflater_(std::make_unique<Deflater>()) {}
PngEncoder::~PngEncoder() = default;

bool PngEncoder::encode(const uint8_t* rgba, int w, int h, size_t stride) {
    size_ = 0;
    if (!rgba || stride < size_t(w > 0 ? w : 0) * 4 || stride > size_t(PTRDIFF_MAX)) {
        logError(kTag, "cannot encode a picture of %d x %d", w, h);
        return false;
    }
    return encodeRows(rgba, w, h, ptrdiff_t(stride));
}

bool PngEncoder::encodeScanlines(const uint8_t* scanlines, int w, int h) {
    size_ = 0;
    if (!scanlines || !sizeOk(w, h)) {
        logError(kTag, "cannot encode a picture of %d x %d", w, h);
        return false;
    }
#if PETAL_HAVE_LIBDEFLATE
    return encodeRows(scanlines + 1, w, h, ptrdiff_t(scanlineBytes(w)));
#else
    out_.clear();
    auto append = [](void* out, const uint8_t* bytes, size_t n) {
        auto* o = static_cast<PixelBytes*>(out);
        o->insert(o->end(), bytes, bytes + n);
    };
    if (!writePngRows(scanlines + 1, w, h, scanlineBytes(w), append, &out_)) {
        out_.clear();
        return false;
    }
    size_ = out_.size();
    return true;
#endif
}

bool PngEncoder::encodeRows(const uint8_t* firstRow, int w, int h, ptrdiff_t stride) {
    size_ = 0;
    const size_t reach = size_t(stride < 0 ? -stride : stride);
    if (!firstRow || !sizeOk(w, h) || reach < size_t(w) * 4) {
        logError(kTag, "cannot encode a picture of %d x %d", w, h);
        return false;
    }
#if PETAL_HAVE_LIBDEFLATE
    // Room for the whole file as a rule (pages are only made resident as far as written); the
    // deflater grows the buffer past it if it must.
    const size_t in = scanlineBytes(w) * size_t(h);
    const size_t room = kHeadBytes + in + in / 4 + 4096;
    if (out_.size() < room) out_.resize(room);
    const size_t z = deflater_->rows.compress(firstRow, w, h, stride, out_, kHeadBytes);
    if (z == 0) {
        logError(kTag, "cannot encode picture: no compressor");
        return false;
    }
    if (out_.size() < kHeadBytes + z + kTailBytes) out_.resize(kHeadBytes + z + kTailBytes);
    uint8_t* o = out_.data();
    std::memcpy(o, kSignature, 8);
    uint8_t* ihdr = o + 8;
    put32(ihdr + 8, uint32_t(w));
    put32(ihdr + 12, uint32_t(h));
    const uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filters, not interlaced
    std::memcpy(ihdr + 16, rest, 5);
    closeChunk(ihdr, "IHDR", 13);
    uint8_t* idat = ihdr + 25;
    uint8_t* end = idat + closeChunk(idat, "IDAT", z);
    size_ = size_t(end - o) + closeChunk(end, "IEND", 0);
    return true;
#else
    const size_t line = scanlineBytes(w);
    rows_.resize(line * size_t(h));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rows_.data() + size_t(y) * line;
        row[0] = 0;
        std::memcpy(row + 1, firstRow + ptrdiff_t(y) * stride, line - 1);
    }
    return encodeScanlines(rows_.data(), w, h);
#endif
}

bool writePngFile(const std::string& path, const uint8_t* bytes, size_t n) {
    std::string tmp = path + ".part";
    SDL_RWops* rw = SDL_RWFromFile(tmp.c_str(), "wb");
    if (!rw) {
        logError(kTag, "cannot write picture %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    bool ok = SDL_RWwrite(rw, bytes, 1, n) == n;
    ok = SDL_RWclose(rw) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        logError(kTag, "cannot write picture %s", path.c_str());
    }
    return ok;
}

bool PngEncoder::writeFile(const std::string& path) const { return size_ > 0 && writePngFile(path, out_.data(), size_); }

}  // namespace petal
