// A deflater made for screen pictures: the zlib stream of a PNG's unfiltered RGBA scanlines,
// looking for repeats only where screens have them, a run of the pixel to the left or the pixels
// of the row above, and coding the rest as literals with Huffman codes made for each block. On a
// window of a game's screen it is several times as fast as a general deflater at its fastest
// level, for files somewhat larger. The rows are read where they lie (any stride, also a negative
// one for rows stored bottom up), so no copy with filter bytes is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Memory.h"

namespace petal {

class RowDeflater {
public:
    // Whether this build has it (it takes its checksum from libdeflate).
    static bool available();

    // Appends to `out` from byte `at` the zlib stream of h scanlines, each a 0 (no filter) and the
    // 4 * w bytes of row y at rows + y * stride; `out` grows as needed. Returns the stream's
    // length (0 when not available).
    size_t compress(const uint8_t* rows, int w, int h, ptrdiff_t stride, PixelBytes& out, size_t at);

private:
    void flushBlock(bool last);

    // The block so far: runs of literals (their count; the bytes in literals_) and matches
    // (kMatch | length << 1 | distance kind).
    std::vector<uint32_t> tokens_;
    std::vector<uint8_t> literals_;
    PixelBytes* out_ = nullptr;
    size_t pos_ = 0;        // bytes written to *out_
    uint64_t bits_ = 0;     // bits not yet written (fewer than 8 between blocks), from the lowest
    int bitCount_ = 0;
    uint32_t rowDistance_ = 0;  // the distance of the row above: one scanline
};

}  // namespace petal
