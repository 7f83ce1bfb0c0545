#include "painting/PaintRunsNeon.h"

#include <arm_neon.h>

#include <cstring>

#if !defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace painting {

namespace {

// The clear step in 16-bit lanes: a + (((b - a) << 7) + 32) * 205 >> 16, the product's high half
// taken with its sign, which equals trunc(a * 0.6f + b * 0.4f) for every pair of bytes (the x86
// loops use the same form).
inline int16x8_t clearLanes(int16x8_t a16, int16x8_t b16) {
    const int16x8_t d = vaddq_s16(vshlq_n_s16(vsubq_s16(b16, a16), 7), vdupq_n_s16(32));
    const int16x4_t mul = vdup_n_s16(205);
    const int16x8_t step = vcombine_s16(vshrn_n_s32(vmull_s16(vget_low_s16(d), mul), 16),
                                        vshrn_n_s32(vmull_s16(vget_high_s16(d), mul), 16));
    return vaddq_s16(a16, step);
}

inline int16x8_t widen(uint8x8_t v) { return vreinterpretq_s16_u16(vmovl_u8(v)); }

inline uint8x16_t clearBlock16(uint8x16_t va, uint8x16_t vb) {
    return vcombine_u8(vqmovun_s16(clearLanes(widen(vget_low_u8(va)), widen(vget_low_u8(vb)))),
                       vqmovun_s16(clearLanes(widen(vget_high_u8(va)), widen(vget_high_u8(vb)))));
}

inline uint8x8_t clearBlock8(uint8x8_t va, uint8x8_t vb) { return vqmovun_s16(clearLanes(widen(va), widen(vb))); }

}  // namespace

bool cpuHasNeonUnits() {
#if defined(__aarch64__)
    return true;
#else
    static const bool has = (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
    return has;
#endif
}

// Blocks of 16 bytes; a run of at least 16 bytes ends with a block that may overlap the one
// before: it is blended from the bytes as they were before the run and stored last, so the
// overlapped bytes get the same values twice. Shorter runs: two blocks of 8 that may overlap, both
// blended before either is stored, or a single pixel.
void clearRunNeon(uint8_t* a, const uint8_t* b, size_t bytes) {
    if (bytes >= 16) {
        const uint8x16_t last = clearBlock16(vld1q_u8(a + bytes - 16), vld1q_u8(b + bytes - 16));
        for (size_t i = 0; i + 16 < bytes; i += 16) vst1q_u8(a + i, clearBlock16(vld1q_u8(a + i), vld1q_u8(b + i)));
        vst1q_u8(a + bytes - 16, last);
    } else if (bytes >= 8) {
        const uint8x8_t first = clearBlock8(vld1_u8(a), vld1_u8(b));
        const uint8x8_t last = clearBlock8(vld1_u8(a + bytes - 8), vld1_u8(b + bytes - 8));
        vst1_u8(a, first);
        vst1_u8(a + bytes - 8, last);
    } else {
        uint8_t x[8] = {}, y[8] = {};
        std::memcpy(x, a, bytes);
        std::memcpy(y, b, bytes);
        vst1_u8(x, clearBlock8(vld1_u8(x), vld1_u8(y)));
        std::memcpy(a, x, bytes);
    }
}

void copyRunNeon(uint8_t* a, const uint8_t* b, size_t bytes) {
    if (bytes < 16) {
        std::memcpy(a, b, bytes);
        return;
    }
    const uint8x16_t last = vld1q_u8(b + bytes - 16);
    for (size_t i = 0; i + 16 < bytes; i += 16) vst1q_u8(a + i, vld1q_u8(b + i));
    vst1q_u8(a + bytes - 16, last);
}

#if defined(__aarch64__)
// Four pixels at a time, each pixel's t and 1 - t spread over its four channels. The multiplies
// and the add stay separate (the build forbids contracting them into a fused multiply-add, which
// would round once instead of twice). Below zero and NaN convert to 0 (as the scalar clamp makes
// them), so only the upper clamp is needed.
size_t coverRunNeon(uint8_t* a, const uint8_t* b, size_t pixels, const float* t, const float* omt) {
    const float32x4_t top = vdupq_n_f32(255.0f);
    size_t p = 0;
    for (; p + 4 <= pixels; p += 4) {
        uint8_t* pa = a + 4 * p;
        const uint8x16_t va = vld1q_u8(pa), vb = vld1q_u8(b + 4 * p);
        const uint16x8_t al = vmovl_u8(vget_low_u8(va)), ah = vmovl_u8(vget_high_u8(va));
        const uint16x8_t bl = vmovl_u8(vget_low_u8(vb)), bh = vmovl_u8(vget_high_u8(vb));
        auto blend = [&](uint16x4_t a16, uint16x4_t b16, size_t k) {
            const float32x4_t af = vcvtq_f32_u32(vmovl_u16(a16)), bf = vcvtq_f32_u32(vmovl_u16(b16));
            const float32x4_t v = vaddq_f32(vmulq_n_f32(af, omt[k]), vmulq_n_f32(bf, t[k]));
            return vmovn_u32(vcvtq_u32_f32(vminq_f32(v, top)));
        };
        const uint16x8_t lo = vcombine_u16(blend(vget_low_u16(al), vget_low_u16(bl), p),
                                           blend(vget_high_u16(al), vget_high_u16(bl), p + 1));
        const uint16x8_t hi = vcombine_u16(blend(vget_low_u16(ah), vget_low_u16(bh), p + 2),
                                           blend(vget_high_u16(ah), vget_high_u16(bh), p + 3));
        vst1q_u8(pa, vcombine_u8(vmovn_u16(lo), vmovn_u16(hi)));
    }
    return p;
}
#endif

}  // namespace painting
