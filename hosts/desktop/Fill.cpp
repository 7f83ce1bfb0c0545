/*
 * Turns a rectangle into one untextured quad: each corner goes through the transform on its own,
 * so a rotated or skewed rectangle keeps its shape, and the quad is blended normally.
 */
#include "Fill.h"

namespace mivo {

using namespace petal;

void fillRect(Renderer& r, const AffineTransform& toWorld, Rect rect, Color4F color) {
    Quad q;
    Vec2 corners[4] = {{rect.origin.x, rect.origin.y},
                       {rect.origin.x + rect.size.width, rect.origin.y},
                       {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height},
                       {rect.origin.x, rect.origin.y + rect.size.height}};
    for (int i = 0; i < 4; ++i) q.v[i] = TexVertex{toWorld.apply(corners[i]), Vec2{0, 0}};
    q.color = color;
    r.drawQuad(nullptr, q, BlendMode::Normal);
}

}  // namespace mivo
