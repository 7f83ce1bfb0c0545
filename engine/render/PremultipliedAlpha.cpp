#include "render/PremultipliedAlpha.h"

#include <cstring>

namespace petal {

// Colour times alpha, x * a / 255 rounded (t = x * a + 128, (t + t / 256) / 256), for red and blue
// at once in two 16-bit lanes of a word, then green; opaque and transparent pixels take a short way.
void premultiply(const uint8_t* in, uint8_t* out, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        uint32_t a = in[3];
        if (a == 255) {
            if (out != in) std::memcpy(out, in, 4);
            continue;
        }
        if (a == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        uint32_t rb = (uint32_t(in[0]) | uint32_t(in[2]) << 16) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = uint32_t(in[1]) * a + 128u;
        out[0] = uint8_t(rb);
        out[1] = uint8_t((g + (g >> 8)) >> 8);
        out[2] = uint8_t(rb >> 16);
        out[3] = uint8_t(a);
    }
}

void premultiplyRows(const uint8_t* in, int pitch, int w, int h, std::vector<uint8_t>& out) {
    out.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        premultiply(in + size_t(y) * size_t(pitch), out.data() + size_t(y) * size_t(w) * 4, size_t(w));
}

void makeOpaque(uint8_t* px, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) px[i * 4 + 3] = 255;
}

void opaqueFromBgra(uint8_t* px, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, px += 4) {
        uint32_t v;
        std::memcpy(&v, px, 4);
        v = (v & 0x0000ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu) | 0xff000000u;
        std::memcpy(px, &v, 4);
    }
}

void unpremultiply(uint8_t* px, size_t count) {
    constexpr uint64_t kAlphas = 0xff000000ff000000ull;
    for (size_t i = 0; i < count; ++i, px += 4) {
        // Four opaque pixels in a row (most of a screenshot) are passed over at once.
        if ((i & 3) == 0 && i + 4 <= count) {
            uint64_t a, b;
            std::memcpy(&a, px, 8);
            std::memcpy(&b, px + 8, 8);
            if ((a & b & kAlphas) == kAlphas) {
                i += 3;
                px += 12;
                continue;
            }
        }
        unsigned a = px[3];
        if (a == 0) {
            px[0] = px[1] = px[2] = 0;
        } else if (a < 255) {
            for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::min(255u, (px[c] * 255u + a / 2) / a));
        }
    }
}

}  // namespace petal
