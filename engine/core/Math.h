// Small value types of the engine: points, sizes, rectangles, colours and 2D affine transforms.
// World space is y-up with the origin at the bottom-left, in window pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace petal {

// A point or a direction, zero by default. Equality compares the floats exactly, so results of
// different calculations may differ by a rounding error.
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root, which is enough for comparing distances: compare it with the squared
    // limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(Vec2 o) const { return (*this - o).length(); }
    float dot(Vec2 o) const { return x * o.x + y * o.y; }
    Vec2 normalized() const {
        float l = length();
        // The zero vector has no direction and stays zero; dividing by its length would give NaN.
        return l > 0 ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr Vec2 zero() { return {0, 0}; }
};
// Lets the factor stand on the left, as in 2 * v.
inline constexpr Vec2 operator*(float s, Vec2 v) { return {v.x * s, v.y * s}; }
using Point = Vec2;

struct Size {
    float width = 0, height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
    // Implicit, so a Size can be passed where a Vec2 is expected, width becoming x and height y.
    constexpr operator Vec2() const { return {width, height}; }
};

// Stored as the lower-left corner and a size. The tests below expect a size that is not negative:
// with a negative width getMaxX lies left of getMinX, and containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr bool operator==(const Rect&) const = default;

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    // For x 10 and width 40 this gives 10 + 20 = 30.
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float minX() const { return getMinX(); }
    float maxX() const { return getMaxX(); }
    float minY() const { return getMinY(); }
    float maxY() const { return getMaxY(); }
    Vec2 center() const { return {getMidX(), getMidY()}; }

    // Edges included.
    bool containsPoint(Vec2 p) const {
        // A point on the shared border of two adjacent rectangles is therefore inside both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True when the rectangles overlap or touch.
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. Spans 0..10 and 10..20 have no
        // gap, so they count as meeting.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle still counts as a point: joining a default Rect with {10, 10, 5, 5}
        // gives {0, 0, 15, 15}, not the second rectangle.
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unionWith(const Rect& r) const { return unionWithRect(r); }
};

// Eight bits per channel, white by default, which is the neutral value when colours are multiplied
// together.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Implicit, so a Color3B can be passed where a Color4B is expected; it is then opaque.
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// Channels as floats with 1 for full strength. Values given directly are not clamped, so they may
// lie outside 0..1.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 onto 0..1: 255 gives 1 and 51 gives 0.2.
    constexpr Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr Color4F(Color3B c, float a_ = 1) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr bool operator==(const Color4F&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty.
// `p * q` is the transform that applies q first, then p (matrix product).
struct AffineTransform {
    // The defaults form the identity. (a, b) is where the x axis goes, (c, d) where the y axis
    // goes, and (tx, ty) where the origin goes.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise rotation by `degrees` in a y-up space.
    static AffineTransform rotation(float degrees);

    // lhs * rhs: rhs applied first.
    static AffineTransform multiply(const AffineTransform& lhs, const AffineTransform& rhs) {
        // Order matters. A translation by 10 times a scaling by 2 gives a = 2 and tx = 1 * 0 + 0 *
        // 0 + 10 = 10, so x = 1 goes to 12. The other way round tx is 20 and x = 1 goes to 22.
        return {lhs.a * rhs.a + lhs.c * rhs.b,
                lhs.b * rhs.a + lhs.d * rhs.b,
                lhs.a * rhs.c + lhs.c * rhs.d,
                lhs.b * rhs.c + lhs.d * rhs.d,
                lhs.a * rhs.tx + lhs.c * rhs.ty + lhs.tx,
                lhs.b * rhs.tx + lhs.d * rhs.ty + lhs.ty};
    }
    // Chains read from right to left: in parent * child, a point passes through child first.
    AffineTransform operator*(const AffineTransform& rhs) const { return multiply(*this, rhs); }
    // The inverse; identity when the transform is singular (e.g. a zero scale).
    AffineTransform invert() const;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies only the linear part (for directions and sizes).
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The axis-aligned bounding box of the transformed rectangle.
    Rect applyRect(const Rect& r) const;
    // Exact comparison: a transform multiplied by its inverse may differ from identity() by
    // rounding.
    bool operator==(const AffineTransform&) const = default;
};

// The factor is pi / 180, so 180 degrees give about 3.14159.
inline float degreesToRadians(float deg) { return deg * 0.01745329251994329577f; }
inline float radiansToDegrees(float rad) { return rad * 57.29577951308232088f; }

}  // namespace petal
