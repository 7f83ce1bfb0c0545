// Which content rows a scroll view's ring of target rows holds, and what a frame draws again, on
// plain data: the rows held must always be the rows drawn since they were last made stale.
#include <gtest/gtest.h>

#include <vector>

#include "render/ScrollRing.h"

namespace petal {
namespace {

constexpr int kWidth = 50;

PixelRect rows(int y0, int y1, int x0 = 0, int x1 = kWidth) { return PixelRect{x0, y0, x1, y1}; }

struct Frame {
    const char* what;
    int first, last;
    std::vector<PixelRect> damage;
    std::vector<PixelRect> redraw;  // expected
    int heldFrom, heldTo;           // expected
};

TEST(ScrollRingTest, FramesDrawOnlyRowsNewToTheRingAndChangesInView) {
    ScrollRing ring;
    ring.reset(150);  // a view of 100 rows and a margin of 50
    const Frame frames[] = {
        {"the first frame", 1000, 1100, {}, {rows(1000, 1050), rows(1050, 1100)}, 1000, 1100},
        {"at rest", 1000, 1100, {}, {}, 1000, 1100},
        {"down 10: the rows that came in", 1010, 1110, {}, {rows(1100, 1110)}, 1000, 1110},
        {"down 60: the run keeps 150 rows", 1070, 1170, {}, {rows(1110, 1170)}, 1020, 1170},
        {"back up 40: still held", 1030, 1130, {}, {}, 1020, 1170},
        {"a change in view, across a turn", 1030, 1130, {rows(1040, 1060, 5, 20)},
         {rows(1040, 1050, 5, 20), rows(1050, 1060, 5, 20)}, 1020, 1170},
        {"a change across the view's bottom edge", 1030, 1130, {rows(1120, 1140)}, {rows(1120, 1130)}, 1020, 1130},
        {"a change above the view", 1030, 1130, {rows(1022, 1026)}, {}, 1026, 1130},
        {"up 10 into the stale rows", 1020, 1120, {}, {rows(1020, 1026)}, 1020, 1130},
        {"a jump past the run", 1400, 1500, {}, {rows(1400, 1500)}, 1400, 1500},
        {"a jump to next to it", 1500, 1600, {}, {rows(1500, 1600)}, 1450, 1600},
    };
    std::vector<PixelRect> redraw;
    for (const Frame& f : frames) {
        ring.update(f.first, f.last, kWidth, f.damage, redraw);
        EXPECT_EQ(redraw, f.redraw) << f.what;
        EXPECT_EQ(ring.heldFrom(), f.heldFrom) << f.what;
        EXPECT_EQ(ring.heldTo(), f.heldTo) << f.what;
    }
}

TEST(ScrollRingTest, RowsMapToTheRingModuloItsHeightAndRectanglesSplitAtItsTurns) {
    ScrollRing ring;
    ring.reset(150);
    EXPECT_EQ(ring.ringRow(0), 0);
    EXPECT_EQ(ring.ringRow(149), 149);
    EXPECT_EQ(ring.ringRow(1070), 20);
    EXPECT_EQ(ring.ringRow(-1), 149);  // rows above the content (a bounce) too
    EXPECT_EQ(ring.turnStart(1070), 1050);
    EXPECT_EQ(ring.turnStart(-1), -150);
    std::vector<PixelRect> pieces;
    ring.split(rows(1000, 1230, 3, 9), pieces);
    EXPECT_EQ(pieces, (std::vector<PixelRect>{rows(1000, 1050, 3, 9), rows(1050, 1200, 3, 9), rows(1200, 1230, 3, 9)}));
    // A view as tall as the ring is held whole; anything taller is cut to it.
    std::vector<PixelRect> redraw;
    ring.update(10, 400, kWidth, {}, redraw);
    EXPECT_EQ(ring.heldFrom(), 10);
    EXPECT_EQ(ring.heldTo(), 160);
}

// Random walks of the view with random damage, against a model of the target's rows: every row
// in view must have been drawn since it was last damaged, and no two held rows share a ring row.
TEST(ScrollRingTest, RowsInViewAreNeverStale) {
    ScrollRing ring;
    ring.reset(90);
    std::vector<int> drawnAt(4000, -1), damagedAt(4000, 0);  // frame numbers, by content row
    std::vector<int> ringHolder(90, -1);  // which content row each ring row holds
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    int first = 2000;
    std::vector<PixelRect> redraw, damage;
    for (int frame = 1; frame < 3000; ++frame) {
        const int move = next(10) == 0 ? next(1200) - 600 : next(61) - 30;
        first = std::clamp(first + move, 100, 3800);
        const int last = first + 60;
        damage.clear();
        if (next(4) == 0) {
            const int y = first - 100 + next(260);
            damage.push_back(rows(y, y + 1 + next(30)));
            for (int r = y; r < damage.back().y1; ++r) damagedAt[r] = frame;
        }
        ring.update(first, last, kWidth, damage, redraw);
        for (const PixelRect& r : redraw) {
            ASSERT_EQ(ring.turnStart(r.y0), ring.turnStart(r.y1 - 1)) << "a rectangle within one turn";
            for (int y = r.y0; y < r.y1; ++y) {
                drawnAt[y] = frame;
                ringHolder[ring.ringRow(y)] = y;
            }
        }
        ASSERT_LE(ring.heldTo() - ring.heldFrom(), 90);
        ASSERT_LE(ring.heldFrom(), first);
        ASSERT_GE(ring.heldTo(), last);
        for (int y = ring.heldFrom(); y < ring.heldTo(); ++y) {
            ASSERT_EQ(ringHolder[ring.ringRow(y)], y) << "frame " << frame << " row " << y;
            ASSERT_GE(drawnAt[y], damagedAt[y]) << "frame " << frame << " row " << y;
        }
    }
}

}  // namespace
}  // namespace petal
