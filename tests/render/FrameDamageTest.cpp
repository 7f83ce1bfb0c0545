// Retained frames on plain data (no renderer): the damage between two frames' display lists, and
// how damage rectangles are merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "render/FrameDamage.h"
#include "render/QuadShape.h"
#include "render/Image.h"

namespace petal {
namespace {

using test::DrawSpec;
using test::listOf;
using test::rectQuad;

constexpr int kW = 400, kH = 300;

class FrameDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) textures_.push_back(test::plainTexture(16, 16, uint8_t(100 + i)));
    }
    // Damage between two lists; `partial` is what find said.
    std::vector<PixelRect> damage(const DisplayList& shown, const DisplayList& now, bool& partial, bool boundsPass = false) {
        std::vector<PixelRect> rects;
        partial = finder_.find(shown, now, kW, kH, boundsPass, rects);
        return rects;
    }
    // Every pixel outside the damage is painted alike by both lists.
    void expectSameOutside(const DisplayList& shown, const DisplayList& now, const std::vector<PixelRect>& rects) {
        auto a = test::coverage(shown, kW, kH), b = test::coverage(now, kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bool damaged = false;
                for (const PixelRect& r : rects) damaged = damaged || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
                if (!damaged) {
                    ASSERT_EQ(a[size_t(y) * kW + x], b[size_t(y) * kW + x]) << "pixel " << x << ", " << y;
                }
            }
    }
    DrawSpec randomDraw(std::mt19937& rng) {
        DrawSpec s;
        int pick = int(rng() % 4);
        s.texture = pick == 3 ? nullptr : textures_[size_t(pick)].get();
        s.blend = rng() % 4 == 0 ? BlendMode::Additive : BlendMode::Normal;
        if (rng() % 4 == 0) s.clip = ClipRect{int(rng() % 300), int(rng() % 200), 20 + int(rng() % 120), 20 + int(rng() % 120)};
        const int quads = 1 + int(rng() % 5);
        for (int k = 0; k < quads; ++k) {
            float x = float(rng() % 360), y = float(rng() % 260), side = float(6 + rng() % 30);
            s.quads.push_back(rectQuad(x, y, x + side, y + side));
        }
        return s;
    }
    // Some edits a frame makes to the last one: draws moved, gone, new, swapped, quads moved or gone,
    // clips and blends changed.
    void edit(std::vector<DrawSpec>& specs, std::mt19937& rng) {
        const size_t i = rng() % specs.size();
        DrawSpec& s = specs[i];
        switch (rng() % 8) {
            case 0:
                for (Quad& q : s.quads)
                    for (TexVertex& v : q.v) v.pos.x += 7;
                break;
            case 1: {
                Quad& q = s.quads[rng() % s.quads.size()];
                for (TexVertex& v : q.v) v.pos.y -= 5;
                break;
            }
            case 2:
                specs.erase(specs.begin() + long(i));
                break;
            case 3:
                specs.insert(specs.begin() + long(i), randomDraw(rng));
                break;
            case 4:
                if (i + 1 < specs.size()) std::swap(specs[i], specs[i + 1]);
                break;
            case 5:
                if (s.quads.size() > 1) s.quads.erase(s.quads.begin() + long(rng() % s.quads.size()));
                break;
            case 6:
                s.clip = ClipRect{10, 10, 100, 80};
                break;
            case 7:
                s.blend = s.blend == BlendMode::Normal ? BlendMode::Additive : BlendMode::Normal;
                break;
        }
    }
    std::vector<RefPtr<Texture>> textures_;
    FrameDamage finder_;
};

TEST_F(FrameDamageTest, PixelsOutsideTheDamageArePaintedAlikeByBothFrames) {
    std::mt19937 rng(5);
    int partialFrames = 0, rounds = 150;
    for (int round = 0; round < rounds; ++round) {
        std::vector<DrawSpec> specs;
        const int n = 4 + int(rng() % 12);
        for (int i = 0; i < n; ++i) specs.push_back(randomDraw(rng));
        const DisplayList shown = listOf(specs, kW, kH);
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits && !specs.empty(); ++e) edit(specs, rng);
        const DisplayList now = listOf(specs, kW, kH);
        bool partial = false;
        const auto rects = damage(shown, now, partial);
        if (!partial) continue;
        ++partialFrames;
        EXPECT_LE(rects.size(), 32u);
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameOutside(shown, now, rects);
    }
    EXPECT_GT(partialFrames, rounds * 3 / 4);  // the check above ran on most frames
}

// New draws at the end of a frame (a pop-up opening over a screen that also changes a little):
// their index is given and their bounds are not damage; outside the damage the draws before them
// paint alike in both frames, so they can be drawn over the pixels kept.
TEST_F(FrameDamageTest, NewDrawsAtTheEndAreLeftToBeDrawnOverTheKeptFrame) {
    std::mt19937 rng(11);
    int found = 0, rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        std::vector<DrawSpec> specs;
        const int n = 4 + int(rng() % 12);
        for (int i = 0; i < n; ++i) specs.push_back(randomDraw(rng));
        const DisplayList shown = listOf(specs, kW, kH);
        if (round % 2) edit(specs, rng);
        const size_t below = specs.size();
        for (int k = 1 + int(rng() % 3); k > 0; --k) specs.push_back(randomDraw(rng));
        const DisplayList now = listOf(specs, kW, kH);
        std::vector<PixelRect> rects;
        size_t over = 0;
        if (!finder_.find(shown, now, kW, kH, true, rects, &over)) continue;
        if (over == SIZE_MAX) continue;
        ++found;
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_LE(over, below);  // an edit at the end may be new too
        ASSERT_GT(over, 0u);
        const DisplayList under = listOf(std::vector<DrawSpec>(specs.begin(), specs.begin() + long(over)), kW, kH);
        expectSameOutside(shown, under, rects);
    }
    EXPECT_GT(found, rounds * 3 / 4);
    // A backdrop over the whole window and a panel opening over a screen that stays: no damage.
    Texture* t = textures_[0].get();
    const DrawSpec back{t, BlendMode::Normal, std::nullopt, {rectQuad(0, 0, 400, 300)}, std::nullopt};
    const DrawSpec icon{t, BlendMode::Normal, std::nullopt, {rectQuad(50, 50, 80, 80)}, std::nullopt};
    const DrawSpec dim{nullptr, BlendMode::Normal, std::nullopt, {rectQuad(0, 0, 400, 300)}, std::nullopt};
    const DrawSpec panel{textures_[1].get(), BlendMode::Normal, std::nullopt, {rectQuad(100, 60, 300, 240)}, std::nullopt};
    std::vector<PixelRect> rects;
    size_t over = 0;
    ASSERT_TRUE(finder_.find(listOf({back, icon}, kW, kH), listOf({back, icon, dim, panel}, kW, kH), kW, kH, true, rects, &over));
    EXPECT_EQ(over, 2u);
    EXPECT_TRUE(rects.empty());
    // Asked for nothing, the same frames damage the whole window.
    EXPECT_FALSE(finder_.find(listOf({back, icon}, kW, kH), listOf({back, icon, dim, panel}, kW, kH), kW, kH, true, rects));
}

// A node scaled or placed far past any window (nested scales of 1000 reach 1e11 pixels, and past
// the float range infinity and then NaN) still gives defined whole-pixel rectangles: bounds, clips
// and damage are held inside +-1e6, and the window outside the far quad keeps its pixels.
TEST_F(FrameDamageTest, QuadsFarPastAnyWindowOrNotANumberGiveDefinedRectangles) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    Texture* t = textures_[0].get();
    const DrawSpec back{t, BlendMode::Normal, std::nullopt, {rectQuad(0, 0, 400, 300)}, std::nullopt};
    const DrawSpec icon{t, BlendMode::Normal, std::nullopt, {rectQuad(50, 50, 80, 80)}, std::nullopt};
    for (float far : {1e11f, -1e11f, inf, -inf, nan}) {
        SCOPED_TRACE(far);
        const Quad q = rectQuad(50, 50, far, far);
        const PixelRect b = quadsBounds(&q, 1, kW, kH);
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= kW && b.y1 <= kH);
        const ClipRect c = clipOf(Rect(far, 10, far, far), float(kH), nullptr);
        EXPECT_GE(c.w, 0);
        EXPECT_GE(c.h, 0);
        DrawSpec moved = icon;
        moved.quads = {q};
        bool partial = false;
        const auto rects = damage(listOf({back, icon}, kW, kH), listOf({back, moved}, kW, kH), partial);
        for (const PixelRect& r : rects) EXPECT_TRUE(r.x0 >= -1000000 && r.x1 <= 1000000) << r.x0 << " " << r.x1;
    }
}

TEST_F(FrameDamageTest, DamageIsWhatChangedAndNoMore) {
    Texture* t = textures_[0].get();
    const DrawSpec back{t, BlendMode::Normal, std::nullopt, {rectQuad(0, 0, 400, 300)}, std::nullopt};
    const DrawSpec icon{t, BlendMode::Normal, std::nullopt, {rectQuad(50, 50, 80, 80)}, std::nullopt};
    DrawSpec moved = icon;
    moved.quads[0] = rectQuad(200, 50, 230, 80);
    DrawSpec row{textures_[1].get(), BlendMode::Normal, std::nullopt, {}, std::nullopt};
    for (int k = 0; k < 10; ++k) row.quads.push_back(rectQuad(10 + 30.0f * k, 200, 30 + 30.0f * k, 220));
    DrawSpec rowShrunk = row;
    rowShrunk.quads[4] = rectQuad(132, 202, 148, 218);  // one tile shrinks
    struct Case {
        const char* name;
        std::vector<DrawSpec> shown, now;
        long maxArea;  // the damage's area at most
    };
    const Case cases[] = {
        {"same frame", {back, icon, row}, {back, icon, row}, 0},
        {"an icon moved", {back, icon, row}, {back, moved, row}, 2 * 32 * 32},
        {"an icon appears", {back, row}, {back, icon, row}, 32 * 32},
        {"an icon goes", {back, icon, row}, {back, row}, 32 * 32},
        {"one tile of a row shrinks", {back, icon, row}, {back, icon, rowShrunk}, 22 * 22},
        {"two draws change order", {back, icon, moved}, {back, moved, icon}, 2 * 32 * 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayList shown = listOf(c.shown, kW, kH), now = listOf(c.now, kW, kH);
        bool partial = false;
        const auto rects = damage(shown, now, partial);
        ASSERT_TRUE(partial);
        long area = 0;
        for (const PixelRect& r : rects) area += r.area();
        EXPECT_LE(area, c.maxArea);
        if (c.maxArea > 0) { EXPECT_GT(area, 0); }
        expectSameOutside(shown, now, rects);
    }
}

TEST_F(FrameDamageTest, MostOfTheWindowIsOnePassOverItsBoundsOrTheWholeWindow) {
    Texture* t = textures_[0].get();
    const DrawSpec big{t, BlendMode::Normal, std::nullopt, {rectQuad(20, 20, 380, 280)}, std::nullopt};
    DrawSpec bigMoved = big;
    bigMoved.quads[0] = rectQuad(22, 20, 382, 280);
    const DisplayList shown = listOf({big}, kW, kH), now = listOf({bigMoved}, kW, kH);
    bool partial = true;
    EXPECT_TRUE(damage(shown, now, partial).size() <= 32u);
    EXPECT_FALSE(partial);  // with a canvas: straight to the window
    const auto rects = damage(shown, now, partial, true);
    ASSERT_TRUE(partial);  // a window that keeps its pixels: one pass over the damage's bounds
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PixelRect{19, 19, 383, 281}));
    const DrawSpec all{t, BlendMode::Normal, std::nullopt, {rectQuad(0, 0, 400, 300)}, std::nullopt};
    DrawSpec allDimmed = all;
    allDimmed.quads[0].color.a = 0.5f;
    damage(listOf({all}, kW, kH), listOf({allDimmed}, kW, kH), partial, true);
    EXPECT_FALSE(partial);  // the bounds are the whole window
}

TEST_F(FrameDamageTest, ADrawOfATextureThatWentAwayIsDamage) {
    Texture* t = textures_[0].get();
    const DrawSpec icon{t, BlendMode::Normal, std::nullopt, {rectQuad(50, 50, 80, 80)}, std::nullopt};
    DisplayList shown = listOf({icon}, kW, kH);
    const DisplayList now = listOf({icon}, kW, kH);
    shown.forgetTexture(t);  // another texture may come at its address
    bool partial = false;
    const auto rects = damage(shown, now, partial);
    ASSERT_TRUE(partial);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], now.draws[0].bounds);
}

TEST_F(FrameDamageTest, APictureUpdatedInPartIsDamageOnlyWhereItsChangedTexelsShow) {
    auto img = Image::create(100, 100);
    auto tex = Texture::create(*img);
    // Drawn at twice its size with its bottom-left corner at (50, 40): texel (x, y) from the top
    // covers window pixels x 50 + 2x .. 52 + 2x and rows (from the top) 60 + 2y .. 62 + 2y.
    const DrawSpec draw{tex.get(), BlendMode::Normal, std::nullopt, {rectQuad(50, 40, 250, 240)}, std::nullopt};
    const DisplayList shown = listOf({draw}, kW, kH);
    for (int y = 30; y < 40; ++y)
        for (int x = 20; x < 30; ++x) img->getData()[(size_t(y) * 100 + size_t(x)) * 4 + 3] = 255;
    ASSERT_TRUE(tex->update(*img));
    const DisplayList now = listOf({draw}, kW, kH);
    bool partial = false;
    const auto rects = damage(shown, now, partial);
    ASSERT_TRUE(partial);
    ASSERT_EQ(rects.size(), 1u);
    // The changed texels and one more each side (filtering reaches them), one pixel more each side.
    const PixelRect changed{50 + 2 * 20, 60 + 2 * 30, 50 + 2 * 30, 60 + 2 * 40};
    EXPECT_TRUE(contains(rects[0], PixelRect{changed.x0 - 2, changed.y0 - 2, changed.x1 + 2, changed.y1 + 2}));
    EXPECT_TRUE(contains(PixelRect{changed.x0 - 3, changed.y0 - 3, changed.x1 + 3, changed.y1 + 3}, rects[0]));
    // A render target drawn into again: the whole draw.
    auto target = Texture::createTarget(20, 20);
    const DrawSpec shot{target.get(), BlendMode::Normal, std::nullopt, {rectQuad(300, 10, 340, 50)}, std::nullopt};
    const DisplayList before = listOf({shot}, kW, kH);
    ++target->backendSlot().drawnInto;
    const DisplayList after = listOf({shot}, kW, kH);
    const auto targetRects = damage(before, after, partial);
    ASSERT_TRUE(partial);
    ASSERT_EQ(targetRects.size(), 1u);
    EXPECT_EQ(targetRects[0], after.draws[0].bounds);
}

TEST(MergeDamageTest, JoinsWhatWastesLittleKeepsDiagonalsApartAndEndsWithFew) {
    std::vector<PixelRect> overlapping{{0, 0, 50, 50}, {10, 10, 55, 52}};
    mergeDamage(overlapping, 32);
    ASSERT_EQ(overlapping.size(), 1u);
    EXPECT_EQ(overlapping[0], (PixelRect{0, 0, 55, 52}));
    std::vector<PixelRect> diagonal{{0, 0, 20, 20}, {20, 20, 40, 40}, {40, 40, 60, 60}};
    mergeDamage(diagonal, 32);
    EXPECT_EQ(diagonal.size(), 3u);  // corner to corner: their unions would be half waste
    std::vector<PixelRect> side{{0, 0, 20, 20}, {20, 0, 40, 20}};
    mergeDamage(side, 32);
    EXPECT_EQ(side.size(), 1u);  // edge to edge: no waste
    std::vector<PixelRect> scattered;
    for (int i = 0; i < 60; ++i) scattered.push_back(PixelRect{(i % 10) * 40, (i / 10) * 40, (i % 10) * 40 + 5, (i / 10) * 40 + 5});
    const std::vector<PixelRect> before = scattered;
    mergeDamage(scattered, 32);
    EXPECT_EQ(scattered.size(), 32u);
    for (const PixelRect& r : before)
        EXPECT_TRUE(std::any_of(scattered.begin(), scattered.end(), [&](const PixelRect& m) { return contains(m, r); }));
}

}  // namespace
}  // namespace petal

namespace petal {
namespace {

// What a render target's draws changed, as the damage of a draw that shows it needs: the texels of
// every run of draws since a version, or false once that is no longer known.
TEST(TargetChangesTest, TheTexelsChangedSinceAVersionAreTheRunsSinceIt) {
    auto target = Texture::createTarget(100, 100);
    Texture::BackendSlot& slot = target->backendSlot();
    auto draw = [&](const PixelRect& r, uint64_t frame) {
        ++slot.drawnInto;
        noteTargetChange(target.get(), r, frame);
    };
    using Rects = std::vector<PixelRect>;
    Rects r;
    draw(PixelRect{10, 10, 20, 20}, 1);
    draw(PixelRect{30, 5, 40, 15}, 1);  // the same frame: one run, two rectangles
    draw(PixelRect{12, 12, 18, 18}, 1);  // within one already there
    ASSERT_TRUE(targetChangedSince(target.get(), 0, r));
    EXPECT_EQ(r, (Rects{{10, 10, 20, 20}, {30, 5, 40, 15}}));
    ASSERT_TRUE(targetChangedSince(target.get(), 3, r));
    EXPECT_TRUE(r.empty()) << "nothing since the last draw";
    draw(PixelRect{50, 50, 60, 70}, 2);
    ASSERT_TRUE(targetChangedSince(target.get(), 3, r));
    EXPECT_EQ(r, (Rects{{50, 50, 60, 70}}));
    ASSERT_TRUE(targetChangedSince(target.get(), 1, r));  // from within a run: the whole run
    EXPECT_EQ(r, (Rects{{50, 50, 60, 70}, {10, 10, 20, 20}, {30, 5, 40, 15}}));
    EXPECT_FALSE(targetChangedSince(target.get(), 7, r)) << "a version it never had";
    // Many rectangles in one run are joined into a few that hold them.
    for (int i = 0; i < 40; ++i) draw(PixelRect{2 * i, 80, 2 * i + 1, 81}, 3);
    ASSERT_TRUE(targetChangedSince(target.get(), 4, r));
    EXPECT_LE(r.size(), 16u);
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const PixelRect& k) { return contains(k, PixelRect{2 * i, 80, 2 * i + 1, 81}); }));
    // Runs beyond the last eight are forgotten.
    const uint64_t before = slot.drawnInto;
    for (uint64_t frame = 4; frame < 12; ++frame) draw(PixelRect{0, 0, 1, 1}, frame);
    EXPECT_FALSE(targetChangedSince(target.get(), before - 1, r));
    EXPECT_TRUE(targetChangedSince(target.get(), before, r));
    // A change nobody noted breaks the chain.
    ++slot.drawnInto;
    EXPECT_FALSE(targetChangedSince(target.get(), slot.drawnInto - 1, r));
    draw(PixelRect{1, 1, 2, 2}, 13);
    EXPECT_TRUE(targetChangedSince(target.get(), slot.drawnInto - 1, r));
    EXPECT_FALSE(targetChangedSince(target.get(), slot.drawnInto - 2, r));
}

}  // namespace
}  // namespace petal
