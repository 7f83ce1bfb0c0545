// A table view: a scroll view that lays out cells one after another along its direction and asks a
// data source for them. Only the cells that lie in the view (or touch its edges) are in use; others are
// created on demand as they scroll in, and cells that scroll out go to a queue that dequeueCell() hands
// back to the data source for reuse. A touch that did not scroll reports the touched cell to the
// delegate.
#pragma once

#include <deque>
#include <vector>

#include "ui/ScrollView.h"

namespace petal {

class TableView;

// One cell. Its position and content size are set by the table; anchor (0, 0).
class TableViewCell : public Node {
public:
    static RefPtr<TableViewCell> create();
    int getIdx() const { return idx_; }  // -1 while not in use
    void setIdx(int idx) { idx_ = idx; }
    void reset() { idx_ = -1; }

protected:
    TableViewCell() = default;

private:
    int idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfCells(TableView* table) = 0;
    virtual Size cellSizeForIndex(TableView* table, int idx) = 0;
    // The cell node for `idx` (a new one, or one from table->dequeueCell()); null leaves the slot empty.
    virtual RefPtr<TableViewCell> cellAtIndex(TableView* table, int idx) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch that began and ended on `cell` without scrolling.
    virtual void cellTouched(TableView* table, TableViewCell* cell) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    static RefPtr<TableView> create(TableViewDataSource* source, Size viewSize);

    // Not owned: the data source and the delegate must outlive the table (or be reset first).
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate);  // not owned
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }

    // Direction and fill order re-lay the cells out (cell 0 first, at the top for TopDown).
    void setDirection(Direction d);
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Asks the data source again for the number and sizes of cells, drops every cell in use and
    // scrolls back to the first cell.
    void reloadData();
    // Replaces the cell in use for `idx` (if it is in view) with a fresh one from the data source.
    void updateCellAtIndex(int idx);

    // The cell in use for `idx`, or null.
    TableViewCell* cellAtIndex(int idx) const;
    // A cell that scrolled out, for reuse, or null.
    RefPtr<TableViewCell> dequeueCell();

    int numberOfCells() const { return static_cast<int>(offsets_.empty() ? 0 : offsets_.size() - 1); }
    // The cell's lower-left corner in the container.
    Vec2 offsetFromIndex(int idx) const;
    // The index whose span holds `p` (container space), or -1.
    int indexFromOffset(Vec2 p) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    static constexpr size_t kMaxQueuedCells = 32;

protected:
    TableView() = default;
    bool initWithDataSource(TableViewDataSource* source, Size viewSize);
    void onScrolled() override;

private:
    void computeLayout();
    void updateVisibleCells();
    void moveCellOutOfSight(TableViewCell* cell);
    void placeCell(int idx);
    bool isVertical() const;
    TableViewCell* cellAtWorldPoint(const Vec2& world) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
    // offsets_[i] = distance along the direction from the start of the content to cell i's leading
    // edge; offsets_.back() = total length.
    std::vector<float> offsets_;
    std::vector<RefPtr<TableViewCell>> cellsUsed_;  // indexed by cell index; null: not in use
    std::deque<RefPtr<TableViewCell>> freeCells_;
    RefPtr<TableViewCell> touchedCell_;
    bool updating_ = false;
    bool reloadPending_ = false;
    bool inReload_ = false;
};

}  // namespace petal
