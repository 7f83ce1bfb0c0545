/*
 * Holds the longer AffineTransform operations: rotation, inverse and bounding box.
 */
#include "core/Math.h"

namespace petal {

AffineTransform AffineTransform::rotation(float degrees) {
    float r = degreesToRadians(degrees);
    float c = std::cos(r), s = std::sin(r);
    // Clockwise in a y-up space: (1,0) goes to (cos, -sin).
    return {c, -s, s, c, 0, 0};
}

AffineTransform AffineTransform::invert() const {
    float det = a * d - b * c;
    // A zero determinant has no inverse, and an infinite or NaN one would spread through every
    // field.
    if (det == 0 || !std::isfinite(det)) return identity();
    float id = 1.0f / det;
    AffineTransform r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // The inverse shift undoes the old one in the new scale: scale 2 with tx 6 gives (0 - 2 * 6) *
    // 0.25 = -3.
    r.tx = (c * ty - d * tx) * id;
    r.ty = (b * tx - a * ty) * id;
    return r;
}

Rect AffineTransform::applyRect(const Rect& r) const {
    // All four corners are needed, as rotation can make any of them the extreme one.
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMaxX(), r.getMaxY()}), apply({r.getMinX(), r.getMaxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace petal
