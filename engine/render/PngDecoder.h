// A direct decoder for the PNGs a game ships most: 8 bits a channel, RGB or RGBA, not interlaced,
// no transparency chunk. The whole image stream is inflated at once (libdeflate) into the block
// the pixels end in, and the rows are unfiltered there in place: no second copy of the picture,
// no per-row calls. Anything else (palettes, grey, 16 bits, interlacing, tRNS, a damaged file) is
// left to the general decoder, which reads every PNG and reports what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Memory.h"

namespace petal {

// Whether this build has the direct decoder (it needs libdeflate).
bool pngDirectDecoderAvailable();

// Decodes `data` into straight RGBA rows from the top (w * 4 bytes each, alpha 255 for RGB) in
// `pixels` and true; false, with `pixels` untouched, when the file is not one of the kinds above
// or any check fails (a chunk's CRC, the stream's checksum, its length).
bool decodePngDirect(const uint8_t* data, size_t len, int& width, int& height, PixelBytes& pixels);

}  // namespace petal
