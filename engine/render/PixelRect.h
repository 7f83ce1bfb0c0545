// Rectangles of whole window pixels, as the frame logic keeps damage, clips and occluders: the
// window's rows from the top (the backends' order), [x0, x1) x [y0, y1).
#pragma once

#include <algorithm>

namespace petal {

struct PixelRect {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const PixelRect& o) const { return !(*this == o); }
};

// A window coordinate as a whole number of pixels (already rounded as the caller wants). Values
// far outside any window are held at +-1e6, and NaN (a node scaled past what a float holds) counts
// as 0, so the conversion is always defined and differences of two stay within an int.
inline int pixelInt(float f) {
    constexpr float kFar = 1e6f;
    if (f > -kFar && f < kFar) return int(f);
    if (f >= kFar) return int(kFar);
    return f <= -kFar ? -int(kFar) : 0;
}

// What two rectangles share (empty() when nothing).
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The smallest rectangle holding both.
inline PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Whether two rectangles overlap or share an edge or a corner.
inline bool touches(const PixelRect& a, const PixelRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Whether `inner` lies within `outer`.
inline bool contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Hands `out` the parts of `p` outside `o` (a rectangle within p): the rows above and below o,
// then the columns left and right of it between them; empty parts left out.
template <class Out>
inline void cutAround(const PixelRect& p, const PixelRect& o, Out&& out) {
    if (p.y0 < o.y0) out(PixelRect{p.x0, p.y0, p.x1, o.y0});
    if (o.y1 < p.y1) out(PixelRect{p.x0, o.y1, p.x1, p.y1});
    if (p.x0 < o.x0) out(PixelRect{p.x0, o.y0, o.x0, o.y1});
    if (o.x1 < p.x1) out(PixelRect{o.x1, o.y0, p.x1, o.y1});
}

}  // namespace petal
