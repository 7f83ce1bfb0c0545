// Quads as the vertex arrays a GPU backend hands over: positions in rows from the top, texture
// coordinates, a colour's bytes a vertex, two triangles a quad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Renderer.h"

namespace petal {

struct QuadVertices {
    std::vector<float> xy, uv;     // two floats a vertex
    std::vector<uint8_t> colors;   // RGBA a vertex
    std::vector<int> indices;      // six a quad

    // The arrays of `count` quads drawn into a target `height` pixels high: y flipped to rows from
    // the top (kept as it is with `keepY`: a target drawn upside down), the quads' colours
    // premultiplied by their opacity when `premultiplied`.
    void fill(const Quad* quads, size_t count, float height, bool keepY, bool premultiplied);
};

}  // namespace petal
