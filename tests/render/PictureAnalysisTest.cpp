// What the frame logic learns from a picture's texels, checked on plain pixel data (no renderer):
// visible columns and the trimming they allow, opaque texel rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "render/PictureAnalysis.h"

namespace petal {
namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    uint8_t alpha(int x, int y) const { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; }
};

// A w x h picture whose alpha at (x, y) (rows from the top) is `alpha(x, y)`.
Picture picture(int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* t = &p.px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            t[0] = uint8_t(x * 7), t[1] = uint8_t(y * 5), t[2] = uint8_t(x ^ y), t[3] = alpha(x, y);
        }
    return p;
}

bool inDisc(int x, int y, float cx, float cy, float r) {
    float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
    return dx * dx + dy * dy <= r * r;
}

// The shapes the tests look at: a disc on a transparent ground with a soft rim, a mask with two
// eye holes, a ring, noise, and fully opaque and fully transparent pictures.
std::vector<std::pair<const char*, Picture>> shapes() {
    std::vector<std::pair<const char*, Picture>> out;
    out.emplace_back("disc", picture(120, 100, [](int x, int y) {
                         return uint8_t(inDisc(x, y, 60, 50, 40) ? 255 : inDisc(x, y, 60, 50, 44) ? 128 : 0);
                     }));
    out.emplace_back("mask with eye holes", picture(220, 200, [](int x, int y) {
                         bool hole = inDisc(x, y, 70, 80, 20) || inDisc(x, y, 150, 80, 20);
                         return uint8_t(!hole && inDisc(x, y, 110, 100, 90) ? 255 : 0);
                     }));
    out.emplace_back("ring", picture(90, 90, [](int x, int y) {
                         return uint8_t(inDisc(x, y, 45, 45, 44) && !inDisc(x, y, 45, 45, 25) ? 255 : 0);
                     }));
    std::mt19937 rng(7);
    out.emplace_back("noise", picture(64, 48, [&](int, int) { return uint8_t(rng() % 4 == 0 ? 0 : 255); }));
    out.emplace_back("opaque", picture(40, 30, [](int, int) { return uint8_t(255); }));
    out.emplace_back("transparent", picture(40, 30, [](int, int) { return uint8_t(0); }));
    return out;
}

TEST(PictureAnalysisTest, VisibleColumnsHoldEveryTexelASampleOfTheirBandCanRead) {
    for (const auto& [name, p] : shapes()) {
        SCOPED_TRACE(name);
        Texture::BackendSlot slot;
        findVisibleColumns(p.px.data(), p.w, p.h, slot);
        bool opaque = true;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) opaque = opaque && p.alpha(x, y) == 255;
        EXPECT_EQ(slot.opaque, opaque);
        if (slot.bandColumns.empty()) {
            // Only when every row has visible texels at both ends.
            for (int y = 0; y < p.h; ++y) EXPECT_TRUE(p.alpha(0, y) > 0 && p.alpha(p.w - 1, y) > 0) << "row " << y;
            continue;
        }
        ASSERT_GE(slot.bandRows, 16);
        ASSERT_EQ(slot.bandColumns.size(), size_t((p.h + slot.bandRows - 1) / slot.bandRows));
        // A sample point in band k filters texels of the rows next to the band and the columns next
        // to its own: every visible texel there, and its neighbours, lie within the band's columns.
        for (size_t k = 0; k < slot.bandColumns.size(); ++k) {
            const auto [first, end] = slot.bandColumns[k];
            const int y0 = int(k) * slot.bandRows, y1 = std::min(p.h, y0 + slot.bandRows);
            for (int y = std::max(0, y0 - 1); y < std::min(p.h, y1 + 1); ++y)
                for (int x = 0; x < p.w; ++x)
                    if (p.alpha(x, y) > 0) {
                        ASSERT_LE(first, std::max(0, x - 1)) << "band " << k << " texel " << x << ", " << y;
                        ASSERT_GE(end, std::min(p.w, x + 2)) << "band " << k << " texel " << x << ", " << y;
                    }
        }
    }
    // The disc's bands are narrower than the picture: trimming has something to leave out.
    Texture::BackendSlot disc;
    const Picture p = shapes()[0].second;
    findVisibleColumns(p.px.data(), p.w, p.h, disc);
    ASSERT_FALSE(disc.bandColumns.empty());
    EXPECT_GT(disc.bandColumns.front().first, 10);
    EXPECT_EQ(disc.bandColumns.front().second - disc.bandColumns.front().first < p.w, true);
}

Quad uprightQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    Quad q;
    // Corners bottom-left, bottom-right, top-right, top-left; v runs from the top of the picture.
    q.v[0] = TexVertex{Vec2{x0, y0}, Vec2{u0, v1}};
    q.v[1] = TexVertex{Vec2{x1, y0}, Vec2{u1, v1}};
    q.v[2] = TexVertex{Vec2{x1, y1}, Vec2{u1, v0}};
    q.v[3] = TexVertex{Vec2{x0, y1}, Vec2{u0, v0}};
    return q;
}

TEST(PictureAnalysisTest, TrimmedQuadsCoverEveryVisibleTexelOnceWithTheWholeQuadsMapping) {
    const Picture p = shapes()[1].second;  // the mask
    Texture::BackendSlot slot;
    findVisibleColumns(p.px.data(), p.w, p.h, slot);
    ASSERT_FALSE(slot.bandColumns.empty());
    // The picture drawn twice its size at (10, 20); texel (x, y) from the top lands at window
    // (10 + 2x .. 10 + 2x + 2, y up).
    const float sx = 2, ox = 10, oy = 20, top = oy + p.h * sx;
    const Quad whole = uprightQuad(ox, oy, ox + p.w * sx, top, 0, 0, 1, 1);
    std::vector<Quad> out;
    size_t count = 1;
    const Quad* trimmed = trimToVisible(slot, p.w, p.h, &whole, count, out);
    ASSERT_EQ(trimmed, out.data());
    ASSERT_GT(count, 1u);
    float area = 0;
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = trimmed[i];
        ASSERT_EQ(q.v[0].pos.y, q.v[1].pos.y);
        ASSERT_EQ(q.v[0].pos.x, q.v[3].pos.x);
        area += (q.v[1].pos.x - q.v[0].pos.x) * (q.v[3].pos.y - q.v[0].pos.y);
        // Every corner keeps the mapping of the whole quad.
        for (const TexVertex& v : q.v) {
            EXPECT_NEAR(v.uv.x, (v.pos.x - ox) / (p.w * sx), 1e-5);
            EXPECT_NEAR(v.uv.y, (top - v.pos.y) / (p.h * sx), 1e-5);
        }
    }
    EXPECT_LT(area, 0.9f * p.w * p.h * sx * sx);
    // The centre of every visible texel lies in exactly one trimmed quad.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (p.alpha(x, y) == 0) continue;
            const float cx = ox + (x + 0.5f) * sx, cy = top - (y + 0.5f) * sx;
            int inside = 0;
            for (size_t i = 0; i < count; ++i) {
                const Quad& q = trimmed[i];
                inside += cx >= q.v[0].pos.x && cx < q.v[1].pos.x && cy >= q.v[0].pos.y && cy < q.v[3].pos.y;
            }
            ASSERT_EQ(inside, 1) << "texel " << x << ", " << y;
        }
}

TEST(PictureAnalysisTest, TrimJoinsBandsOverTheSameColumnsAndLeavesQuadsItCannotCut) {
    // A card with transparent margins left and right: every band has the same columns, and the
    // bands make one quad over them (one texel more each side).
    const Picture card = picture(100, 100, [](int x, int) { return uint8_t(x >= 20 && x < 80 ? 255 : 0); });
    Texture::BackendSlot cardSlot;
    findVisibleColumns(card.px.data(), card.w, card.h, cardSlot);
    ASSERT_GT(cardSlot.bandColumns.size(), 1u);
    const Quad cardQuad = uprightQuad(0, 0, 100, 100, 0, 0, 1, 1);
    std::vector<Quad> cut;
    size_t cardCount = 1;
    const Quad* joined = trimToVisible(cardSlot, card.w, card.h, &cardQuad, cardCount, cut);
    ASSERT_EQ(cardCount, 1u);
    EXPECT_EQ(joined[0].v[0].pos.x, 19);
    EXPECT_EQ(joined[0].v[1].pos.x, 81);
    EXPECT_EQ(joined[0].v[0].pos.y, 0);
    EXPECT_EQ(joined[0].v[3].pos.y, 100);

    const Picture p = shapes()[0].second;
    Texture::BackendSlot slot;
    findVisibleColumns(p.px.data(), p.w, p.h, slot);
    Quad rotated = uprightQuad(0, 0, 120, 100, 0, 0, 1, 1);
    rotated.v[1].pos.y += 5;  // no longer upright
    std::vector<Quad> out;
    size_t count = 1;
    const Quad* trimmed = trimToVisible(slot, p.w, p.h, &rotated, count, out);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(std::memcmp(trimmed, &rotated, sizeof(Quad)), 0);
    Texture::BackendSlot none;  // a picture with no band columns: the quads as they came
    count = 1;
    EXPECT_EQ(trimToVisible(none, p.w, p.h, &rotated, count, out), &rotated);
}

TEST(PictureAnalysisTest, OpaqueTexelsHoldOnlyTexelsWhoseFilteredSampleIsOpaque) {
    for (const auto& [name, p] : shapes()) {
        SCOPED_TRACE(name);
        bool allOpaque = true;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) allOpaque = allOpaque && p.alpha(x, y) == 255;
        std::vector<PixelRect> rects;
        findOpaqueTexels(p.px.data(), p.w, p.h, allOpaque, rects);
        EXPECT_LE(rects.size(), 16u);
        for (size_t i = 0; i < rects.size(); ++i) {
            const PixelRect& r = rects[i];
            ASSERT_FALSE(r.empty());
            ASSERT_TRUE(contains(PixelRect{0, 0, p.w, p.h}, r));
            if (i > 0) { EXPECT_GE(rects[i - 1].area(), r.area()); }
            for (size_t j = 0; j < rects.size(); ++j) EXPECT_TRUE(i == j || !contains(rects[j], r));
            // A sample point inside reads texels up to one away (clamped at the picture's edges).
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int tx = std::clamp(x + dx, 0, p.w - 1), ty = std::clamp(y + dy, 0, p.h - 1);
                            ASSERT_EQ(p.alpha(tx, ty), 255) << "rect " << i << " texel " << x << ", " << y;
                        }
        }
        if (allOpaque) {
            ASSERT_EQ(rects.size(), 1u);
            EXPECT_EQ(rects[0], (PixelRect{0, 0, p.w, p.h}));
        }
    }
}

TEST(PictureAnalysisTest, OpaqueTexelsCoverBothSidesOfAMasksHolesAndMostOfADisc) {
    auto all = shapes();
    auto covered = [](const std::vector<PixelRect>& rects, int x, int y) {
        for (const PixelRect& r : rects)
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    };
    std::vector<PixelRect> rects;
    const Picture& mask = all[1].second;
    findOpaqueTexels(mask.px.data(), mask.w, mask.h, false, rects);
    // Beside each eye hole, below them, and between them.
    EXPECT_TRUE(covered(rects, 35, 85));
    EXPECT_TRUE(covered(rects, 185, 85));
    EXPECT_TRUE(covered(rects, 110, 85));
    EXPECT_TRUE(covered(rects, 110, 160));
    const Picture& disc = all[0].second;
    findOpaqueTexels(disc.px.data(), disc.w, disc.h, false, rects);
    long area = 0;
    for (int y = 0; y < disc.h; ++y)
        for (int x = 0; x < disc.w; ++x) area += covered(rects, x, y);
    EXPECT_GT(double(area), 0.6 * 3.14159 * 40 * 40);
    const Picture& clear = all[5].second;
    findOpaqueTexels(clear.px.data(), clear.w, clear.h, false, rects);
    EXPECT_TRUE(rects.empty());
}

}  // namespace
}  // namespace petal
