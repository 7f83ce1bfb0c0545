// Hidden draws left out, on plain data (no renderer): where draws paint over what lies below, and
// the steps that draw a list within a rectangle, checked against drawing every draw whole.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FrameTestUtil.h"
#include "render/Occlusion.h"

namespace petal {
namespace {

using test::DrawSpec;
using test::rectQuad;

constexpr int kW = 320, kH = 240;

// Occluders of one draw of `texture` with the given quads, blend and clip.
std::vector<PixelRect> occludersOf(const OpaqueAreas& areas, Texture* texture, const std::vector<Quad>& quads,
                                   BlendMode blend = BlendMode::Normal, const ClipRect* clip = nullptr) {
    DisplayList list;
    ListedDraw& d = list.addDraw(texture, nullptr, blend, clip, quads.data(), quads.size(), false, kW, kH);
    areas.addOccluders(d, texture, quads.data(), quads.size(), kW, kH, list);
    list.seal(d);
    return std::vector<PixelRect>(list.occluders.begin() + long(d.occFirst), list.occluders.end());
}

TEST(OcclusionTest, AnOpaquePictureAtFullOpacityPaintsOverThePixelsWhollyInsideIt) {
    auto tex = test::plainTexture(64, 64);
    const auto& px = tex->getPixels();
    OpaqueAreas areas;
    areas.notePicture(tex.get(), px.data(), 64, 64, true);
    // Drawn 128 x 128 at (40.5, 30.25): rows from the top 240 - 158.25 .. 240 - 30.25.
    const std::vector<Quad> quad{rectQuad(40.5f, 30.25f, 168.5f, 158.25f)};
    auto rects = occludersOf(areas, tex.get(), quad);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PixelRect{41, 82, 168, 209}));  // whole pixels whose centres lie inside
    EXPECT_EQ(occludersOf(areas, tex.get(), quad, BlendMode::Opaque).size(), 1u);
    // Nothing it does not replace: blended in, translucent, or seen only through a small clip.
    EXPECT_TRUE(occludersOf(areas, tex.get(), quad, BlendMode::Additive).empty());
    EXPECT_TRUE(occludersOf(areas, tex.get(), {rectQuad(40.5f, 30.25f, 168.5f, 158.25f, 0.99f)}).empty());
    const ClipRect small{50, 90, 10, 10};
    EXPECT_TRUE(occludersOf(areas, tex.get(), quad, BlendMode::Normal, &small).empty());
    const ClipRect half{0, 0, 100, 240};
    rects = occludersOf(areas, tex.get(), quad, BlendMode::Normal, &half);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PixelRect{41, 82, 100, 209}));  // cut to the clip
    // A rotated quad and a picture with nothing opaque paint over nothing.
    Quad turned = quad[0];
    turned.v[2].pos.x += 3;
    EXPECT_TRUE(occludersOf(areas, tex.get(), {turned}).empty());
    auto glass = test::plainTexture(64, 64, 200);
    areas.notePicture(glass.get(), glass->getPixels().data(), 64, 64, false);
    EXPECT_EQ(areas.find(glass.get()), nullptr);
    EXPECT_TRUE(occludersOf(areas, glass.get(), quad).empty());
    // Too small to be worth a cut: under w * h / 512 pixels.
    EXPECT_TRUE(occludersOf(areas, tex.get(), {rectQuad(10, 10, 20, 20)}).empty());
    // Overlapping strips of one picture in a column become one rectangle.
    rects = occludersOf(areas, tex.get(), {rectQuad(100, 100, 180, 141), rectQuad(100, 139, 180, 180)});
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (PixelRect{101, 61, 179, 139}));
    // The same strips as two draws: each keeps its own.
    DisplayList list;
    const Quad strips[] = {rectQuad(100, 100, 180, 141), rectQuad(100, 139, 180, 180)};
    for (const Quad& q : strips) {
        ListedDraw& d = list.addDraw(tex.get(), nullptr, BlendMode::Normal, nullptr, &q, 1, false, kW, kH);
        areas.addOccluders(d, tex.get(), &q, 1, kW, kH, list);
        list.seal(d);
    }
    ASSERT_EQ(list.draws[0].occCount, 1u);
    ASSERT_EQ(list.draws[1].occCount, 1u);
    EXPECT_EQ(list.occluders[0], (PixelRect{101, 100, 179, 139}));
    EXPECT_EQ(list.occluders[1], (PixelRect{101, 61, 179, 100}));
}

TEST(OcclusionTest, ARenderTargetPaintsOverWhereItsPixelsAreKnownOpaque) {
    auto target = Texture::createTarget(50, 40);
    auto opaque = test::plainTexture(8, 8);
    OpaqueAreas areas;
    areas.notePicture(opaque.get(), opaque->getPixels().data(), 8, 8, true);
    const PixelRect whole{0, 0, 50, 40};
    const Quad over = rectQuad(0, 0, 50, 40), part = rectQuad(0, 0, 20, 40);
    const ClipRect all{0, 0, 50, 40};
    auto drawn = [&](const Texture* picture, const Quad& q, BlendMode blend, const ClipRect* clip = nullptr) {
        areas.noteTargetDrawn(target.get(), picture, &q, 1, &q, 1, blend, clip);
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
        std::vector<PixelRect> opaqueAfter;
    };
    const Step steps[] = {
        {"cleared opaque", [&] { areas.noteTargetCleared(target.get(), true); }, {whole}},
        {"blended over", [&] { drawn(nullptr, part, BlendMode::Normal); }, {whole}},
        {"added to", [&] { drawn(nullptr, part, BlendMode::Additive); }, {whole}},
        // The part it can change (one pixel more each side) is no longer known opaque.
        {"a translucent picture copied in", [&] { drawn(nullptr, part, BlendMode::Opaque); }, {{21, 0, 50, 40}}},
        // Whole pixels whose centres lie inside it, one in from the picture's edges.
        {"an opaque picture copied over part", [&] { drawn(opaque.get(), part, BlendMode::Opaque); },
         {{21, 0, 50, 40}, {1, 1, 19, 39}}},
        {"an opaque picture copied over all", [&] { drawn(opaque.get(), over, BlendMode::Opaque); }, {whole}},
        {"cleared translucent", [&] { areas.noteTargetCleared(target.get(), false); }, {}},
        {"an opaque picture blended over part", [&] { drawn(opaque.get(), part, BlendMode::Normal); }, {{1, 1, 19, 39}}},
        {"cleared translucent again", [&] { areas.noteTargetCleared(target.get(), false); }, {}},
        {"an opaque picture copied over all, clipped", [&] { drawn(opaque.get(), over, BlendMode::Opaque, &all); },
         {{1, 1, 49, 39}}},
    };
    for (const Step& s : steps) {
        s.apply();
        const std::vector<PixelRect>* rects = areas.find(target.get());
        EXPECT_EQ(rects ? *rects : std::vector<PixelRect>{}, s.opaqueAfter) << s.what;
    }
    areas.noteTargetCleared(target.get(), true);
    areas.forget(target.get());
    EXPECT_EQ(areas.find(target.get()), nullptr);
}

// The model of what a list paints: a draw replaces the pixels of its occluders and blends into the
// rest of its bounds; a clear replaces every pixel; the frame starts black.
uint64_t replaced(size_t i) { return 1000 + i; }
uint64_t blended(uint64_t below, size_t i) { return below * 31 + 7 + i; }
uint64_t cleared(size_t i) { return 5000 + i; }

void paintDraw(const DisplayList& list, size_t i, const PixelRect& within, std::vector<uint64_t>& px) {
    const ListedDraw& d = list.draws[i];
    const PixelRect area = intersect(within, d.bounds);
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x) {
            bool inOccluder = false;
            for (size_t k = 0; k < d.occCount; ++k) {
                const PixelRect& o = list.occluders[d.occFirst + k];
                inOccluder = inOccluder || (x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1);
            }
            uint64_t& p = px[size_t(y) * kW + size_t(x)];
            p = d.clear ? cleared(i) : inOccluder ? replaced(i) : blended(p, i);
        }
}

std::vector<uint64_t> paintWhole(const DisplayList& list) {
    std::vector<uint64_t> px(size_t(kW) * kH, 0);
    for (size_t i = 0; i < list.draws.size(); ++i) paintDraw(list, i, PixelRect{0, 0, kW, kH}, px);
    return px;
}

// Carries out the planned steps over the pixels given.
void applySteps(const DisplayList& list, const std::vector<ReplayStep>& steps, std::vector<uint64_t>& px) {
    for (const ReplayStep& s : steps) {
        if (s.kind == ReplayStep::Kind::Draw) {
            paintDraw(list, s.draw, s.clip, px);
            continue;
        }
        if (s.kind == ReplayStep::Kind::Flush) continue;
        const PixelRect area = intersect(s.area, s.clip);
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
                px[size_t(y) * kW + size_t(x)] = s.kind == ReplayStep::Kind::Fill ? 0 : cleared(s.draw);
    }
}

// Carries out the planned steps over pixels that hold garbage.
std::vector<uint64_t> paintSteps(const DisplayList& list, const std::vector<ReplayStep>& steps) {
    std::vector<uint64_t> px(size_t(kW) * kH, 0xbad);
    applySteps(list, steps, px);
    return px;
}

DisplayList randomList(std::mt19937& rng) {
    DisplayList list;
    const int n = 3 + int(rng() % 14);
    for (int i = 0; i < n; ++i) {
        if (rng() % 12 == 0) {
            ListedDraw& c = list.addClear(Color4F{0.5f, 0.2f, 0.1f, 1}, kW, kH);
            list.occluders.push_back(PixelRect{0, 0, kW, kH});
            list.seal(c);
            continue;
        }
        float x = float(rng() % 280), y = float(rng() % 200);
        float w = float(10 + rng() % 200), h = float(10 + rng() % 160);
        const Quad q = rectQuad(x, y, x + w, y + h);
        ClipRect clip{int(rng() % 200), int(rng() % 150), 40 + int(rng() % 200), 40 + int(rng() % 150)};
        ListedDraw& d = list.addDraw(nullptr, nullptr, BlendMode::Normal, rng() % 4 == 0 ? &clip : nullptr, &q, 1, false, kW, kH);
        // Up to two occluders within its bounds.
        for (int k = int(rng() % 3); k > 0 && !d.bounds.empty(); --k) {
            const PixelRect& b = d.bounds;
            int x0 = b.x0 + int(rng() % unsigned(b.x1 - b.x0)), y0 = b.y0 + int(rng() % unsigned(b.y1 - b.y0));
            int x1 = x0 + 1 + int(rng() % unsigned(b.x1 - x0)), y1 = y0 + 1 + int(rng() % unsigned(b.y1 - y0));
            list.occluders.push_back(PixelRect{x0, y0, std::min(x1, b.x1), std::min(y1, b.y1)});
        }
        list.seal(d);
    }
    return list;
}

TEST(ReplayPlannerTest, PlannedStepsPaintWhatDrawingEveryDrawWholePaints) {
    std::mt19937 rng(17);
    ReplayPlanner planner;
    size_t leftOut = 0, planned = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const DisplayList list = randomList(rng);
        const auto whole = paintWhole(list);
        // The whole window and a damaged rectangle of it.
        const PixelRect rects[] = {{0, 0, kW, kH}, {int(rng() % 160), int(rng() % 120), 160 + int(rng() % 160), 120 + int(rng() % 120)}};
        for (const PixelRect& rect : rects) {
            const auto& steps = planner.plan(list, rect, true, true, kW, kH);
            const auto px = paintSteps(list, steps);
            for (int y = rect.y0; y < rect.y1; ++y)
                for (int x = rect.x0; x < rect.x1; ++x)
                    ASSERT_EQ(px[size_t(y) * kW + size_t(x)], whole[size_t(y) * kW + size_t(x)]) << "pixel " << x << ", " << y;
            for (const ReplayStep& s : steps) {
                ASSERT_TRUE(contains(rect, s.clip));
                if (s.kind == ReplayStep::Kind::Draw) planned += size_t(intersect(s.clip, list.draws[s.draw].bounds).area());
            }
            for (const ListedDraw& d : list.draws)
                if (!d.clear) leftOut += size_t(intersect(d.bounds, rect).area());
        }
    }
    EXPECT_LT(planned, leftOut * 9 / 10);  // the occluders do save pixels
}

// A frame drawn in two parts over the pixels the last one left: a damaged rectangle with the
// draws before some index (garbage there, the last frame's pixels elsewhere), then the draws from
// that index over the whole window. It must paint what drawing every draw whole paints.
TEST(ReplayPlannerTest, DrawsUpToAnIndexThenFromItPaintTheWholeList) {
    std::mt19937 rng(23);
    ReplayPlanner planner;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const DisplayList list = randomList(rng);
        const size_t split = 1 + rng() % list.draws.size();
        std::vector<uint64_t> px(size_t(kW) * kH);
        for (size_t i = 0; i < split; ++i) paintDraw(list, i, PixelRect{0, 0, kW, kH}, px);  // kept
        const PixelRect rect{int(rng() % 160), int(rng() % 120), 160 + int(rng() % 160), 120 + int(rng() % 120)};
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x) px[size_t(y) * kW + size_t(x)] = 0xbad;  // damaged
        applySteps(list, planner.plan(list, rect, true, true, kW, kH, 0, split), px);
        const auto& over = planner.plan(list, PixelRect{0, 0, kW, kH}, true, true, kW, kH, split);
        for (const ReplayStep& s : over) {
            ASSERT_NE(s.kind, ReplayStep::Kind::Fill);
            if (s.kind == ReplayStep::Kind::Draw) {
                ASSERT_GE(s.draw, split);
            }
        }
        applySteps(list, over, px);
        const auto whole = paintWhole(list);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(px[size_t(y) * kW + size_t(x)], whole[size_t(y) * kW + size_t(x)]) << "pixel " << x << ", " << y;
    }
}

TEST(ReplayPlannerTest, HiddenDrawsAreLeftOutAndClearsAreFlushedFirst) {
    DisplayList list;
    const Quad under = rectQuad(20, 20, 60, 60), over = rectQuad(0, 0, 200, 200), top = rectQuad(100, 100, 140, 140);
    list.seal(list.addDraw(nullptr, nullptr, BlendMode::Normal, nullptr, &under, 1, false, kW, kH));
    ListedDraw& cover = list.addDraw(nullptr, nullptr, BlendMode::Opaque, nullptr, &over, 1, false, kW, kH);
    list.occluders.push_back(PixelRect{0, 40, 200, 240});
    list.seal(cover);
    list.seal(list.addDraw(nullptr, nullptr, BlendMode::Normal, nullptr, &top, 1, false, kW, kH));
    list.seal(list.addClear(Color4F{1, 1, 1, 0.5f}, kW, kH));  // not opaque: hides nothing
    ReplayPlanner planner;
    const auto& steps = planner.plan(list, PixelRect{0, 0, kW, kH}, true, true, kW, kH);
    std::vector<std::string> kinds;
    for (const ReplayStep& s : steps) {
        static const char* names[] = {"fill", "flush", "clear", "draw"};
        kinds.push_back(std::string(names[int(s.kind)]) + std::to_string(s.kind == ReplayStep::Kind::Fill ? 0 : s.draw));
    }
    // The black start only round the cover; nothing of the draw under it; the cover and the draw
    // above it whole (nothing above hides them); the clear after a flush.
    const std::vector<std::string> want{"fill0", "fill0", "draw1", "draw2", "flush3", "clear3"};
    EXPECT_EQ(kinds, want);
    for (const ReplayStep& s : steps)
        if (s.kind == ReplayStep::Kind::Fill) { EXPECT_TRUE(intersect(s.area, PixelRect{0, 40, 200, 240}).empty()); }
    // Without occlusion every draw reaching the rectangle is drawn once, under the rectangle.
    const PixelRect rect{0, 0, 90, 240};
    const auto& plain = planner.plan(list, rect, false, false, kW, kH);
    std::vector<size_t> drawn;
    for (const ReplayStep& s : plain)
        if (s.kind == ReplayStep::Kind::Draw) {
            drawn.push_back(s.draw);
            EXPECT_EQ(s.clip, rect);
        }
    EXPECT_EQ(drawn, (std::vector<size_t>{0, 1}));
}

}  // namespace
}  // namespace petal
