// The row loops against the plain per-pixel loop: random strokes of every operation, radius and
// position (stamps partly or wholly off the picture included) must give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ReferencePainter.h"
#include "painting/PaintKernels.h"

namespace {

struct Pictures {
    int32_t w, h;
    std::vector<uint8_t> init, draw;
    painting::Surface surface() {
        return painting::Surface{init.data(), init.size(), draw.data(), draw.size(), w, h};
    }
};

Pictures randomPictures(std::mt19937& rng, int32_t w, int32_t h) {
    Pictures p{w, h, std::vector<uint8_t>(size_t(w) * h * 4), std::vector<uint8_t>(size_t(w) * h * 4)};
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : p.init) b = uint8_t(byte(rng));
    for (auto& b : p.draw) b = uint8_t(byte(rng));
    return p;
}

// A stroke as the engine decodes it: a round stamp per point and, when filling, the bands between.
std::vector<DrawRect> randomStroke(std::mt19937& rng, int32_t w, int32_t h, int32_t radius, DRAWTYPE type,
                                   bool autoFill, int points) {
    std::uniform_real_distribution<float> x(-2.0f * radius - 8, float(w) + 2.0f * radius + 8);
    std::uniform_real_distribution<float> y(-2.0f * radius - 8, float(h) + 2.0f * radius + 8);
    std::uniform_real_distribution<float> step(-12.0f, 12.0f);
    std::vector<DrawRect> q;
    float lx = x(rng), ly = y(rng);
    q.push_back(painting::roundStamp(lx, ly, radius));
    for (int i = 1; i < points; ++i) {
        // Mostly short moves, now and then a jump anywhere.
        float px = (i % 7 == 0) ? x(rng) : lx + step(rng);
        float py = (i % 7 == 0) ? y(rng) : ly + step(rng);
        q.push_back(painting::roundStamp(px, py, radius));
        if (autoFill) painting::queueBand(q, lx, ly, px, py, radius, type, w, h);
        lx = px;
        ly = py;
    }
    return q;
}

struct Shape {
    int32_t w, h;
};

// How wide the vector loops may be: the narrow ones only, the wide ones, or the widest the
// processor has (on a processor without loops wider than the wide ones, the last two are the same).
enum Width { Narrow, Wide, Widest };

void allowWidth(int width) {
    painting::Painter::setWideSimdAllowed(width >= Wide);
    painting::Painter::setWidestSimdAllowed(width >= Widest);
}

// Each operation at each width of the vector loops.
class EqualityTest : public ::testing::TestWithParam<std::tuple<DRAWTYPE, int>> {
protected:
    void SetUp() override { allowWidth(std::get<1>(GetParam())); }
    void TearDown() override { allowWidth(Widest); }
    DRAWTYPE type() const { return std::get<0>(GetParam()); }
};

TEST_P(EqualityTest, RandomStrokesMatchThePerPixelLoop) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(1234u + unsigned(type));
    const Shape shapes[] = {{1, 1}, {3, 7}, {37, 29}, {64, 48}, {5, 90}, {131, 17}};
    const int32_t radii[] = {1, 2, 3, 5, 10, 25, 50};
    for (const Shape& shape : shapes) {
        for (int32_t radius : radii) {
            for (bool autoFill : {false, true}) {
                Pictures fast = randomPictures(rng, shape.w, shape.h);
                Pictures slow = fast;
                painting::Painter painter;
                // Several ticks, each applying a queue on top of the previous result.
                for (int tick = 0; tick < 3; ++tick) {
                    auto q = randomStroke(rng, shape.w, shape.h, radius, type, autoFill, 12);
                    bool a = painter.apply(fast.surface(), type, q.data(), q.size(), radius);
                    bool b = reference_painting::drawData(slow.surface(), type, q, radius);
                    ASSERT_EQ(a, b) << shape.w << "x" << shape.h << " r=" << radius << " tick " << tick;
                    ASSERT_EQ(fast.init, slow.init) << shape.w << "x" << shape.h << " r=" << radius << " tick " << tick;
                }
            }
        }
    }
}

// Bands queued for one operation and applied with another (a stroke switched between ticks).
TEST_P(EqualityTest, BandsOfEveryWidthMatch) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(99u + unsigned(type));
    for (DRAWTYPE queuedAs : {DRAW_COPY, DRAW_COVER, DRAW_CLEAR}) {
        for (int32_t radius : {13, 20, 40}) {  // wide enough that a copy band's corners stay in reach
            Pictures fast = randomPictures(rng, 70, 60);
            Pictures slow = fast;
            auto q = randomStroke(rng, 70, 60, radius, queuedAs, true, 20);
            painting::Painter painter;
            EXPECT_EQ(painter.apply(fast.surface(), type, q.data(), q.size(), radius),
                      reference_painting::drawData(slow.surface(), type, q, radius));
            EXPECT_EQ(fast.init, slow.init) << "queued as " << queuedAs << " r=" << radius;
        }
    }
}

// Every radius up to 100: stamps cut by each edge and corner, and strokes across the whole picture
// both ways (their bands reach every run length and, for clear, lie side by side one pixel wide),
// also on pictures whose buffers end partway through a row.
TEST_P(EqualityTest, EveryRadiusUpToAHundredAtEveryEdge) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(77u + unsigned(type));
    const int32_t w = 97, h = 83;
    for (int32_t radius = 1; radius <= 100; ++radius) {
        const float r = float(radius);
        std::vector<DrawRect> q;
        for (float x : {-r / 2, float(w) / 2, float(w) - 1 + r / 2})
            for (float y : {-r / 2 + 1, float(h) / 2, float(h) + r / 2}) q.push_back(painting::roundStamp(x, y, radius));
        // Across and back, mostly along x, then down and up, mostly along y.
        const float path[][2] = {{-r, 10.5f}, {float(w) + r, 30.25f}, {-r, float(h) - 5}, {60.75f, float(h) + r}, {20.5f, -r}};
        for (size_t i = 1; i < std::size(path); ++i) {
            const float lx = path[i - 1][0], ly = path[i - 1][1], px = path[i][0], py = path[i][1];
            for (int step = 1; step <= 6; ++step) {
                const float ax = lx + (px - lx) * float(step - 1) / 6, ay = ly + (py - ly) * float(step - 1) / 6;
                const float bx = lx + (px - lx) * float(step) / 6, by = ly + (py - ly) * float(step) / 6;
                q.push_back(painting::roundStamp(bx, by, radius));
                painting::queueBand(q, ax, ay, bx, by, radius, type, w, h);
            }
        }
        for (size_t cut : {size_t(0), size_t(4 * w * 7 + 4 * 13)}) {
            Pictures fast = randomPictures(rng, w, h);
            fast.init.resize(fast.init.size() - cut);
            fast.draw.resize(fast.draw.size() - cut);
            Pictures slow = fast;
            painting::Painter painter;
            ASSERT_EQ(painter.apply(fast.surface(), type, q.data(), q.size(), radius),
                      reference_painting::drawData(slow.surface(), type, q, radius))
                << "r=" << radius << " cut " << cut;
            ASSERT_EQ(fast.init, slow.init) << "r=" << radius << " cut " << cut;
        }
    }
}

// Moves much longer than they are steep, and steep ones, across a wide picture: a clear stroke's
// bands are then long rows of one-pixel columns side by side, some reaching a row only in part.
TEST_P(EqualityTest, LongMovesAcrossAWidePicture) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(31u + unsigned(type));
    const int32_t w = 300, h = 70;
    const float moves[][4] = {{-20, 10, 320, 60}, {310, 5, -15, 40}, {5, 35, 290, 36}, {40, -10, 60, 80}, {150, 2, 290, 68}};
    for (int32_t radius : {3, 9, 30}) {
        std::vector<DrawRect> q;
        for (const auto& m : moves) {
            q.push_back(painting::roundStamp(m[2], m[3], radius));
            painting::queueBand(q, m[0], m[1], m[2], m[3], radius, type, w, h);
        }
        Pictures fast = randomPictures(rng, w, h);
        Pictures slow = fast;
        painting::Painter painter;
        EXPECT_EQ(painter.apply(fast.surface(), type, q.data(), q.size(), radius),
                  reference_painting::drawData(slow.surface(), type, q, radius));
        EXPECT_EQ(fast.init, slow.init) << "r=" << radius;
    }
}

// One-row bands from every column of a 64-byte block, of every length up to a few blocks: the runs'
// first and last blocks, alone, side by side or with whole blocks between.
TEST_P(EqualityTest, RowRunsOfEveryStartAndLength) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(11u + unsigned(type));
    Pictures fast = randomPictures(rng, 80, 4);
    Pictures slow = fast;
    painting::Painter painter;
    for (int32_t from = 0; from < 16; ++from) {
        for (int32_t length = 1; length <= 60; ++length) {
            // Centred, with a radius that reaches its ends (the cover blend's fall-off).
            const DrawRect band{from, from + length - 1, 2, 2, from + length / 2, 2, false};
            ASSERT_EQ(painter.apply(fast.surface(), type, &band, 1, 64),
                      reference_painting::drawData(slow.surface(), type, {band}, 64));
            ASSERT_EQ(fast.init, slow.init) << "from " << from << " length " << length;
        }
    }
}

// The init picture drawn from itself.
TEST_P(EqualityTest, APictureDrawnFromItselfMatches) {
    const DRAWTYPE type = this->type();
    std::mt19937 rng(5u + unsigned(type));
    Pictures fast = randomPictures(rng, 64, 48);
    Pictures slow = fast;
    auto q = randomStroke(rng, 64, 48, 9, type, true, 15);
    painting::Surface a{fast.init.data(), fast.init.size(), fast.init.data(), fast.init.size(), 64, 48};
    painting::Surface b{slow.init.data(), slow.init.size(), slow.init.data(), slow.init.size(), 64, 48};
    painting::Painter painter;
    EXPECT_EQ(painter.apply(a, type, q.data(), q.size(), 9), reference_painting::drawData(b, type, q, 9));
    EXPECT_EQ(fast.init, slow.init);
}

INSTANTIATE_TEST_SUITE_P(AllOperations, EqualityTest,
                         ::testing::Combine(::testing::Values(DRAW_COPY, DRAW_COVER, DRAW_CLEAR),
                                            ::testing::Values(int(Narrow), int(Wide), int(Widest))),
                         [](const auto& info) {
                             const DRAWTYPE type = std::get<0>(info.param);
                             std::string name = type == DRAW_COPY ? "Copy" : type == DRAW_COVER ? "Cover" : "Clear";
                             const int width = std::get<1>(info.param);
                             return name + (width == Widest ? "Widest" : width == Wide ? "Wide" : "Narrow");
                         });

// Every pair of bytes through the clear blend, in the vector loops and their tails.
TEST(ClearBlend, EveryPairOfBytesMatchesTheFormula) {
    Pictures p{256, 257, std::vector<uint8_t>(size_t(256) * 257 * 4, 0), std::vector<uint8_t>(size_t(256) * 257 * 4, 0)};
    // Row index 0..255 (node y = 257 - row) holds a = row, b = column, shifted channel by channel.
    auto offset = [](int row, int col, int c) { return (size_t(row) * 256 + col) * 4 + c; };
    for (int row = 0; row < 256; ++row) {
        for (int col = 0; col < 256; ++col) {
            for (int c = 0; c < 4; ++c) {
                p.init[offset(row, col, c)] = uint8_t(row);
                p.draw[offset(row, col, c)] = uint8_t((col + 64 * c) & 255);
            }
        }
    }
    const std::vector<uint8_t> start = p.init;
    // The whole rows, and rows one pixel short of a block of every width at both ends (the loops'
    // first and last blocks; the pixels outside stay as they were).
    const DrawRect rects[] = {{0, 255, 2, 257, 0, 0, false}, {1, 254, 2, 257, 0, 0, false}};
    for (int width : {Widest, Wide, Narrow}) {
        allowWidth(width);
        for (const DrawRect& rect : rects) {
            p.init = start;
            painting::Painter painter;
            ASSERT_TRUE(painter.applyClear(p.surface(), &rect, 1, 1));
            for (int row = 0; row < 256; ++row) {
                for (int col = 0; col < 256; ++col) {
                    for (int c = 0; c < 4; ++c) {
                        float a = float(row), b = float((col + 64 * c) & 255);
                        const bool inside = col >= rect.minX && col <= rect.maxX;
                        ASSERT_EQ(p.init[offset(row, col, c)], inside ? uint8_t(a * 0.6f + b * 0.4f) : uint8_t(row))
                            << row << "," << col << " width " << width << " from column " << rect.minX;
                    }
                }
            }
        }
    }
    allowWidth(Widest);
}

}  // namespace
