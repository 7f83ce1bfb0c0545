#include "render/ScrollRing.h"

#include <algorithm>

namespace petal {

void ScrollRing::reset(int rows) {
    rows_ = std::max(1, rows);
    clear();
}

int ScrollRing::ringRow(int row) const {
    int m = row % rows_;
    return m < 0 ? m + rows_ : m;
}

void ScrollRing::split(const PixelRect& r, std::vector<PixelRect>& out) const {
    if (r.empty()) return;
    for (int y = r.y0; y < r.y1;) {
        int end = std::min(r.y1, turnStart(y) + rows_);
        out.push_back(PixelRect{r.x0, y, r.x1, end});
        y = end;
    }
}

void ScrollRing::update(int first, int last, int width, const std::vector<PixelRect>& damage,
                        std::vector<PixelRect>& redraw) {
    redraw.clear();
    last = std::min(last, first + rows_);
    if (last <= first) return;
    // Damage in view is drawn again where the ring holds it; damage elsewhere shortens the run held
    // to what stays on the view's side of it.
    std::vector<PixelRect> changed;
    for (const PixelRect& d : damage) {
        if (d.empty()) continue;
        PixelRect inView = intersect(d, PixelRect{0, std::max(first, from_), width, std::min(last, to_)});
        if (!inView.empty()) changed.push_back(inView);
        if (d.y0 < first && d.y1 > from_) from_ = std::max(from_, std::min(d.y1, first));
        if (d.y1 > last && d.y0 < to_) to_ = std::min(to_, std::max(d.y0, last));
    }
    if (to_ < first || from_ > last || to_ <= from_) {
        // Nothing held next to the view (the first frame, or a jump past the target).
        from_ = first, to_ = last;
        split(PixelRect{0, first, width, last}, redraw);
        return;
    }
    const int heldFrom = from_, heldTo = to_;
    if (first < heldFrom) split(PixelRect{0, first, width, heldFrom}, redraw);
    if (last > heldTo) split(PixelRect{0, heldTo, width, last}, redraw);
    for (const PixelRect& c : changed) split(c, redraw);
    // The run held covers the view and as much of what it held as fits, rows past the far side of
    // the view's move going first.
    from_ = std::min(heldFrom, first);
    to_ = std::max(heldTo, last);
    if (to_ - from_ > rows_) {
        if (first < heldFrom)
            to_ = from_ + rows_;
        else
            from_ = to_ - rows_;
    }
}

}  // namespace petal
