/*
 * Paints stamps from s.draw into s.init one pixel at a time. drawData walks the bounds of each
 * stamp in list order, drops pixels outside the picture or the circle, and hands the rest to the
 * operation chosen by type, which finds its bytes through offsetOf. The blends read s.init as well
 * as write it, so overlapping stamps build on one another and their order matters.
 */
#include "ReferencePainter.h"

#include <cmath>
#include <cstdlib>

namespace reference_painting {

namespace {

// The byte offset of (x, y) in 32-bit signed arithmetic, or -1 when the pixel is skipped. A
// negative offset is skipped as well: reading before the buffer would be a memory fault.
int64_t offsetOf(const painting::Surface& s, int32_t x, int32_t y) {
    // y is flipped, so y = height is the first row. With width 10 and height 5, (3, 4) gives 4 *
    // (3 + 10 * 1) = 52, while y = 0 lands just past a 200-byte picture and is skipped.
    int32_t offset = 4 * (x + s.width * (s.height - y));
    int64_t wide = offset;
    if (wide < 0 || static_cast<size_t>(wide) >= s.initLen) return -1;
    return wide;
}

}  // namespace

__attribute__((noinline)) bool onDrawCopyImage(const painting::Surface& s, int32_t x, int32_t y) {
    int64_t offset = offsetOf(s, x, y);
    if (offset < 0) return false;
    s.init[offset] = s.draw[offset];
    s.init[offset + 1] = s.draw[offset + 1];
    s.init[offset + 2] = s.draw[offset + 2];
    s.init[offset + 3] = s.draw[offset + 3];
    return true;
}

__attribute__((noinline)) bool onDrawClearImage(const painting::Surface& s, int32_t x, int32_t y) {
    int64_t offset = offsetOf(s, x, y);
    if (offset < 0) return false;
    for (int c = 0; c < 4; ++c) {
        float a = s.init[offset + c];
        float b = s.draw[offset + c];
        // The cast truncates. Repeated passes close in on the drawn value: 0 against 200 becomes
        // 80, then 128.
        s.init[offset + c] = static_cast<uint8_t>(a * 0.6f + b * 0.4f);
    }
    return true;
}

__attribute__((noinline)) bool onDrawCoverImage(const painting::Surface& s, DrawRect rect, int32_t x, int32_t y,
                                                int32_t radius) {
    int32_t cx = rect.x;
    int32_t cy = rect.y;
    int32_t d;
    if (x == cx) {
        d = std::abs(y - cy);
    } else if (y == cy) {
        d = std::abs(x - cx);
    } else {
        d = static_cast<int32_t>(std::sqrt(static_cast<double>((x - cx) * (x - cx) + (y - cy) * (y - cy))));
    }
    int32_t r = radius;
    // The weight is 1 at the centre and falls with distance: radius 8 and d = 2 give 0.75, so 100
    // and 200 mix to 175.
    float t = static_cast<float>(r - d) / static_cast<float>(r);
    int64_t offset = offsetOf(s, x, y);
    if (offset < 0) return false;
    for (int c = 0; c < 4; ++c) {
        float a = s.init[offset + c];
        float b = s.draw[offset + c];
        s.init[offset + c] = static_cast<uint8_t>((1 - t) * a + t * b);
    }
    return true;
}

bool drawData(const painting::Surface& s, DRAWTYPE type, const std::vector<DrawRect>& working, int32_t radius) {
    bool changed = false;
    for (const DrawRect& rect : working) {
        for (int32_t x = rect.minX; x <= rect.maxX; ++x) {
            for (int32_t y = rect.minY; y <= rect.maxY; ++y) {
                if (!(x >= 0 && x < s.width && y >= 0 && y <= s.height)) continue;
                if (rect.isCircle &&
                    !((x - rect.x) * (x - rect.x) + (y - rect.y) * (y - rect.y) < radius * radius)) {
                    continue;
                }
                switch (type) {
                    // The |= makes the call even when changed is already true; a short-circuiting
                    // || would stop painting after the first written pixel.
                    case DRAW_COPY: changed |= onDrawCopyImage(s, x, y); break;
                    case DRAW_COVER: changed |= onDrawCoverImage(s, rect, x, y, radius); break;
                    case DRAW_CLEAR: changed |= onDrawClearImage(s, x, y); break;
                }
            }
        }
    }
    return changed;
}

}  // namespace reference_painting
