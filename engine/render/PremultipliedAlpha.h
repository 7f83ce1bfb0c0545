// Conversions between the CPU side's straight alpha and the GPU side's premultiplied alpha (see
// docs/rendering.md), and the colour bytes backends hand to the GPU.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace petal {

// A channel of 0..1 as a byte (clamped, rounded).
inline uint8_t colorByte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return uint8_t(v * 255.0f + 0.5f);
}

// RGBA pixels with their colour multiplied by alpha (x * a / 255, rounded); `in` may be `out`.
void premultiply(const uint8_t* in, uint8_t* out, size_t pixels);
// A w x h block of straight RGBA rows `pitch` bytes apart, premultiplied into `out` (rows w * 4
// bytes apart).
void premultiplyRows(const uint8_t* in, int pitch, int w, int h, std::vector<uint8_t>& out);
// RGBA pixels made opaque (alpha 255), their colour left as it is.
void makeOpaque(uint8_t* px, size_t pixels);
// BGRA pixels (an OpenGL window's own order) as opaque RGBA, in place.
void opaqueFromBgra(uint8_t* px, size_t pixels);
// The colour of premultiplied RGBA pixels divided by alpha again, in place (rounded, at most 255;
// transparent pixels become transparent black).
void unpremultiply(uint8_t* px, size_t pixels);

}  // namespace petal
