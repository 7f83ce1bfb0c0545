// Tests and mappings on quads shared by the frame logic: which quads are upright rectangles, which
// part of a quad shows a range of texture coordinates, where a quad lies in whole pixels.
#pragma once

#include <cstddef>

#include "render/PixelRect.h"
#include "render/Renderer.h"

namespace petal {

// The corners (bottom-left, bottom-right, top-right, top-left) make an upright rectangle.
bool isUpright(const Quad& q);
// An upright rectangle whose texture coordinates run along its edges too (u with x, v with y).
bool isUprightMapped(const Quad& q);

// Every quad is drawn at full opacity.
bool atFullOpacity(const Quad* quads, size_t count);

// Some upright quad of the list covers [0, w] x [0, h].
bool coversArea(const Quad* quads, size_t count, float w, float h);

// The part [a, b] of [0, 1] where a coordinate going from c0 (at 0) to c1 (at 1) lies in
// [lo, hi]; nothing when b <= a. c0 and c1 differ.
void spanWithin(float c0, float c1, float lo, float hi, float& a, float& b);

// The rectangle (y up, in the positions' space) of the part of an upright mapped quad whose
// texture coordinates lie in [u0, u1] x [v0, v1]. `fx` and `fy` get the fractions along the
// quad's bottom and left edges (as spanWithin gives them).
struct QuadPart {
    float fx0, fx1, fy0, fy1;  // fractions along the quad
    float x0, y0, x1, y1;      // positions, x0 <= x1 and y0 <= y1
};
QuadPart quadPartAt(const Quad& q, float u0, float u1, float v0, float v1);

// Every pixel the quads can touch in a window `height` pixels high (rows from the top): whole
// pixels and one more each side, within [0, w) x [0, height).
PixelRect quadsBounds(const Quad* quads, size_t count, int w, int height);

}  // namespace petal
