#include "painting/PaintKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) && !defined(MIVO_PAINT_PORTABLE)
#include <emmintrin.h>
#define MIVO_PAINT_SSE2 1
#else
#define MIVO_PAINT_SSE2 0
#endif

// On x86-64 the blends also have AVX2 loops, chosen at run time. They do the very same
// single-precision operations lane by lane, so the bytes do not depend on the path taken.
#if MIVO_PAINT_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIVO_PAINT_AVX2 1
#define MIVO_AVX2_FN __attribute__((target("avx2")))
#else
#define MIVO_PAINT_AVX2 0
#endif

// On ARM the copy and clear runs (and on arm64 the cover runs) have NEON loops: always there on
// arm64, chosen at run time on 32-bit ARM. They too give the bytes of the scalar loops.
#if (defined(__aarch64__) || (defined(__arm__) && defined(__linux__))) && !defined(MIVO_PAINT_PORTABLE)
#include "painting/PaintRunsNeon.h"
#define MIVO_PAINT_NEON 1
#else
#define MIVO_PAINT_NEON 0
#endif

namespace painting {

namespace {

// Up to this radius the cover operation looks t up by whole distance instead of dividing.
constexpr int32_t kCoverTableMax = 1 << 16;
// Up to this radius the cover operation keeps t for every point of the circle's square.
constexpr int32_t kCircleTableMax = 128;
// Rows per band of the banded stamp loop.
constexpr int64_t kBandRows = 16;
// Most one-pixel columns blended as runs across them at once.
constexpr size_t kMostJoined = 64;

uint64_t isqrt(uint64_t n) {
    auto r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// The clear blend trunc(a * 0.6f + b * 0.4f), in single precision, equals this fixed-point form for
// every pair of bytes (checked pair by pair by the tests), which vectorises twice as wide.
constexpr int32_t kKeepFixed = 19661;  // 0.6 * 2^15
constexpr int32_t kTakeFixed = 13107;  // 0.4 * 2^15
constexpr int32_t kFixedBias = 3276;
constexpr int kFixedShift = 15;

inline uint8_t clearByte(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * kKeepFixed + b * kTakeFixed + kFixedBias) >> kFixedShift);
}

// The vector loops use a second form, also equal for every pair of bytes and all in 16-bit lanes:
// a + ((((b - a) << 7) + 32) * 205 >> 16), the product's high half taken with its sign (pmulhw).
#if MIVO_PAINT_SSE2
constexpr int kStepShift = 7;
constexpr int16_t kStepBias = 32;
constexpr int16_t kStepMul = 205;
#endif

// (1 - t) * a + t * b, truncated toward zero. The result of a pixel inside its stamp always lies in
// 0..255; anything else (only reachable with hand-made stamps) is clamped there.
inline uint8_t coverByte(uint8_t a, uint8_t b, float t, float omt) {
    float v = omt * static_cast<float>(a) + t * static_cast<float>(b);
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 255.0f) v = 255.0f;
    return static_cast<uint8_t>(static_cast<int32_t>(v));
}

// The whole distance from (dx, dy) to the centre, as the cover operation defines it.
inline int64_t coverDistance(int64_t dx, int64_t dy) {
    if (dx == 0) return dy < 0 ? -dy : dy;
    if (dy == 0) return dx < 0 ? -dx : dx;
    double dd = static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * static_cast<double>(dy);
    return static_cast<int64_t>(std::sqrt(dd));
}

inline float coverT(int64_t d, int32_t radius) {
    return static_cast<float>(static_cast<int64_t>(radius) - d) / static_cast<float>(radius);
}

#if MIVO_PAINT_SSE2
// One pixel's four channels as floats, and back (the values are already whole and in 0..255).
inline __m128 loadPixel(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z));
}
inline void storePixel(uint8_t* p, __m128i lanes) {
    __m128i packed = _mm_packs_epi32(lanes, lanes);
    int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(p, &v, 4);
}
#endif

#if MIVO_PAINT_NEON
bool gWideAllowed = true;

bool cpuHasNeon() { return gWideAllowed && cpuHasNeonUnits(); }
#endif

#if MIVO_PAINT_AVX2
bool gWideAllowed = true;
bool gWidestAllowed = true;

bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && gWideAllowed;
}

// AVX-512 with byte and word lanes (the clear runs).
bool cpuHasAvx512Units() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}
bool cpuHasAvx512() { return cpuHasAvx512Units() && gWideAllowed && gWidestAllowed; }

// The AVX2 loops compute a third form, also equal for every pair of bytes: (3a + 2b) * 13108 >> 16,
// that is (3a + 2b) / 5 rounded down (3a + 2b is at most 1275, so the factor's excess over a fifth
// adds less than 0.02, never enough to reach the next whole number). Bytes of a and b interleaved,
// one multiply-add of bytes gives 3a + 2b in each 16-bit lane, the product's high half is the
// blended byte. Blocks of 32 bytes; a run of at least 32 bytes ends with a block that may overlap
// the one before: it is blended from the bytes as they were before the run and stored last, so the
// overlapped bytes get the same values twice.
constexpr int16_t kPairWeights = 0x0203;  // bytes 3 (for a) and 2 (for b)
constexpr int16_t kFifth = 13108;

MIVO_AVX2_FN inline __m256i clearBlock32(const uint8_t* a, const uint8_t* b) {
    const __m256i w = _mm256_set1_epi16(kPairWeights), fifth = _mm256_set1_epi16(kFifth);
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i lo = _mm256_mulhi_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), w), fifth);
    const __m256i hi = _mm256_mulhi_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), w), fifth);
    return _mm256_packus_epi16(lo, hi);
}

// The same on up to 16 bytes.
MIVO_AVX2_FN inline __m128i clearBlock16Avx2(__m128i va, __m128i vb) {
    const __m128i w = _mm_set1_epi16(kPairWeights), fifth = _mm_set1_epi16(kFifth);
    const __m128i lo = _mm_mulhi_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(va, vb), w), fifth);
    const __m128i hi = _mm_mulhi_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(va, vb), w), fifth);
    return _mm_packus_epi16(lo, hi);
}

// Below 32 bytes: two blocks of 16 or 8 bytes that may overlap, both blended before either is
// stored, or a single pixel.
MIVO_AVX2_FN void clearShortAvx2(uint8_t* a, const uint8_t* b, size_t bytes) {
    auto load16 = [](const uint8_t* p) MIVO_AVX2_FN { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto load8 = [](const uint8_t* p) MIVO_AVX2_FN { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    if (bytes >= 16) {
        const __m128i first = clearBlock16Avx2(load16(a), load16(b));
        const __m128i last = clearBlock16Avx2(load16(a + bytes - 16), load16(b + bytes - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + bytes - 16), last);
    } else if (bytes >= 8) {
        const __m128i first = clearBlock16Avx2(load8(a), load8(b));
        const __m128i last = clearBlock16Avx2(load8(a + bytes - 8), load8(b + bytes - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(a), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(a + bytes - 8), last);
    } else {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        const int32_t v = _mm_cvtsi128_si32(clearBlock16Avx2(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y)));
        std::memcpy(a, &v, 4);
    }
}

MIVO_AVX2_FN void clearRunAvx2(uint8_t* a, const uint8_t* b, size_t bytes) {
    if (bytes < 32) {
        clearShortAvx2(a, b, bytes);
        return;
    }
    const __m256i last = clearBlock32(a + bytes - 32, b + bytes - 32);
    for (size_t i = 0; i + 32 < bytes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), clearBlock32(a + i, b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + bytes - 32), last);
}

// The same step in 64-byte blocks: every lane operation of clearBlock32 works within 128-bit lanes,
// so the wider registers give the same bytes in the same places. The blocks of a run follow each
// other from the run's start.
#define MIVO_AVX512_FN __attribute__((target("avx2,avx512f,avx512bw")))

MIVO_AVX512_FN inline __m512i clearBlock64(__m512i va, __m512i vb) {
    const __m512i w = _mm512_set1_epi16(kPairWeights), fifth = _mm512_set1_epi16(kFifth);
    const __m512i lo = _mm512_mulhi_epi16(_mm512_maddubs_epi16(_mm512_unpacklo_epi8(va, vb), w), fifth);
    const __m512i hi = _mm512_mulhi_epi16(_mm512_maddubs_epi16(_mm512_unpackhi_epi8(va, vb), w), fifth);
    return _mm512_packus_epi16(lo, hi);
}

// The blocks of a run are the init picture's aligned 64-byte blocks it reaches, so that no load or
// store of the init picture straddles two cache lines and the next stamps' loads find whole stored
// blocks; the first and last are read and written under a byte mask (masked-off bytes are neither
// read nor written), so a run of any length is one pass with nothing overlapped. Each block is
// loaded before the one ahead of it is stored: a draw picture lying a few bytes before the init
// picture in the low address bits would otherwise have each of its loads wait on the store just
// before it.
MIVO_AVX512_FN void clearRunAvx512(uint8_t* a, const uint8_t* b, size_t bytes) {
    const size_t lead = reinterpret_cast<uintptr_t>(a) & 63;
    uint8_t* const pa = a - lead;
    const uint8_t* const pb = b - lead;
    const size_t end = lead + bytes;            // from pa
    const size_t lastAt = (end - 1) & ~size_t{63};  // the last block's start
    auto maskedBlock = [&](size_t i, __mmask64 m) MIVO_AVX512_FN {
        return clearBlock64(_mm512_maskz_loadu_epi8(m, pa + i), _mm512_maskz_loadu_epi8(m, pb + i));
    };
    auto wholeBlock = [&](size_t i) MIVO_AVX512_FN {
        return clearBlock64(_mm512_load_si512(pa + i), _mm512_loadu_si512(pb + i));
    };
    const __mmask64 firstMask = ~0ULL << lead, lastMask = ~0ULL >> (63 - (end - 1 - lastAt));
    if (lastAt == 0) {
        _mm512_mask_storeu_epi8(pa, firstMask & lastMask, maskedBlock(0, firstMask & lastMask));
        return;
    }
    const __m512i first = maskedBlock(0, firstMask);
    if (lastAt == 64) {
        const __m512i last = maskedBlock(64, lastMask);
        _mm512_mask_storeu_epi8(pa, firstMask, first);
        _mm512_mask_storeu_epi8(pa + 64, lastMask, last);
        return;
    }
    __m512i held = wholeBlock(64);
    _mm512_mask_storeu_epi8(pa, firstMask, first);
    for (size_t i = 128; i < lastAt; i += 64) {
        const __m512i next = wholeBlock(i);
        _mm512_store_si512(pa + i - 64, held);
        held = next;
    }
    const __m512i last = maskedBlock(lastAt, lastMask);
    _mm512_store_si512(pa + lastAt - 64, held);
    _mm512_mask_storeu_epi8(pa + lastAt, lastMask, last);
}

// A copy run between pictures that do not overlap, with the same overlapping last block.
MIVO_AVX2_FN void copyRunAvx2(uint8_t* a, const uint8_t* b, size_t bytes) {
    if (bytes < 32) {
        std::memcpy(a, b, bytes);
        return;
    }
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + bytes - 32));
    for (size_t i = 0; i + 32 < bytes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + bytes - 32), last);
}

// Returns the number of pixels done (a multiple of 8). Each pixel has its own t (and 1 - t), spread
// over its four channels in the register. The bytes are widened in-lane, so vector j holds pixels
// j and j + 4; packing them back restores the order.
MIVO_AVX2_FN size_t coverRunAvx2(uint8_t* a, const uint8_t* b, size_t pixels, const float* t, const float* omt) {
    const __m256 top = _mm256_set1_ps(255.0f);
    const __m256i z = _mm256_setzero_si256();
    const __m256i spread[4] = {_mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4), _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5),
                               _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6), _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7)};
    size_t p = 0;
    for (; p + 8 <= pixels; p += 8) {
        const size_t c = 4 * p;  // byte index of the first of these eight pixels
        const __m256 t8 = _mm256_loadu_ps(t + p), omt8 = _mm256_loadu_ps(omt + p);
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + c));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + c));
        const __m256i al = _mm256_unpacklo_epi8(va, z), ah = _mm256_unpackhi_epi8(va, z);
        const __m256i bl = _mm256_unpacklo_epi8(vb, z), bh = _mm256_unpackhi_epi8(vb, z);
        // Values below zero become 0 in the saturating packs, as the clamp of the scalar form
        // makes them; only the upper clamp is needed (min with `top` first keeps a NaN a NaN,
        // which also packs to 0).
        auto blend = [&](__m256i a16, __m256i b16, bool high, int j) MIVO_AVX2_FN {
            const __m256 af = _mm256_cvtepi32_ps(high ? _mm256_unpackhi_epi16(a16, z) : _mm256_unpacklo_epi16(a16, z));
            const __m256 bf = _mm256_cvtepi32_ps(high ? _mm256_unpackhi_epi16(b16, z) : _mm256_unpacklo_epi16(b16, z));
            __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_permutevar8x32_ps(omt8, spread[j]), af),
                                     _mm256_mul_ps(_mm256_permutevar8x32_ps(t8, spread[j]), bf));
            return _mm256_cvttps_epi32(_mm256_min_ps(top, v));
        };
        const __m256i r0 = blend(al, bl, false, 0), r1 = blend(al, bl, true, 1);
        const __m256i r2 = blend(ah, bh, false, 2), r3 = blend(ah, bh, true, 3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + c),
                            _mm256_packus_epi16(_mm256_packs_epi32(r0, r1), _mm256_packs_epi32(r2, r3)));
    }
    return p;
}
#endif

// The row runs of copy and clear: `bytes` is a whole number of pixels (at least one).

void copyRunMove(uint8_t* a, const uint8_t* b, size_t bytes) { std::memmove(a, b, bytes); }
void copyRunNone(uint8_t*, const uint8_t*, size_t) {}  // the draw picture is the init picture

#if MIVO_PAINT_SSE2
inline __m128i clearLanes(__m128i a16, __m128i b16) {
    const __m128i d = _mm_add_epi16(_mm_slli_epi16(_mm_sub_epi16(b16, a16), kStepShift), _mm_set1_epi16(kStepBias));
    return _mm_add_epi16(a16, _mm_mulhi_epi16(d, _mm_set1_epi16(kStepMul)));
}
inline __m128i clearBlock16(const uint8_t* a, const uint8_t* b) {
    const __m128i z = _mm_setzero_si128();
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return _mm_packus_epi16(clearLanes(_mm_unpacklo_epi8(va, z), _mm_unpacklo_epi8(vb, z)),
                            clearLanes(_mm_unpackhi_epi8(va, z), _mm_unpackhi_epi8(vb, z)));
}
// Two pixels (8 bytes) in the low half.
inline __m128i clearBlock8(const uint8_t* a, const uint8_t* b) {
    const __m128i z = _mm_setzero_si128();
    const __m128i r = clearLanes(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), z),
                                 _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)), z));
    return _mm_packus_epi16(r, r);
}
#endif

// Runs below 32 bytes: two blocks of 16 or 8 bytes that may overlap, both blended before either is
// stored, or a single pixel.
void clearShortRun(uint8_t* a, const uint8_t* b, size_t bytes) {
#if MIVO_PAINT_SSE2
    if (bytes >= 16) {
        const __m128i first = clearBlock16(a, b), last = clearBlock16(a + bytes - 16, b + bytes - 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + bytes - 16), last);
    } else if (bytes >= 8) {
        const __m128i first = clearBlock8(a, b), last = clearBlock8(a + bytes - 8, b + bytes - 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(a), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(a + bytes - 8), last);
    } else {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        const __m128i z = _mm_setzero_si128();
        const __m128i r = clearLanes(_mm_unpacklo_epi8(_mm_cvtsi32_si128(x), z), _mm_unpacklo_epi8(_mm_cvtsi32_si128(y), z));
        const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(r, r));
        std::memcpy(a, &v, 4);
    }
#else
    for (size_t i = 0; i < bytes; ++i) a[i] = clearByte(a[i], b[i]);
#endif
}

// 16 bytes at a time, the last block overlapping as in the AVX2 loop.
void clearRunNarrow(uint8_t* a, const uint8_t* b, size_t bytes) {
#if MIVO_PAINT_SSE2
    if (bytes >= 32) {
        const __m128i last = clearBlock16(a + bytes - 16, b + bytes - 16);
        for (size_t i = 0; i + 16 < bytes; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), clearBlock16(a + i, b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + bytes - 16), last);
        return;
    }
#endif
    clearShortRun(a, b, bytes);
}



// One pixel of the cover blend.
inline void coverPixelBlend(uint8_t* a, const uint8_t* b, float t, float omt) {
#if MIVO_PAINT_SSE2
    __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(omt), loadPixel(a)), _mm_mul_ps(_mm_set1_ps(t), loadPixel(b)));
    storePixel(a, _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f))));
#else
    for (int c = 0; c < 4; ++c) a[c] = coverByte(a[c], b[c], t, omt);
#endif
}

// Blends `pixels` pixels, each with its own t (and 1 - t).
void coverRun(uint8_t* a, const uint8_t* b, size_t pixels, const float* t, const float* omt) {
    size_t p = 0;
#if MIVO_PAINT_AVX2
    if (pixels >= 8 && cpuHasAvx2()) p = coverRunAvx2(a, b, pixels, t, omt);
#endif
#if MIVO_PAINT_NEON && defined(__aarch64__)
    if (pixels >= 4 && cpuHasNeon()) p = coverRunNeon(a, b, pixels, t, omt);
#endif
#if MIVO_PAINT_SSE2
    const __m128i z = _mm_setzero_si128();
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(255.0f);
    auto blend = [&](__m128 av, __m128 bv, size_t k) {
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(omt[k]), av), _mm_mul_ps(_mm_set1_ps(t[k]), bv));
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), top));
    };
    for (; p + 4 <= pixels; p += 4) {
        uint8_t* pa = a + 4 * p;
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * p));
        __m128i al = _mm_unpacklo_epi8(va, z), ah = _mm_unpackhi_epi8(va, z);
        __m128i bl = _mm_unpacklo_epi8(vb, z), bh = _mm_unpackhi_epi8(vb, z);
        __m128i r0 = blend(_mm_cvtepi32_ps(_mm_unpacklo_epi16(al, z)), _mm_cvtepi32_ps(_mm_unpacklo_epi16(bl, z)), p);
        __m128i r1 = blend(_mm_cvtepi32_ps(_mm_unpackhi_epi16(al, z)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(bl, z)), p + 1);
        __m128i r2 = blend(_mm_cvtepi32_ps(_mm_unpacklo_epi16(ah, z)), _mm_cvtepi32_ps(_mm_unpacklo_epi16(bh, z)), p + 2);
        __m128i r3 = blend(_mm_cvtepi32_ps(_mm_unpackhi_epi16(ah, z)), _mm_cvtepi32_ps(_mm_unpackhi_epi16(bh, z)), p + 3);
        __m128i lo = _mm_packs_epi32(r0, r1), hi = _mm_packs_epi32(r2, r3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pa), _mm_packus_epi16(lo, hi));
    }
    for (; p < pixels; ++p) {
        __m128 v = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(omt[p]), loadPixel(a + 4 * p)),
                              _mm_mul_ps(_mm_set1_ps(t[p]), loadPixel(b + 4 * p)));
        storePixel(a + 4 * p, _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), top)));
    }
#endif
    for (; p < pixels; ++p) {
        for (int c = 0; c < 4; ++c) a[4 * p + c] = coverByte(a[4 * p + c], b[4 * p + c], t[p], omt[p]);
    }
}

// Calls fn(y, rowStart, xa, xb) for every row run of pixels of `r` that the stamp paints, for
// the rows yLo..yHi: rowStart is the byte offset of column 0 of the row, xa..xb the inclusive
// column range.
// `half`, when given, holds for every |dy| below the radius the circle's half-width on that row.
template <class Fn>
bool forEachRun(const Surface& s, const DrawRect& r, int32_t radius, const int32_t* half, int64_t yLo, int64_t yHi,
                Fn&& fn) {
    const int64_t w = s.width, h = s.height;
    const int64_t x0 = std::max<int64_t>(r.minX, 0), x1 = std::min<int64_t>(r.maxX, w - 1);
    // Row y = 0 maps past the end of the buffer.
    const int64_t y0 = std::max<int64_t>({r.minY, 1, yLo}), y1 = std::min<int64_t>({r.maxY, h, yHi});
    if (x0 > x1 || y0 > y1) return false;
    const size_t limit = std::min(s.initLen, s.drawLen);
    const int64_t cx = r.x, cy = r.y;
    const int64_t r2 = static_cast<int64_t>(radius) * radius;
    bool any = false;
    for (int64_t y = y0; y <= y1; ++y) {
        int64_t xa = x0, xb = x1;
        if (r.isCircle) {
            const int64_t dy = y - cy;
            int64_t reach;
            if (half) {
                const int64_t ady = dy < 0 ? -dy : dy;
                if (ady >= radius) continue;
                reach = half[ady];
            } else {
                const int64_t left = r2 - dy * dy;  // dx * dx must stay below this
                if (left <= 0) continue;
                reach = static_cast<int64_t>(isqrt(static_cast<uint64_t>(left - 1)));
            }
            xa = std::max(xa, cx - reach);
            xb = std::min(xb, cx + reach);
            if (xa > xb) continue;
        }
        const size_t rowStart = static_cast<size_t>(h - y) * static_cast<size_t>(w) * 4;
        if (rowStart + 4 > limit) continue;
        xb = std::min<int64_t>(xb, static_cast<int64_t>((limit - rowStart) / 4) - 1);
        if (xa > xb) continue;
        fn(y, rowStart, xa, xb);
        any = true;
    }
    return any;
}

}  // namespace

int32_t truncToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

DrawRect roundStamp(float px, float py, int32_t radius) {
    const auto r = static_cast<float>(radius);
    DrawRect d;
    d.minX = truncToInt(px - r);
    d.maxX = truncToInt(px + r);
    d.minY = truncToInt(py - r);
    d.maxY = truncToInt(py + r);
    d.x = truncToInt(px);
    d.y = truncToInt(py);
    d.isCircle = true;
    return d;
}

DrawRect lineStamp(float px, float py, int32_t radius, int32_t halfWidth, bool alongX) {
    const auto r = static_cast<float>(radius);
    const auto k = static_cast<float>(halfWidth);
    const float hx = alongX ? k : r;
    const float hy = alongX ? r : k;
    DrawRect d;
    d.minX = truncToInt(px - hx);
    d.maxX = truncToInt(px + hx);
    d.minY = truncToInt(py - hy);
    d.maxY = truncToInt(py + hy);
    d.x = truncToInt(px);
    d.y = truncToInt(py);
    d.isCircle = false;
    return d;
}

void queueBand(std::vector<DrawRect>& queue, float lastX, float lastY, float px, float py, int32_t radius,
               DRAWTYPE type, int32_t width, int32_t height) {
    const float dx = px - lastX;
    const float dy = py - lastY;
    const int64_t ax = truncToInt(std::fabs(dx));
    const int64_t ay = truncToInt(std::fabs(dy));
    const int32_t k = bandHalfWidth(type);
    const bool alongX = ax > ay;
    const int64_t steps = alongX ? ax : ay;
    const int64_t sigma = (alongX ? dx > 0 : dy > 0) ? 1 : -1;
    // The stepped coordinate c = start + sigma * i must stay near the picture for the band to
    // reach it (with a margin of a unit on each side for the float rounding of c).
    const double start = alongX ? lastX : lastY;
    const double lo = -static_cast<double>(k) - 2.0;
    const double hi = static_cast<double>(alongX ? width : height) + k + 2.0;
    const double iLo = sigma > 0 ? lo - start : start - hi;
    const double iHi = sigma > 0 ? hi - start : start - lo;
    if (!(iLo <= iHi)) return;
    const double top = static_cast<double>(steps) + 1.0;
    const int64_t i0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(std::clamp(iLo, -1.0, top))));
    const int64_t i1 = std::min<int64_t>(steps, static_cast<int64_t>(std::floor(std::clamp(iHi, -1.0, top))));
    for (int64_t i = i0; i <= i1; ++i) {
        const auto fi = static_cast<float>(sigma * i);
        if (alongX) {
            queue.push_back(lineStamp(lastX + fi, lastY + fi * dy / dx, radius, k, true));
        } else {
            const float ox = i == 0 ? 0.0f : fi * dx / dy;
            queue.push_back(lineStamp(lastX + ox, lastY + fi, radius, k, false));
        }
    }
}

int64_t pixelOffset(const Surface& s, int32_t x, int32_t y) {
    if (!s.init || !s.draw) return -1;
    const int64_t off = 4 * (static_cast<int64_t>(x) + static_cast<int64_t>(s.width) * (static_cast<int64_t>(s.height) - y));
    if (off < 0) return -1;
    const auto u = static_cast<uint64_t>(off);
    if (u + 4 > s.initLen || u + 4 > s.drawLen) return -1;
    return off;
}

bool copyPixel(const Surface& s, int32_t x, int32_t y) {
    const int64_t off = pixelOffset(s, x, y);
    if (off < 0) return false;
    for (int c = 0; c < 4; ++c) s.init[off + c] = s.draw[off + c];
    return true;
}

bool clearPixel(const Surface& s, int32_t x, int32_t y) {
    const int64_t off = pixelOffset(s, x, y);
    if (off < 0) return false;
    for (int c = 0; c < 4; ++c) s.init[off + c] = clearByte(s.init[off + c], s.draw[off + c]);
    return true;
}

bool coverPixel(const Surface& s, const DrawRect& rect, int32_t x, int32_t y, int32_t radius) {
    if (radius == 0) return false;  // t would divide by zero
    const int64_t d = coverDistance(static_cast<int64_t>(x) - rect.x, static_cast<int64_t>(y) - rect.y);
    const float t = coverT(d, radius);
    const float omt = 1.0f - t;
    const int64_t off = pixelOffset(s, x, y);
    if (off < 0) return false;
    for (int c = 0; c < 4; ++c) s.init[off + c] = coverByte(s.init[off + c], s.draw[off + c], t, omt);
    return true;
}

size_t clippedPixels(const Surface& s, const DrawRect& r) {
    const int64_t x0 = std::max<int64_t>(r.minX, 0), x1 = std::min<int64_t>(r.maxX, int64_t{s.width} - 1);
    const int64_t y0 = std::max<int64_t>(r.minY, 1), y1 = std::min<int64_t>(r.maxY, s.height);
    if (x0 > x1 || y0 > y1) return 0;
    return static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1));
}

bool Painter::usesSimd() { return MIVO_PAINT_SSE2 != 0; }

bool Painter::setWidestSimdAllowed(bool allowed) {
#if MIVO_PAINT_AVX2
    gWidestAllowed = allowed;
    return cpuHasAvx512Units();
#else
    (void)allowed;
    return false;
#endif
}

bool Painter::setWideSimdAllowed(bool allowed) {
#if MIVO_PAINT_AVX2
    gWideAllowed = allowed;
    return __builtin_cpu_supports("avx2");
#elif MIVO_PAINT_NEON
    gWideAllowed = allowed;
    return cpuHasNeonUnits();
#else
    (void)allowed;
    return false;
#endif
}

// Pixels of different stamps only need their stamps applied in queue order, so the picture is
// worked through in bands of rows: every stamp reaching a band is applied to that band's rows, in
// queue order, while the band's rows sit in the first-level cache. (Stamp by stamp, a one-pixel
// column band would walk rows 3 KB apart and miss the cache on every pixel.) `band` gets the
// indices of the stamps reaching a band, in queue order, and the band's rows.
template <class Band>
bool Painter::bandedGroups(const Surface& s, const DrawRect* rects, size_t count, Band&& band) {
    if (!s.init || !s.draw || s.width <= 0 || s.height <= 0 || count == 0) return false;
    const int64_t w = s.width, h = s.height;
    if (count == 1) {
        const uint32_t only = 0;
        return band(&only, size_t{1}, int64_t{1}, h);
    }
    const auto bands = static_cast<size_t>((h + kBandRows - 1) / kBandRows);
    if (buckets_.size() < bands) buckets_.resize(bands);
    size_t first = bands, last = 0;
    for (size_t i = 0; i < count; ++i) {
        const DrawRect& r = rects[i];
        const int64_t y0 = std::max<int64_t>(r.minY, 1), y1 = std::min<int64_t>(r.maxY, h);
        if (y0 > y1 || std::max<int64_t>(r.minX, 0) > std::min<int64_t>(r.maxX, w - 1)) continue;
        const auto b0 = static_cast<size_t>((y0 - 1) / kBandRows), b1 = static_cast<size_t>((y1 - 1) / kBandRows);
        for (size_t b = b0; b <= b1; ++b) buckets_[b].push_back(static_cast<uint32_t>(i));
        first = std::min(first, b0);
        last = std::max(last, b1);
    }
    bool any = false;
    for (size_t b = first; b <= last && b < bands; ++b) {
        const int64_t yLo = static_cast<int64_t>(b) * kBandRows + 1;
        const int64_t yHi = std::min<int64_t>(h, yLo + kBandRows - 1);
        any |= band(buckets_[b].data(), buckets_[b].size(), yLo, yHi);
        buckets_[b].clear();
    }
    return any;
}

template <class StampRows>
bool Painter::banded(const Surface& s, const DrawRect* rects, size_t count, StampRows&& stampRows) {
    return bandedGroups(s, rects, count, [&](const uint32_t* ids, size_t n, int64_t yLo, int64_t yHi) {
        bool any = false;
        for (size_t k = 0; k < n; ++k) any |= stampRows(rects[ids[k]], yLo, yHi);
        return any;
    });
}

bool Painter::apply(const Surface& s, DRAWTYPE type, const DrawRect* rects, size_t count, int32_t radius) {
    switch (type) {
        case DRAW_COPY: return applyCopy(s, rects, count, radius);
        case DRAW_COVER: return applyCover(s, rects, count, radius);
        case DRAW_CLEAR: return applyClear(s, rects, count, radius);
    }
    return false;
}

const int32_t* Painter::halfWidths(int32_t radius) {
    if (radius <= 0 || radius > kCoverTableMax) return nullptr;
    if (halfRadius_ != radius) {
        half_.resize(static_cast<size_t>(radius));
        const int64_t r2 = static_cast<int64_t>(radius) * radius;
        for (int64_t dy = 0; dy < radius; ++dy) half_[dy] = static_cast<int32_t>(isqrt(static_cast<uint64_t>(r2 - dy * dy - 1)));
        halfRadius_ = radius;
    }
    return half_.data();
}

// The AVX2 ticks: the whole stamp walk is compiled for AVX2 with the run inlined into it.
struct PainterLoops {
#if MIVO_PAINT_AVX2
    MIVO_AVX512_FN __attribute__((flatten)) static bool clear512(Painter& p, const Surface& s, const DrawRect* rects,
                                                                 size_t count, int32_t radius) {
        auto run = [](uint8_t* a, const uint8_t* b, size_t bytes) MIVO_AVX512_FN { clearRunAvx512(a, b, bytes); };
        return p.paintRuns(s, rects, count, radius, run, true);
    }
    MIVO_AVX2_FN __attribute__((flatten)) static bool clear(Painter& p, const Surface& s, const DrawRect* rects,
                                                            size_t count, int32_t radius) {
        auto run = [](uint8_t* a, const uint8_t* b, size_t bytes) MIVO_AVX2_FN { clearRunAvx2(a, b, bytes); };
        return p.paintRuns(s, rects, count, radius, run, true);
    }
    MIVO_AVX2_FN __attribute__((flatten)) static bool copy(Painter& p, const Surface& s, const DrawRect* rects,
                                                           size_t count, int32_t radius) {
        auto run = [](uint8_t* a, const uint8_t* b, size_t bytes) MIVO_AVX2_FN { copyRunAvx2(a, b, bytes); };
        return p.paintRuns(s, rects, count, radius, run, false);
    }
#endif
};

bool Painter::applyCopy(const Surface& s, const DrawRect* rects, size_t count, int32_t radius) {
    if (s.init == s.draw) return paintRuns(s, rects, count, radius, copyRunNone, false);
#if MIVO_PAINT_AVX2
    // The AVX2 copy reads and writes in blocks, which needs pictures apart in memory.
    const auto ia = reinterpret_cast<uintptr_t>(s.init), da = reinterpret_cast<uintptr_t>(s.draw);
    if ((ia + s.initLen <= da || da + s.drawLen <= ia) && cpuHasAvx2()) return PainterLoops::copy(*this, s, rects, count, radius);
#endif
#if MIVO_PAINT_NEON
    // So does the NEON copy.
    const auto ia = reinterpret_cast<uintptr_t>(s.init), da = reinterpret_cast<uintptr_t>(s.draw);
    if ((ia + s.initLen <= da || da + s.drawLen <= ia) && cpuHasNeon()) return paintRuns(s, rects, count, radius, copyRunNeon, false);
#endif
    return paintRuns(s, rects, count, radius, copyRunMove, false);
}

bool Painter::applyClear(const Surface& s, const DrawRect* rects, size_t count, int32_t radius) {
#if MIVO_PAINT_AVX2
    if (cpuHasAvx512()) return PainterLoops::clear512(*this, s, rects, count, radius);
    if (cpuHasAvx2()) return PainterLoops::clear(*this, s, rects, count, radius);
#endif
#if MIVO_PAINT_NEON
    if (cpuHasNeon()) return paintRuns(s, rects, count, radius, clearRunNeon, true);
#endif
    return paintRuns(s, rects, count, radius, clearRunNarrow, true);
}

template <class Run>
bool Painter::paintRuns(const Surface& s, const DrawRect* rects, size_t count, int32_t radius, Run run,
                        bool joinColumns) {
    if (!s.init || !s.draw || s.width <= 0 || s.height <= 0) return false;
    const int64_t w = s.width, h = s.height;
    const auto stride = static_cast<size_t>(w) * 4;
    const size_t limit = std::min(s.initLen, s.drawLen);
    // Rows from yFull up lie wholly inside both buffers; the row below may be cut at their end and
    // the rows under it lie past it.
    const int64_t wholeRows = std::min<int64_t>(h, static_cast<int64_t>(limit / stride));
    const int64_t yFull = h - wholeRows + 1;
    auto lastColumn = [&](int64_t y) -> int64_t {
        const auto start = static_cast<size_t>(h - y) * stride;
        return start < limit ? static_cast<int64_t>((limit - start) / 4) - 1 : -1;
    };
    const int32_t* half = halfWidths(radius);
    const int64_t r2 = static_cast<int64_t>(radius) * radius;
    auto stampRows = [&](const DrawRect& r, int64_t yLo, int64_t yHi) {
        const int64_t x0 = std::max<int64_t>(r.minX, 0), x1 = std::min<int64_t>(r.maxX, w - 1);
        const int64_t y0 = std::max<int64_t>({r.minY, 1, yLo}), y1 = std::min<int64_t>({r.maxY, h, yHi});
        if (x0 > x1 || y0 > y1) return false;
        bool any = false;
        auto row = static_cast<size_t>(h - y0) * stride;
        for (int64_t y = y0; y <= y1; ++y, row -= stride) {
            int64_t xa = x0, xb = x1;
            if (r.isCircle) {
                const int64_t dy = y - r.y, ady = dy < 0 ? -dy : dy;
                int64_t reach;
                if (half) {
                    if (ady >= radius) continue;
                    reach = half[ady];
                } else {
                    const int64_t left = r2 - dy * dy;  // dx * dx must stay below this
                    if (left <= 0) continue;
                    reach = static_cast<int64_t>(isqrt(static_cast<uint64_t>(left - 1)));
                }
                xa = std::max<int64_t>(xa, r.x - reach);
                xb = std::min<int64_t>(xb, r.x + reach);
            }
            if (y < yFull) xb = std::min(xb, lastColumn(y));
            if (xa > xb) continue;
            const size_t at = row + static_cast<size_t>(xa) * 4;
            run(s.init + at, s.draw + at, static_cast<size_t>(xb - xa + 1) * 4);
            any = true;
        }
        return any;
    };
    // The column of a stamp one pixel wide on the picture, or -1.
    auto columnOf = [&](const DrawRect& r) -> int64_t {
        if (r.isCircle) return -1;
        const int64_t x0 = std::max<int64_t>(r.minX, 0);
        return x0 == std::min<int64_t>(r.maxX, w - 1) ? x0 : -1;
    };
    // Stamps k..k+n-1 of a band (n <= 64) that are one-pixel columns side by side (the line stamps
    // of a clear stroke, x stepping by `dir`) touch different pixels, so on each row the pixels they
    // reach are blended as runs across the columns: the columns reaching a row are the bits of a
    // mask, and each run of set bits is one run of pixels. The caller has checked that the band's
    // rows are whole.
    auto joinedColumns = [&](const uint32_t* ids, size_t n, int64_t x, int64_t dir, int64_t yLo, int64_t yHi) {
        int64_t top[kMostJoined], bottom[kMostJoined];
        for (size_t k = 0; k < n; ++k) {
            bottom[k] = rects[ids[k]].minY;
            top[k] = rects[ids[k]].maxY;
        }
        auto row = static_cast<size_t>(h - yLo) * stride;
        bool any = false;
        for (int64_t y = yLo; y <= yHi; ++y, row -= stride) {
            uint64_t reach = 0;
            for (size_t k = 0; k < n; ++k) reach |= static_cast<uint64_t>(bottom[k] <= y && y <= top[k]) << k;
            while (reach) {
                const int first = __builtin_ctzll(reach);
                const uint64_t rest = ~(reach >> first);
                const int len = rest ? __builtin_ctzll(rest) : 64 - first;
                const int64_t from = dir > 0 ? x + first : x - (first + len - 1);
                run(s.init + row + static_cast<size_t>(from) * 4, s.draw + row + static_cast<size_t>(from) * 4,
                    static_cast<size_t>(len) * 4);
                any = true;
                reach = first + len >= 64 ? 0 : reach & (~0ULL << (first + len));
            }
        }
        return any;
    };
    return bandedGroups(s, rects, count, [&](const uint32_t* ids, size_t n, int64_t yLo, int64_t yHi) {
        bool any = false;
        for (size_t k = 0; k < n;) {
            const DrawRect& r = rects[ids[k]];
            const int64_t x = joinColumns && yLo >= yFull ? columnOf(r) : -1;
            size_t m = k + 1;
            int64_t dir = 0;
            if (x >= 0) {
                for (int64_t at = x; m < n && m - k < kMostJoined; ++m) {
                    const int64_t next = columnOf(rects[ids[m]]);
                    if (next < 0 || (next - at != 1 && next - at != -1) || (dir != 0 && next - at != dir)) break;
                    dir = next - at;
                    at = next;
                }
            }
            if (m - k >= 2) {
                any |= joinedColumns(ids + k, m - k, x, dir, std::max<int64_t>(yLo, 1), std::min(yHi, h));
            } else {
                any |= stampRows(r, yLo, yHi);
                m = k + 1;
            }
            k = m;
        }
        return any;
    });
}

bool Painter::coverColumn(const Surface& s, const DrawRect& r, int32_t radius, bool table, int64_t yLo, int64_t yHi) {
    const int64_t x = std::max<int64_t>(r.minX, 0);
    const int64_t y0 = std::max<int64_t>({r.minY, 1, yLo}), y1 = std::min<int64_t>({r.maxY, s.height, yHi});
    if (s.width <= 0 || y0 > y1) return false;
    const size_t limit = std::min(s.initLen, s.drawLen);
    const int64_t dx = x - r.x;
    bool any = false;
    for (int64_t y = y0; y <= y1; ++y) {
        const size_t off = (static_cast<size_t>(s.height - y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4;
        if (off + 4 > limit) continue;
        const int64_t d = coverDistance(dx, y - r.y);
        float t, omt;
        if (table && d <= radius) {
            t = coverT_[static_cast<size_t>(d)];
            omt = coverOmt_[static_cast<size_t>(d)];
        } else {
            t = coverT(d, radius);
            omt = 1.0f - t;
        }
        coverPixelBlend(s.init + off, s.draw + off, t, omt);
        any = true;
    }
    return any;
}

bool Painter::applyCover(const Surface& s, const DrawRect* rects, size_t count, int32_t radius) {
    if (radius == 0) return false;  // t would divide by zero: such a stroke paints nothing
    const bool table = radius > 0 && radius <= kCoverTableMax;
    if (table && tableRadius_ != radius) {
        coverT_.resize(static_cast<size_t>(radius) + 1);
        coverOmt_.resize(static_cast<size_t>(radius) + 1);
        for (int32_t d = 0; d <= radius; ++d) {
            coverT_[d] = coverT(d, radius);
            coverOmt_[d] = 1.0f - coverT_[d];
        }
        // Along the centre's row the distance is |dx|: t for dx = -radius .. radius in a row.
        lineT_.resize(2 * static_cast<size_t>(radius) + 1);
        lineOmt_.resize(lineT_.size());
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            lineT_[static_cast<size_t>(dx + radius)] = coverT_[static_cast<size_t>(dx < 0 ? -dx : dx)];
            lineOmt_[static_cast<size_t>(dx + radius)] = coverOmt_[static_cast<size_t>(dx < 0 ? -dx : dx)];
        }
        tableRadius_ = radius;
    }
    if (rowT_.size() < static_cast<size_t>(std::max(s.width, 0))) {
        rowT_.resize(static_cast<size_t>(s.width));
        rowOmt_.resize(static_cast<size_t>(s.width));
    }
    const bool circle = table && radius <= kCircleTableMax;
    const size_t side = 2 * static_cast<size_t>(std::max(radius, 0)) + 1;
    if (circle && circleRadius_ != radius) {
        circleT_.assign(side * side, 0.0f);
        circleOmt_.assign(side * side, 0.0f);
        for (int64_t dy = -radius; dy <= radius; ++dy) {
            for (int64_t dx = -radius; dx <= radius; ++dx) {
                const uint64_t sq = static_cast<uint64_t>(dx * dx + dy * dy);
                if (sq >= static_cast<uint64_t>(radius) * static_cast<uint64_t>(radius)) continue;
                const auto d = static_cast<size_t>(isqrt(sq));
                const size_t at = static_cast<size_t>(dy + radius) * side + static_cast<size_t>(dx + radius);
                circleT_[at] = coverT_[d];
                circleOmt_[at] = coverOmt_[d];
            }
        }
        circleRadius_ = radius;
    }
    const int32_t* half = halfWidths(radius);
    auto setT = [&](size_t k, int64_t d) {
        if (table && d >= 0 && d <= radius) {
            rowT_[k] = coverT_[static_cast<size_t>(d)];
            rowOmt_[k] = coverOmt_[static_cast<size_t>(d)];
        } else {
            rowT_[k] = coverT(d, radius);
            rowOmt_[k] = 1.0f - rowT_[k];
        }
    };
    // The column of a one-pixel-wide band (the cover strokes' line stamps), or -1: such a band is
    // walked straight down its column.
    auto columnOf = [&](const DrawRect& r) -> int64_t {
        if (r.isCircle) return -1;
        const int64_t x0 = std::max<int64_t>(r.minX, 0);
        return x0 == std::min<int64_t>(r.maxX, int64_t{s.width} - 1) ? x0 : -1;
    };
    return banded(s, rects, count, [&](const DrawRect& r, int64_t yLo, int64_t yHi) {
        if (columnOf(r) >= 0) return coverColumn(s, r, radius, table, yLo, yHi);
        return forEachRun(s, r, radius, half, yLo, yHi, [&](int64_t y, size_t row, int64_t xa, int64_t xb) {
            const int64_t dy = y - r.y;
            const size_t n = static_cast<size_t>(xb - xa + 1);
            if (r.isCircle && circle) {
                // Inside the circle |dx| and |dy| stay below the radius: the table has the point.
                const size_t at = static_cast<size_t>(dy + radius) * side + static_cast<size_t>(xa - r.x + radius);
                coverRun(s.init + row + static_cast<size_t>(xa) * 4, s.draw + row + static_cast<size_t>(xa) * 4, n,
                         circleT_.data() + at, circleOmt_.data() + at);
                return;
            }
            if (!r.isCircle && table && dy == 0 && xa - r.x >= -radius && xb - r.x <= radius) {
                // A one-row band (the line stamps of a mostly vertical move) on its centre's row.
                const auto at = static_cast<size_t>(xa - r.x + radius);
                coverRun(s.init + row + static_cast<size_t>(xa) * 4, s.draw + row + static_cast<size_t>(xa) * 4, n,
                         lineT_.data() + at, lineOmt_.data() + at);
                return;
            }
            if (r.isCircle) {
                // Inside the circle n = dx² + dy² < radius², where the whole square root is exact
                // and moves by at most one from pixel to pixel.
                int64_t dx = xa - r.x;
                uint64_t sq = static_cast<uint64_t>(dx * dx + dy * dy);
                auto d = static_cast<int64_t>(isqrt(sq));
                for (size_t k = 0; k < n; ++k) {
                    setT(k, d);
                    sq += static_cast<uint64_t>(2 * dx + 1);
                    ++dx;
                    while (static_cast<uint64_t>(d * d) > sq) --d;
                    while (static_cast<uint64_t>((d + 1) * (d + 1)) <= sq) ++d;
                }
            } else {
                for (size_t k = 0; k < n; ++k) setT(k, coverDistance(xa + static_cast<int64_t>(k) - r.x, dy));
            }
            const size_t off = row + static_cast<size_t>(xa) * 4;
            coverRun(s.init + off, s.draw + off, n, rowT_.data(), rowOmt_.data());
        });
    });
}

}  // namespace painting
