// PNG files of straight RGBA pictures: no row filters, one zlib stream (RowDeflater's where the
// build has libdeflate, otherwise libpng's zlib at its fastest level). An encoder keeps its compressor and
// its buffers from picture to picture, so a run of window-sized screenshots allocates and faults in
// nothing after the first. One encoder per thread; several encoders may work at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Memory.h"

namespace petal {

// Writes w x h straight RGBA rows (row y at rows + y * stride) as a PNG through libpng, deflated a
// row at a time and handed to `write` piece by piece, with no copy of the pixels; false on failure
// (one log line).
bool writePngRows(const uint8_t* rows, int width, int height, size_t stride,
                  void (*write)(void* context, const uint8_t* bytes, size_t n), void* context);

// Writes a file's bytes to a temporary name first, renamed when complete, so a failed write never
// leaves a half picture behind. False (one log line) on failure.
bool writePngFile(const std::string& path, const uint8_t* bytes, size_t n);

class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Bytes of one PNG row as the file holds it: a filter byte (0, none) and the row's pixels.
    static size_t scanlineBytes(int width) { return 1 + size_t(width) * 4; }

    // Encodes w x h pixels whose rows start `stride` bytes apart; false on failure (one log line).
    bool encode(const uint8_t* rgba, int w, int h, size_t stride);
    // Encodes w x h pixels whose row y (from the top) starts at firstRow + y * stride: a negative
    // stride reads a picture held bottom up with no copy of it (without libdeflate the rows are
    // copied once). False on failure (one log line).
    bool encodeRows(const uint8_t* firstRow, int w, int h, ptrdiff_t stride);
    // Encodes rows already laid out as the file holds them: h rows of scanlineBytes(w) bytes, each a
    // 0 followed by the row's RGBA (no copy is made of them).
    bool encodeScanlines(const uint8_t* scanlines, int w, int h);
    // The file's bytes of the last successful encode; valid until the next call.
    const uint8_t* data() const { return out_.data(); }
    size_t size() const { return size_; }

    // Writes the last encode to `path` (writePngFile).
    bool writeFile(const std::string& path) const;

private:
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    PixelBytes rows_;  // encode(): the rows with their filter bytes
    PixelBytes out_;   // the file's bytes (resident only as far as written)
    size_t size_ = 0;
};

}  // namespace petal
