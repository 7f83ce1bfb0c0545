// The painting loop written the plain way: one call per pixel, columns outside, rows inside, every
// bound tested per pixel. Tests compare the game's row loops with it byte for byte and the
// benchmark measures against it; the game never links it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "painting/PaintKernels.h"

namespace reference_painting {

// Applies every stamp of `working` in order with the operation of `type`; returns whether any
// pixel was written. Meant for sane inputs only (coordinates well inside the 32-bit range, a
// non-zero radius for covers, pictures of the same size).
bool drawData(const painting::Surface& s, DRAWTYPE type, const std::vector<DrawRect>& working, int32_t radius);

// The three pixel operations, one call per pixel.
bool onDrawCopyImage(const painting::Surface& s, int32_t x, int32_t y);
bool onDrawClearImage(const painting::Surface& s, int32_t x, int32_t y);
bool onDrawCoverImage(const painting::Surface& s, DrawRect rect, int32_t x, int32_t y, int32_t radius);

}  // namespace reference_painting
