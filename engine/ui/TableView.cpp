/*
 * Shows a long list of cells in a scroll view while keeping only the visible ones in the tree.
 * computeLayout asks the data source for the cell sizes and stores their running sums in offsets_,
 * on which positions, hit tests and the visible range are based. Each scroll reaches
 * updateVisibleCells through onScrolled; it moves cells that left the view to the freeCells_ queue
 * and asks the source for those that came in. The source can call back into the table during this
 * work, so updating_ and inReload_ hold off nested passes.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace petal {

namespace {
constexpr int kMaxCells = 1 << 20;  // a data source claiming more is cut off (and logged)
}

RefPtr<TableViewCell> TableViewCell::create() {
    RefPtr<TableViewCell> cell(new TableViewCell());
    if (!cell->init()) return nullptr;
    return cell;
}

RefPtr<TableView> TableView::create(TableViewDataSource* source, Size viewSize) {
    RefPtr<TableView> table(new TableView());
    if (!table->initWithDataSource(source, viewSize)) return nullptr;
    return table;
}

bool TableView::initWithDataSource(TableViewDataSource* source, Size viewSize) {
    if (!initWithViewSize(viewSize, nullptr)) return false;
    // Set through the base class, so that no reload runs before the source is stored.
    ScrollView::setDirection(Direction::Vertical);
    dataSource_ = source;
    reloadData();
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    // The same object also receives the scroll and zoom callbacks.
    ScrollView::setDelegate(delegate);
}

bool TableView::isVertical() const { return getDirection() != Direction::Horizontal; }

void TableView::setDirection(Direction d) {
    if (d == getDirection()) return;
    ScrollView::setDirection(d);
    // Cell sizes are summed along the scroll axis, so a new direction makes the stored offsets
    // useless.
    reloadData();
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    reloadData();
}

void TableView::computeLayout() {
    int n = dataSource_ ? dataSource_->numberOfCells(this) : 0;
    if (n < 0) n = 0;
    if (n > kMaxCells) {
        logError("ui", "table view: %d cells asked for, only the first %d are shown", n, kMaxCells);
        n = kMaxCells;
    }
    // Holds one entry more than there are cells: cell i spans offsets_[i] to offsets_[i + 1], and
    // the last entry is the total. Heights 40, 60 and 50 give 0, 40, 100, 150.
    offsets_.assign(static_cast<size_t>(n) + 1, 0.0f);
    bool vertical = isVertical();
    for (int i = 0; i < n; ++i) {
        Size s = dataSource_->cellSizeForIndex(this, i);
        float len = vertical ? s.height : s.width;
        // Counting a bad length as 0 keeps offsets_ from ever decreasing, which the binary
        // searches rely on.
        if (!std::isfinite(len) || len < 0) len = 0;
        offsets_[i + 1] = offsets_[i] + len;
    }
    float total = offsets_.back();
    Size view = getViewSize();
    ScrollView::setContentSize(vertical ? Size(view.width, total) : Size(total, view.height));
}

Vec2 TableView::offsetFromIndex(int idx) const {
    if (idx < 0 || idx >= numberOfCells()) return Vec2(0, 0);
    if (!isVertical()) return Vec2(offsets_[idx], 0);
    if (fillOrder_ == VerticalFillOrder::BottomUp) return Vec2(0, offsets_[idx]);
    // y grows upwards, so a top-down cell is placed by its far edge. With heights 40, 60 and 50,
    // cell 0 lies at 150 - 40 = 110 and cell 2 at 0.
    return Vec2(0, offsets_.back() - offsets_[idx + 1]);
}

int TableView::indexFromOffset(Vec2 p) const {
    int n = numberOfCells();
    if (n == 0) return -1;
    float total = offsets_.back();
    float d = !isVertical()                                ? p.x
              : fillOrder_ == VerticalFillOrder::BottomUp ? p.y
                                                          : total - p.y;
    if (d < 0 || d >= total) return -1;
    // Finds the first edge beyond d; the cell before it contains the point. With offsets 0, 40,
    // 100, 150 filled top-down, y = 100 gives d = 50, the edge found is 100 and the result is cell
    // 1. A cell of length 0 is never hit.
    auto it = std::upper_bound(offsets_.begin(), offsets_.end(), d);
    int idx = static_cast<int>(it - offsets_.begin()) - 1;
    return std::clamp(idx, 0, n - 1);
}

void TableView::reloadData() {
    if (inReload_) return;  // asked again by the data source while answering this reload
    if (updating_) {        // asked by the data source while cells are placed: once that is over
        reloadPending_ = true;
        return;
    }
    reloadPending_ = false;
    inReload_ = true;
    // Setting the new content size can move the container and so call onScrolled. This flag keeps
    // that from placing cells while cellsUsed_ still has its old size.
    updating_ = true;
    // Must run before cellsUsed_ is resized, because each cell is found in it by its old index.
    for (auto& cell : cellsUsed_) {
        if (cell) moveCellOutOfSight(cell.get());
    }
    touchedCell_.reset();
    computeLayout();
    cellsUsed_.assign(static_cast<size_t>(numberOfCells()), nullptr);
    // Cleared before the move to the start, since that move is what places the new cells.
    updating_ = false;

    // Back to the first cell.
    Vec2 start = isVertical() && fillOrder_ == VerticalFillOrder::TopDown ? minContainerOffset()
                                                                           : maxContainerOffset();
    if (!isVertical()) start.y = minContainerOffset().y;
    Vec2 cur = getContentOffset();
    ScopedRetain keep(this);
    if (start.x != cur.x || start.y != cur.y) {
        setContentOffset(start, false);  // lays the visible cells out through onScrolled
    } else {
        stopAnimation();
        // The offset is already right, but the cells were all taken away, so the layout is
        // triggered by hand.
        notifyScrolled();
    }
    inReload_ = false;
}

void TableView::updateCellAtIndex(int idx) {
    if (idx < 0 || idx >= numberOfCells() || updating_) return;
    // Emptying the slot makes updateVisibleCells ask the source for this cell again. Sizes are not
    // read again; a changed size needs reloadData.
    if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
    updateVisibleCells();
}

TableViewCell* TableView::cellAtIndex(int idx) const {
    // Slots of cells outside the view are null, so a valid index can still give null.
    if (idx < 0 || static_cast<size_t>(idx) >= cellsUsed_.size()) return nullptr;
    return cellsUsed_[idx].get();
}

RefPtr<TableViewCell> TableView::dequeueCell() {
    if (freeCells_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freeCells_.front();
    freeCells_.pop_front();
    return cell;
}

void TableView::moveCellOutOfSight(TableViewCell* c) {
    // The slot in cellsUsed_ may hold the last reference to the cell, and it is cleared below.
    RefPtr<TableViewCell> cell(c);
    int idx = cell->getIdx();
    // The slot is cleared only if it really holds this cell; another cell may have taken the
    // index.
    if (idx >= 0 && static_cast<size_t>(idx) < cellsUsed_.size() && cellsUsed_[idx] == cell) cellsUsed_[idx].reset();
    cell->reset();
    if (cell->getParent() == getContainer()) cell->removeFromParent();
    freeCells_.push_back(cell);
    while (freeCells_.size() > kMaxQueuedCells) freeCells_.pop_front();
}

void TableView::placeCell(int idx) {
    RefPtr<TableViewCell> cell = dataSource_->cellAtIndex(this, idx);
    // A null cell leaves the slot empty, so the source is asked again on the next pass. The size
    // is checked after the call, since the source's code has run in between.
    if (!cell || static_cast<size_t>(idx) >= cellsUsed_.size()) return;
    // The source may hand back a cell from the queue or one in use for another index.
    auto queued = std::find(freeCells_.begin(), freeCells_.end(), cell);
    // A cell left in the queue while in use could be handed out a second time.
    if (queued != freeCells_.end()) freeCells_.erase(queued);
    int old = cell->getIdx();
    if (old >= 0 && old != idx && static_cast<size_t>(old) < cellsUsed_.size() && cellsUsed_[old] == cell)
        cellsUsed_[old].reset();
    // Comes after the old slot is cleared, because the old index is needed to find it.
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParent();
        getContainer()->addChild(cell.get());
    }
    cellsUsed_[idx] = cell;
}

void TableView::updateVisibleCells() {
    if (updating_ || !dataSource_ || !getContainer()) return;
    int n = numberOfCells();
    updating_ = true;
    ScopedRetain keep(this);
    int first = 0, last = -1;
    if (n > 0) {
        // The view rectangle in container space, as a span along the direction.
        Node* c = getContainer();
        Vec2 off = getContentOffset();
        // A scale of 0 is replaced by 1 to avoid dividing by it.
        float sx = c->getScaleX() != 0 ? c->getScaleX() : 1.0f;
        float sy = c->getScaleY() != 0 ? c->getScaleY() : 1.0f;
        Size view = getViewSize();
        float total = offsets_.back();
        float lo, hi;
        if (!isVertical()) {
            lo = -off.x / sx;
            hi = (view.width - off.x) / sx;
        } else {
            float bottom = -off.y / sy, top = (view.height - off.y) / sy;
            if (fillOrder_ == VerticalFillOrder::BottomUp) {
                lo = bottom;
                hi = top;
            } else {
                lo = total - top;
                hi = total - bottom;
            }
        }
        // A negative scale turns the span round.
        if (lo > hi) std::swap(lo, hi);
        // First cell whose far edge lies past lo, last cell whose near edge lies before hi.
        first = static_cast<int>(std::upper_bound(offsets_.begin() + 1, offsets_.end(), lo) - (offsets_.begin() + 1));
        last = static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end() - 1, hi) - offsets_.begin()) - 1;
        first = std::clamp(first, 0, n);
        last = std::clamp(last, -1, n - 1);
    }
    // Cells are released before new ones are placed, so the source can dequeue them in this same
    // pass.
    for (int i = 0; i < static_cast<int>(cellsUsed_.size()); ++i) {
        if (cellsUsed_[i] && (i < first || i > last)) moveCellOutOfSight(cellsUsed_[i].get());
    }
    for (int i = first; i <= last && i < static_cast<int>(cellsUsed_.size()); ++i) {
        if (!cellsUsed_[i]) placeCell(i);
    }
    updating_ = false;
    // Runs a reload the source asked for during placement. It has to wait until updating_ is
    // cleared, or reloadData would only postpone it again.
    if (reloadPending_ && !inReload_) reloadData();
}

void TableView::onScrolled() { updateVisibleCells(); }

TableViewCell* TableView::cellAtWorldPoint(const Vec2& world) const {
    // The container usually reaches beyond the view, so cells clipped out of sight must be ruled
    // out first.
    if (!isWorldPointInView(world) || !getContainer()) return nullptr;
    int idx = indexFromOffset(getContainer()->convertToNodeSpace(world));
    return cellAtIndex(idx);
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::onTouchBegan(touch, event)) return false;
    touchedCell_ = RefPtr<TableViewCell>(cellAtWorldPoint(touch->getLocation()));
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Once the touch has become a scroll it cannot select a cell, even if the finger returns to
    // where it began.
    if (isTouchMoved()) touchedCell_.reset();
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!touch || !isTrackingTouch(touch)) return;
    // The delegate may drop the last reference to the table from its callback.
    ScopedRetain keep(this);
    RefPtr<TableViewCell> cell = std::move(touchedCell_);
    touchedCell_.reset();
    ScrollView::onTouchEnded(touch, event);
    // The cell must still be the one under the finger: if code scrolled the content during the
    // touch, another cell may lie there, and then nothing is reported.
    if (cell && !isTouchMoved() && cell->getIdx() >= 0 && cellAtWorldPoint(touch->getLocation()) == cell.get() &&
        tableDelegate_) {
        tableDelegate_->cellTouched(this, cell.get());
    }
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    touchedCell_.reset();
    ScrollView::onTouchCancelled(touch, event);
}

}  // namespace petal
