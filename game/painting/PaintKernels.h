// The pixel side of the painting engine, free of any engine type: the stamp records, the stroke
// decoding into round and line stamps, and the three pixel operations over a plain view of two
// RGBA buffers, one pixel at a time and as fast row loops over a whole queue of stamps.
//
// Addressing: a stamp point (x, y) is in the target sprite's node space, y growing upward. Its
// pixel starts at byte 4 * (x + width * (height - y)); so y = height is the top row, y = 1 the
// bottom row and y = 0 lies past the end of the buffer. A pixel is painted only when
// 0 <= x < width, 0 <= y <= height and its four bytes lie inside both buffers.
//
// The row loops give byte-identical results to painting every pixel of every stamp one by one, in
// stamp order, with the single-pixel operations below: the cover blend does the same
// single-precision operations in the same order in every lane (the build never contracts them into
// fused multiply-adds), and the clear blend uses a fixed-point form that equals the
// single-precision one for every pair of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which pixel operation a stroke uses.
enum DRAWTYPE : int32_t {
    DRAW_COPY = 0,   // copy the draw picture's pixel over the init picture's
    DRAW_COVER = 1,  // blend toward the draw picture with a radial fall-off
    DRAW_CLEAR = 2,  // blend 40 % toward the draw picture
};

// One stamp, in whole node-space units of the target sprite.
struct DrawRect {
    int32_t minX = 0;  // first column covered
    int32_t maxX = 0;  // last column covered (inclusive)
    int32_t minY = 0;  // first row coordinate covered
    int32_t maxY = 0;  // last row coordinate covered (inclusive)
    int32_t x = 0;     // centre
    int32_t y = 0;
    bool isCircle = false;  // only pixels strictly inside the circle of the stroke's radius
};

inline bool operator==(const DrawRect& a, const DrawRect& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY && a.x == b.x &&
           a.y == b.y && a.isCircle == b.isCircle;
}

namespace painting {

// The two pictures of a stroke. `init` is painted on, `draw` is read; both are addressed with
// the same byte offset (they are meant to have the same size; bytes past the shorter buffer are
// never touched).
struct Surface {
    uint8_t* init = nullptr;
    size_t initLen = 0;
    const uint8_t* draw = nullptr;
    size_t drawLen = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A float truncated toward zero to a 32-bit integer; values beyond the range saturate, NaN gives 0.
int32_t truncToInt(float v);

// Half-width of the line stamps of a stroke: 5 for copy strokes, 0 (one pixel wide) otherwise.
inline int32_t bandHalfWidth(DRAWTYPE type) { return type == DRAW_COPY ? 5 : 0; }

// A round stamp of radius r at p; every coordinate computed in floats and truncated toward zero.
DrawRect roundStamp(float px, float py, int32_t radius);
// A line stamp at p with band half-width k. Stepping along x: a vertical band (width 2k + 1,
// height 2r + 1); stepping along y: a horizontal band.
DrawRect lineStamp(float px, float py, int32_t radius, int32_t halfWidth, bool alongX);

// Queues the line stamps that join the previous point `last` to the new point `p`: one stamp per
// whole unit along the longer axis, from `last` on. Stamps whose band cannot reach a picture of
// `width` x `height` pixels are left out (they would paint nothing), so a wild jump of the finger
// costs no more than a stroke across the picture.
void queueBand(std::vector<DrawRect>& queue, float lastX, float lastY, float px, float py, int32_t radius,
               DRAWTYPE type, int32_t width, int32_t height);

// Byte offset 4 * (x + width * (height - y)) of the pixel (x, y), or -1 when its four bytes are not
// inside both buffers. Columns are not checked here (that is the stamp loop's bounds test): x past
// the row's end addresses the next row down.
int64_t pixelOffset(const Surface& s, int32_t x, int32_t y);

// The single-pixel operations; each returns whether it wrote the pixel (skipped: see pixelOffset).
bool copyPixel(const Surface& s, int32_t x, int32_t y);
bool clearPixel(const Surface& s, int32_t x, int32_t y);
// `rect` supplies the centre; t = (radius - d) / radius with d the whole distance to the centre.
// A radius of 0 paints nothing.
bool coverPixel(const Surface& s, const DrawRect& rect, int32_t x, int32_t y, int32_t radius);

// The fast loops over a queue of stamps, with the scratch they reuse from tick to tick (no
// allocation once warmed up).
class Painter {
public:
    // Applies every stamp in order with the operation of `type`; returns whether any pixel was
    // written.
    bool apply(const Surface& s, DRAWTYPE type, const DrawRect* rects, size_t count, int32_t radius);
    bool applyCopy(const Surface& s, const DrawRect* rects, size_t count, int32_t radius);
    bool applyClear(const Surface& s, const DrawRect* rects, size_t count, int32_t radius);
    bool applyCover(const Surface& s, const DrawRect* rects, size_t count, int32_t radius);

    // Whether the loops use SSE2 (otherwise the portable scalar loops).
    static bool usesSimd();
    // Allows or forbids the widest loops the processor has, AVX2 on x86-64 and NEON on ARM (allowed
    // by default; tests run both paths). Returns whether the processor has them at all.
    static bool setWideSimdAllowed(bool allowed);
    // Allows or forbids loops wider still where the processor has them (AVX-512 on x86-64, for the
    // clear runs; allowed by default), leaving the wide ones above to run in their place. Returns
    // whether the processor has them.
    static bool setWidestSimdAllowed(bool allowed);

private:
    template <class Band>
    bool bandedGroups(const Surface& s, const DrawRect* rects, size_t count, Band&& band);
    template <class StampRows>
    bool banded(const Surface& s, const DrawRect* rects, size_t count, StampRows&& stampRows);
    // Copy and clear: run(init, draw, bytes) over every row run of pixels the stamps paint.
    template <class Run>
    bool paintRuns(const Surface& s, const DrawRect* rects, size_t count, int32_t radius, Run run, bool joinColumns);
    friend struct PainterLoops;
    // The circle's half-width for every row offset below the radius (null for radii outside 1..65536).
    const int32_t* halfWidths(int32_t radius);
    bool coverColumn(const Surface& s, const DrawRect& r, int32_t radius, bool table, int64_t yLo, int64_t yHi);

    std::vector<std::vector<uint32_t>> buckets_;  // stamps reaching each band of rows, in queue order
    std::vector<float> coverT_;    // t for each whole distance 0..radius
    std::vector<float> coverOmt_;  // 1 - t for the same
    std::vector<float> rowT_;      // per-pixel t of the current row run
    std::vector<float> rowOmt_;
    std::vector<float> lineT_;     // t along the centre's row, dx = -radius .. radius
    std::vector<float> lineOmt_;
    std::vector<float> circleT_;   // t for every point of the circle's square
    std::vector<float> circleOmt_;
    std::vector<int32_t> half_;
    int32_t halfRadius_ = -1;
    int32_t tableRadius_ = -1;
    int32_t circleRadius_ = -1;
};

// Pixels a stamp touches at most: its bounding rectangle clipped to the picture.
size_t clippedPixels(const Surface& s, const DrawRect& r);

}  // namespace painting
