// Where a frame's display list differs from the last frame's: the damage, the pixels a retained
// frame draws again (docs/rendering.md, "Retained frames").
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/DisplayList.h"
#include "render/PixelRect.h"

namespace petal {

class FrameDamage {
public:
    // The rectangles (few, merged) of a w x h window where `now` differs from `shown`: false when
    // that is the whole window, or most of it (over 60 %) and the damage is not to be kept to its
    // bounds. `boundsPass`: such damage becomes one rectangle round all of it (a window that keeps
    // its pixels), false only when that is the whole window.
    // `drawnOver` (when given): if `now` ends in draws `shown` does not have (a pop-up opening over a
    // screen that stays as it was), their index is put there and their bounds are left out of the
    // rectangles: the caller draws the rectangles with the draws before that index, then those new
    // draws over the whole window. Outside the rectangles the draws before them paint alike in both
    // frames. SIZE_MAX when there are none.
    bool find(const DisplayList& shown, const DisplayList& now, int w, int h, bool boundsPass,
              std::vector<PixelRect>& rects, size_t* drawnOver = nullptr);

private:
    // Aligns the draws in order; fills matched_ (pairs of kept draws) and changed_ (the matched
    // whose texture changed).
    void matchDraws();
    // Pairs, between two matched draws, unmatched draws that differ only in their quads (or are of
    // one render target, drawn into since), and adds the quads not in both (and what the target's
    // draws changed).
    void pairMovedDraws();
    // Two draws of a render target that differ in their quads and in what it holds.
    bool sameTargetDrawnInto(const ListedDraw& x, const ListedDraw& y) const;
    // Adds the damage of two draws that differ only in their quads: the quads not in both. False
    // when that is not worth finding out (the caller takes the draws' whole bounds).
    bool addMovedQuads(const ListedDraw& was, const ListedDraw& now);
    // Adds the damage of a matched draw whose texture changed between the two frames.
    void addChanged(const ListedDraw& was, const ListedDraw& now);
    // Adds where changed texels `r` of a matched draw's texture show through its quads; false when
    // its quads do not map texels (its whole bounds added).
    bool addChangedTexels(const ListedDraw& now, const PixelRect& r);
    // Adds a rectangle, cut to the window.
    void add(const PixelRect& r);

    const DisplayList* shown_ = nullptr;
    const DisplayList* now_ = nullptr;
    PixelRect whole_{0, 0, 0, 0};
    std::vector<PixelRect>* rects_ = nullptr;
    std::vector<uint16_t> table_;
    std::vector<bool> keptA_, keptB_, quadsA_, quadsB_;
    std::vector<PixelRect> texels_;
    std::vector<std::pair<size_t, size_t>> matched_, changed_;
};

// Joins overlapping or touching rectangles where their union wastes little, then the pair whose
// union wastes the least until at most `maxRects` are left.
void mergeDamage(std::vector<PixelRect>& rects, size_t maxRects);

}  // namespace petal
