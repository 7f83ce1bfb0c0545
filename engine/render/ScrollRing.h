// Which rows of a scroll view's content its render target holds (docs/rendering.md, "Scroll
// views"). The target is a ring of rows: content row r lives in target row r mod rows(), so the
// target never needs to be taller than the viewport plus a margin, however long the content. It
// holds one run of consecutive rows; a frame asks for the rows in view, and gets the rectangles to
// draw again: the rows that came into view, and the parts of the view where the content changed.
// Plain data: content rows are counted from the top of the content's space, like PixelRect rows.
#pragma once

#include <vector>

#include "render/PixelRect.h"

namespace petal {

class ScrollRing {
public:
    // A ring of `rows` rows (at least 1), holding nothing.
    void reset(int rows);
    // Forgets what the ring holds (its target was lost or its content moved as a whole).
    void clear() { from_ = to_ = 0; }
    int rows() const { return rows_; }
    // The run of content rows held, [heldFrom, heldTo) (empty when equal).
    int heldFrom() const { return from_; }
    int heldTo() const { return to_; }

    // A frame that shows content rows [first, last) (at most rows() of them), `width` columns
    // wide, where `damage` changed since the last frame (content rows and columns): the run held
    // becomes one that covers the view, and `redraw` gets what is to be cleared and drawn again
    // (rows new to the ring over the whole width, damage in view), each rectangle within one turn
    // of the ring. Damage outside the view is dropped from the run rather than drawn.
    void update(int first, int last, int width, const std::vector<PixelRect>& damage, std::vector<PixelRect>& redraw);

    // The target row (from its top) of a content row.
    int ringRow(int row) const;
    // The content row where the turn of the ring holding `row` starts.
    int turnStart(int row) const { return row - ringRow(row); }
    // Appends `r` cut at the ring's turns (each piece maps to one rectangle of the target).
    void split(const PixelRect& r, std::vector<PixelRect>& out) const;

private:
    int rows_ = 1;
    int from_ = 0, to_ = 0;
};

}  // namespace petal
