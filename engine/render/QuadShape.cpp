/*
 * Answers geometric questions about quads from their corners, without changing the quads or
 * keeping state. The checks rely on the fixed corner order to compare opposite edges by index.
 * quadPartAt has spanWithin turn texture ranges into fractions, then applies these to the edges to
 * get positions.
 */
#include "render/QuadShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace petal {

// The comparison is exact, so the slightest rotation fails it, while a mirrored quad passes; this
// is why coversArea sorts the corners.
bool isUpright(const Quad& q) {
    const TexVertex* v = q.v;
    return v[0].pos.y == v[1].pos.y && v[2].pos.y == v[3].pos.y && v[0].pos.x == v[3].pos.x && v[1].pos.x == v[2].pos.x;
}

bool isUprightMapped(const Quad& q) {
    const TexVertex* v = q.v;
    return isUpright(q) && v[0].uv.x == v[3].uv.x && v[1].uv.x == v[2].uv.x && v[0].uv.y == v[1].uv.y &&
           v[2].uv.y == v[3].uv.y;
}

bool atFullOpacity(const Quad* quads, size_t count) {
    for (size_t q = 0; q < count; ++q)
        if (quads[q].color.a < 1.0f) return false;
    return true;
}

// One quad must cover the area alone: two halves side by side give false.
bool coversArea(const Quad* quads, size_t count, float w, float h) {
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (!isUpright(q)) continue;
        const TexVertex* v = q.v;
        float x0 = std::min(v[0].pos.x, v[1].pos.x), x1 = std::max(v[0].pos.x, v[1].pos.x);
        float y0 = std::min(v[0].pos.y, v[3].pos.y), y1 = std::max(v[0].pos.y, v[3].pos.y);
        if (x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h) return true;
    }
    return false;
}

void spanWithin(float c0, float c1, float lo, float hi, float& a, float& b) {
    a = (lo - c0) / (c1 - c0), b = (hi - c0) / (c1 - c0);
    // A falling coordinate gives its ends in reverse: from 1 to 0 with [0.25, 0.5], a is 0.75 and
    // b 0.5 until swapped.
    if (a > b) std::swap(a, b);
    a = std::max(a, 0.0f), b = std::min(b, 1.0f);
}

QuadPart quadPartAt(const Quad& q, float u0, float u1, float v0, float v1) {
    const TexVertex* v = q.v;
    QuadPart p;
    spanWithin(v[0].uv.x, v[1].uv.x, u0, u1, p.fx0, p.fx1);
    spanWithin(v[0].uv.y, v[3].uv.y, v0, v1, p.fy0, p.fy1);
    p.x0 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * p.fx0, p.x1 = v[0].pos.x + (v[1].pos.x - v[0].pos.x) * p.fx1;
    p.y0 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * p.fy0, p.y1 = v[0].pos.y + (v[3].pos.y - v[0].pos.y) * p.fy1;
    // Only the positions are sorted, so on a mirrored quad fx0 belongs to x1.
    if (p.x0 > p.x1) std::swap(p.x0, p.x1);
    if (p.y0 > p.y1) std::swap(p.y0, p.y1);
    return p;
}

PixelRect quadsBounds(const Quad* quads, size_t count, int w, int height) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < count; ++i)
        for (const TexVertex& v : quads[i].v) {
            x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
            y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
        }
    const float h = float(height);
    // Flipping y swaps the ends: height 100 with y from 10 to 20 gives rows 79 to 91.
    return PixelRect{std::max(0, pixelInt(std::floor(x0) - 1)), std::max(0, pixelInt(std::floor(h - y1) - 1)),
                     std::min(w, pixelInt(std::ceil(x1) + 1)), std::min(height, pixelInt(std::ceil(h - y0) + 1))};
}

}  // namespace petal
