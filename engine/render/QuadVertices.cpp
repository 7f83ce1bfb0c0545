/*
 * Flattens quads into parallel arrays in which vertex k of quad q has index q * 4 + k, so one
 * index addresses position, texture coordinates and colour alike.
 */
#include "render/QuadVertices.h"

#include <algorithm>
#include <cstring>

#include "render/PremultipliedAlpha.h"

namespace petal {

void QuadVertices::fill(const Quad* quads, size_t count, float height, bool keepY, bool premultiplied) {
    // Sizes follow count exactly, so nothing of a longer earlier fill remains.
    xy.resize(count * 8);
    uv.resize(count * 8);
    colors.resize(count * 16);
    indices.resize(count * 6);
    for (size_t q = 0; q < count; ++q) {
        const Quad& quad = quads[q];
        // Opacity is clamped before it scales the colour, but the product only in colorByte: red 2
        // at opacity 0.5 gives 255.
        float a = std::clamp(quad.color.a, 0.0f, 1.0f);
        uint8_t col[4];
        if (premultiplied) {
            col[0] = colorByte(quad.color.r * a);
            col[1] = colorByte(quad.color.g * a);
            col[2] = colorByte(quad.color.b * a);
        } else {
            col[0] = colorByte(quad.color.r);
            col[1] = colorByte(quad.color.g);
            col[2] = colorByte(quad.color.b);
        }
        col[3] = colorByte(a);
        for (int k = 0; k < 4; ++k) {
            xy[q * 8 + k * 2] = quad.v[k].pos.x;
            xy[q * 8 + k * 2 + 1] = keepY ? quad.v[k].pos.y : height - quad.v[k].pos.y;
            uv[q * 8 + k * 2] = quad.v[k].uv.x;
            uv[q * 8 + k * 2 + 1] = quad.v[k].uv.y;
            std::memcpy(&colors[q * 16 + k * 4], col, 4);
        }
        // Both triangles share the diagonal from corner 0 to corner 2; quad 1 gets 4, 5, 6 and 4,
        // 6, 7.
        const int base = int(q * 4);
        int* idx = &indices[q * 6];
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base;
        idx[4] = base + 2;
        idx[5] = base + 3;
    }
}

}  // namespace petal
