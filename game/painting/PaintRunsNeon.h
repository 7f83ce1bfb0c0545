// The NEON row runs of the painting loops (ARM): the same byte arithmetic as the portable and the
// x86 loops, so the bytes do not depend on the path taken. On arm64 NEON is always there; on
// 32-bit ARM PaintRunsNeon.cpp is compiled for NEON on its own and called only when the processor
// reports it (the integer runs only: ARMv7's NEON flushes denormals, so the cover blend stays
// scalar there).
#pragma once

#include <cstddef>
#include <cstdint>

namespace painting {

// Whether this processor has NEON (always on arm64; read from the kernel's hardware capabilities
// on 32-bit ARM).
bool cpuHasNeonUnits();
// a = trunc(a * 0.6 + b * 0.4) byte by byte over `bytes` bytes (a whole number of pixels).
void clearRunNeon(uint8_t* a, const uint8_t* b, size_t bytes);
// a = b over `bytes` bytes; the two ranges must not overlap.
void copyRunNeon(uint8_t* a, const uint8_t* b, size_t bytes);
#if defined(__aarch64__)
// The cover blend of the first pixels of a run, each pixel with its own t and 1 - t; returns the
// number of pixels done (a multiple of four).
size_t coverRunNeon(uint8_t* a, const uint8_t* b, size_t pixels, const float* t, const float* omt);
#endif

}  // namespace painting
