// What a single stamp paints and what the stroke decoding queues, case by case.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "ReferencePainter.h"
#include "painting/PaintKernels.h"

namespace {

// Init picture filled with `initByte`, draw picture with `drawByte`.
struct Pictures {
    int32_t w, h;
    std::vector<uint8_t> init, draw;
    Pictures(int32_t w_, int32_t h_, uint8_t initByte = 10, uint8_t drawByte = 200)
        : w(w_), h(h_), init(size_t(w_) * h_ * 4, initByte), draw(size_t(w_) * h_ * 4, drawByte) {}
    // The surface only points into the two vectors, so it must not be used after either is resized
    // or this object is gone.
    painting::Surface surface() { return {init.data(), init.size(), draw.data(), draw.size(), w, h}; }
    // Pixel of node point (x, y).
    const uint8_t* at(int32_t x, int32_t y) const { return &init[(size_t(x) + size_t(w) * (h - y)) * 4]; }
    // Node points whose pixel differs from `byte`.
    std::set<std::pair<int32_t, int32_t>> changedFrom(uint8_t byte) const {
        std::set<std::pair<int32_t, int32_t>> out;
        for (size_t i = 0; i < init.size(); i += 4) {
            // Looks at the first byte of each pixel only, so a painted pixel counts only if
            // painting gives that byte a new value. The tests therefore choose different init and
            // draw bytes.
            if (init[i] != byte) {
                int32_t px = int32_t((i / 4) % w), row = int32_t((i / 4) / w);
                // The reverse of at(): row 0 is node y = h, and the last row is y = 1.
                out.insert({px, h - row});
            }
        }
        return out;
    }
};

// Applies the queue with a new Painter and passes on its result, which is true when at least one
// pixel was written.
bool paint(Pictures& p, DRAWTYPE type, std::vector<DrawRect> q, int32_t radius) {
    painting::Painter painter;
    return painter.apply(p.surface(), type, q.data(), q.size(), radius);
}

TEST(Stamp, RadiusOnePaintsOnlyTheCentre) {
    for (DRAWTYPE type : {DRAW_COPY, DRAW_CLEAR, DRAW_COVER}) {
        Pictures p(20, 20);
        // The centre (7.6, 9.2) truncates to (7, 9). Its neighbours are at distance 1, which is
        // not strictly less than the radius, so they stay as they were.
        EXPECT_TRUE(paint(p, type, {painting::roundStamp(7.6f, 9.2f, 1)}, 1));
        EXPECT_EQ(p.changedFrom(10), (std::set<std::pair<int32_t, int32_t>>{{7, 9}})) << type;
    }
}

// A negative column must be cut off and not just added to the offset: column -1 of one row is the
// same address as column 19 of the row above, so paint would turn up at the right edge.
TEST(Stamp, LeftOfThePictureOnlyTheColumnsInside) {
    // Centred at x = -3 with radius 5: the rectangle reaches columns -8..2.
    Pictures band(20, 20), round(20, 20);
    paint(band, DRAW_COPY, {painting::lineStamp(-3.0f, 10.0f, 5, 5, false)}, 5);
    paint(round, DRAW_COPY, {painting::roundStamp(-3.0f, 10.0f, 5)}, 5);
    std::set<int32_t> bandColumns, roundColumns;
    for (auto [x, y] : band.changedFrom(10)) bandColumns.insert(x);
    for (auto [x, y] : round.changedFrom(10)) {
        roundColumns.insert(x);
        EXPECT_LT((x + 3) * (x + 3) + (y - 10) * (y - 10), 25) << x << "," << y;
    }
    EXPECT_EQ(bandColumns, (std::set<int32_t>{0, 1, 2}));
    // Column 2 lies in the rectangle but is at least 5 from the centre at x = -3, so the circle
    // leaves it out while the band paints it.
    EXPECT_EQ(roundColumns, (std::set<int32_t>{0, 1}));
    // Strictly inside: (1, 10) is at distance 4, (1, 12) at sqrt(20), (1, 13) at 5 (not painted).
    EXPECT_EQ(round.at(1, 12)[0], 200);
    EXPECT_EQ(round.at(1, 13)[0], 10);
}

TEST(Stamp, NothingPastTheRightEdgeNorOnRowZero) {
    // A square band over the bottom-right corner: columns 6..12 of a 10-wide picture, rows -2..4.
    Pictures p(10, 8);
    // Column 10 would run on into column 0 of the next row, and rows 0 and below lie past the end
    // of the buffer. What remains is columns 6..9 by rows 1..4.
    const DrawRect corner{6, 12, -2, 4, 9, 1, false};
    EXPECT_TRUE(paint(p, DRAW_COPY, {corner}, 3));
    std::set<std::pair<int32_t, int32_t>> expected;
    for (int32_t x = 6; x <= 9; ++x)
        for (int32_t y = 1; y <= 4; ++y) expected.insert({x, y});
    EXPECT_EQ(p.changedFrom(10), expected);
}

TEST(Stamp, WhollyOutsideChangesNothing) {
    // In order: left of the picture, right of it, below, above, and a round stamp covering columns
    // -11..-1. The third reaches up to y = 0, which is still outside because the lowest row is y =
    // 1.
    const DrawRect outside[] = {{-20, -1, 1, 5, -10, 3, false}, {10, 30, 1, 5, 20, 3, false},
                                {0, 9, -9, 0, 4, -4, false},   {0, 9, 9, 20, 4, 15, false},
                                painting::roundStamp(-6.0f, 4.0f, 5)};
    for (const DrawRect& r : outside) {
        for (DRAWTYPE type : {DRAW_COPY, DRAW_CLEAR, DRAW_COVER}) {
            Pictures p(10, 8);
            EXPECT_FALSE(paint(p, type, {r}, 5));
            EXPECT_TRUE(p.changedFrom(10).empty());
        }
    }
}

TEST(Copy, TwiceEqualsOnce) {
    Pictures once(30, 30), twice(30, 30);
    // A draw picture that varies from byte to byte, so a pixel copied from the wrong place would
    // not go unnoticed.
    for (size_t i = 0; i < once.draw.size(); ++i) once.draw[i] = twice.draw[i] = uint8_t(i * 7);
    std::vector<DrawRect> q{painting::roundStamp(12.5f, 14.0f, 9), painting::lineStamp(3.0f, 20.0f, 9, 5, true)};
    paint(once, DRAW_COPY, q, 9);
    paint(twice, DRAW_COPY, q, 9);
    paint(twice, DRAW_COPY, q, 9);
    EXPECT_EQ(once.init, twice.init);
}

// Each pass keeps 0.6 of the init byte and adds 0.4 of the draw byte, here 0: 200 -> 120 -> 72.
// Unlike a copy, the blend changes the pixel again each time it is applied.
TEST(Clear, TakesFortyPercentOfTheDifference) {
    Pictures p(4, 4, 200, 0);
    std::vector<DrawRect> q{painting::roundStamp(2.0f, 2.0f, 1)};
    paint(p, DRAW_CLEAR, q, 1);
    EXPECT_EQ(p.at(2, 2)[0], 120);
    paint(p, DRAW_CLEAR, q, 1);
    EXPECT_EQ(p.at(2, 2)[3], 72);
    EXPECT_EQ(p.at(1, 2)[0], 200);
}

TEST(Cover, CopiesTheCentreAndAveragesHalfway) {
    Pictures p(40, 40, 101, 30);
    paint(p, DRAW_COVER, {painting::roundStamp(20.0f, 20.0f, 10)}, 10);
    // The weight of the init picture grows with the distance from the centre: none at the centre,
    // and half at 5 of 10 units.
    EXPECT_EQ(p.at(20, 20)[0], 30);
    EXPECT_EQ(p.at(25, 20)[0], 65);  // t = 0.5: (101 + 30) / 2 = 65.5, truncated
    EXPECT_EQ(p.at(20, 15)[1], 65);
    EXPECT_EQ(p.at(20, 30)[0], 101);  // on the rim: outside the circle
}

TEST(Cover, RadiusZeroPaintsNothing) {
    Pictures p(10, 10);
    // The band covers just its own centre (2, 3). With radius 0 a weight of distance over radius
    // would be 0 / 0, so this case has to be refused rather than computed.
    const DrawRect band{2, 2, 3, 3, 2, 3, false};  // a line stamp of radius 0
    EXPECT_FALSE(paint(p, DRAW_COVER, {band, painting::roundStamp(4.0f, 4.0f, 0)}, 0));
    EXPECT_TRUE(p.changedFrom(10).empty());
    EXPECT_FALSE(painting::coverPixel(p.surface(), band, 2, 3, 0));
}

TEST(Surface, ADrawPictureShorterThanTheInitPictureIsNeverReadPast) {
    Pictures p(10, 10);
    p.draw.resize(10 * 4 * 4);  // only the top four rows (node y 10..7)
    // Asks for the spare capacity to be given back, so that a read past the end also leaves the
    // allocation, where a memory checker can see it.
    p.draw.shrink_to_fit();
    for (DRAWTYPE type : {DRAW_COPY, DRAW_CLEAR, DRAW_COVER}) {
        Pictures q = p;
        // Radius 20 keeps the whole 10 x 10 picture well inside the reach of a cover stamp, so the
        // end of the draw buffer alone decides which rows change.
        EXPECT_TRUE(paint(q, type, {DrawRect{0, 9, 1, 10, 5, 5, false}}, 20));
        for (int32_t y = 1; y <= 10; ++y) EXPECT_EQ(q.at(3, y)[0] != 10, y >= 7) << y;
    }
}

TEST(PixelOperation, OffsetsOutsideTheBufferAreSkipped) {
    Pictures p(6, 5);
    const DrawRect centre{0, 0, 0, 0, 2, 2, true};
    // y = 0 lies one row past the end; a large y gives a negative offset.
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {0, 6}, {-1, 5}, {2, 100}}) {
        EXPECT_FALSE(painting::copyPixel(p.surface(), x, y));
        EXPECT_FALSE(painting::clearPixel(p.surface(), x, y));
        EXPECT_FALSE(painting::coverPixel(p.surface(), centre, x, y, 3));
        EXPECT_FALSE(reference_painting::onDrawCopyImage(p.surface(), x, y));
    }
    EXPECT_TRUE(p.changedFrom(10).empty());
    // The last pixel of the buffer, 5 + 6 * 4 = 29 of 0..29, must still be accepted.
    EXPECT_TRUE(painting::copyPixel(p.surface(), 5, 1));
    EXPECT_EQ(p.at(5, 1)[0], 200);
}

// --- stroke decoding ---

TEST(Stamps, RoundAndLineStampsTruncateTowardZero) {
    // Each edge is truncated on its own from the float centre: -0.5 - 5 = -5.5 gives -5 and -0.5 +
    // 5 = 4.5 gives 4. Across zero the stamp is therefore 10 columns wide and not 11.
    EXPECT_EQ(painting::roundStamp(-0.5f, 10.7f, 5), (DrawRect{-5, 4, 5, 15, 0, 10, true}));
    EXPECT_EQ(painting::lineStamp(-0.5f, 10.7f, 5, 5, true), (DrawRect{-5, 4, 5, 15, 0, 10, false}));
    EXPECT_EQ(painting::lineStamp(3.2f, -2.5f, 7, 0, false), (DrawRect{-3, 10, -2, -2, 3, -2, false}));
    // Converting a float that does not fit into an int is undefined in C++, so values out of range
    // are held at the limits and a NaN becomes 0.
    EXPECT_EQ(painting::truncToInt(3e10f), INT32_MAX);
    EXPECT_EQ(painting::truncToInt(-3e10f), INT32_MIN);
    EXPECT_EQ(painting::truncToInt(std::nanf("")), 0);
}

TEST(Band, AMoveUnderOneUnitQueuesOneStampAtThePreviousPoint) {
    std::vector<DrawRect> q;
    painting::queueBand(q, 10.2f, 10.3f, 10.9f, 10.8f, 4, DRAW_CLEAR, 100, 100);
    ASSERT_EQ(q.size(), 1u);
    // The half thickness is 0 for clear, against 5 for copy. Overlapping copies do no harm, but
    // overlapping clears would blend the same pixel more than once.
    EXPECT_EQ(q[0], painting::lineStamp(10.2f, 10.3f, 4, 0, false));
}

TEST(Band, AVerticalMoveStepsAlongY) {
    std::vector<DrawRect> q;
    painting::queueBand(q, 10.0f, 20.0f, 10.0f, 15.0f, 3, DRAW_COPY, 100, 100);
    // A move of 5 units gives 6 stamps, since both end points are included.
    ASSERT_EQ(q.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(q[i], painting::lineStamp(10.0f, 20.0f - float(i), 3, 5, false)) << i;
    // A horizontal band of width 2r + 1 and height 2k + 1.
    EXPECT_EQ(q[0].maxX - q[0].minX, 6);
    EXPECT_EQ(q[0].maxY - q[0].minY, 10);
}

TEST(Band, AMostlyHorizontalMoveStepsAlongXWithTheSlope) {
    std::vector<DrawRect> q;
    painting::queueBand(q, 10.0f, 10.0f, 6.0f, 12.0f, 6, DRAW_COVER, 100, 100);
    ASSERT_EQ(q.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        float fi = float(-i);
        // x goes down by 1 per stamp and y follows the slope 2 / -4: the second stamp is at (9,
        // 10.5) and the last at (6, 12).
        EXPECT_EQ(q[i], painting::lineStamp(10.0f + fi, 10.0f + fi * 2.0f / -4.0f, 6, 0, true)) << i;
    }
    EXPECT_EQ(q[4].x, 6);
    EXPECT_EQ(q[4].y, 12);
    EXPECT_EQ(q[4].maxY - q[4].minY, 12);  // a vertical band of height 2r + 1, one pixel wide
    EXPECT_EQ(q[4].maxX, q[4].minX);
}

TEST(Band, AWildJumpQueuesOnlyWhatCanReachThePicture) {
    const int32_t w = 50, h = 40, radius = 6;
    for (auto [lx, ly, px, py] : std::vector<std::array<float, 4>>{{-1e7f, 20.0f, 1e7f, 25.0f},
                                                                    {25.0f, 3e6f, 20.0f, -3e6f},
                                                                    {-300.0f, -10.0f, 600.0f, 70.0f}}) {
        std::vector<DrawRect> clipped, full;
        painting::queueBand(clipped, lx, ly, px, py, radius, DRAW_COPY, w, h);
        // Band stamps reach 5 units along the direction of the move, so about 60 positions can
        // touch 50 columns. The bound also keeps a jump of 20 million units from filling memory.
        EXPECT_LT(clipped.size(), 80u);
        // For the two huge jumps only the size is checked, as the band without limits would hold
        // millions of stamps.
        if (std::fabs(px - lx) > 1e5f || std::fabs(py - ly) > 1e5f) continue;
        // Left-out stamps paint nothing: the result equals the one of the whole band.
        painting::queueBand(full, lx, ly, px, py, radius, DRAW_COPY, 1 << 30, 1 << 30);
        ASSERT_GT(full.size(), clipped.size());
        Pictures a(w, h), b(w, h);
        for (size_t i = 0; i < a.draw.size(); ++i) a.draw[i] = b.draw[i] = uint8_t(i);
        paint(a, DRAW_COPY, clipped, radius);
        paint(b, DRAW_COPY, full, radius);
        EXPECT_EQ(a.init, b.init);
    }
}

}  // namespace
