/*
 * Checks a table that keeps cells only for the rows in view and asks its data source for a cell as
 * a row scrolls in. Source is both data source and delegate: it sizes rows from a list of lengths,
 * records the indices asked for and touched, and moves one persistent node per row into the cell
 * that shows it. The tests scroll, tap or reload, then compare those records with the cells in
 * use. After a change to lengths, makeItems has to run before reloadData, because both lists are
 * indexed by row.
 */
#include "ui/TableView.h"

#include <set>

#include "UiTestSupport.h"

namespace petal::test {
namespace {

// Cells of given lengths along the table's direction; every cell carries a persistent "item" node
// that moves from cell to cell, as list views do with their icons.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Source(std::vector<float> lengths) : lengths(std::move(lengths)) { makeItems(); }

    void makeItems() {
        items.clear();
        for (size_t i = 0; i < lengths.size(); ++i) {
            items.push_back(Node::create());
            items.back()->setTag(int(i));
        }
    }
    int numberOfCells(TableView*) override { return int(lengths.size()); }
    Size cellSizeForIndex(TableView* t, int idx) override {
        return t->getDirection() == ScrollView::Direction::Horizontal ? Size(lengths[idx], 50) : Size(120, lengths[idx]);
    }
    RefPtr<TableViewCell> cellAtIndex(TableView* t, int idx) override {
        asked.push_back(idx);
        // This is the table's own lookup of cells in use, not a recursive call; it returns null
        // for a row that has no cell yet.
        if (TableViewCell* inUse = t->cellAtIndex(idx)) return RefPtr<TableViewCell>(inUse);
        RefPtr<TableViewCell> cell = reuse ? t->dequeueCell() : nullptr;
        if (cell) {
            ++reused;
            cell->removeAllChildren();
        } else {
            cell = TableViewCell::create();
        }
        cell->setContentSize(cellSizeForIndex(t, idx));
        Node* item = items[idx].get();
        // The item may still hang in an earlier cell that showed this row. The items list holds
        // its own reference, so detaching the node here cannot destroy it.
        if (item->getParent()) item->removeFromParent();
        cell->addChild(item);
        return cell;
    }
    void cellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }

    std::vector<float> lengths;
    std::vector<RefPtr<Node>> items;
    std::vector<int> asked, touched;
    bool reuse = false;
    int reused = 0, scrolls = 0;
};

class TableViewTest : public UiTest {
protected:
    void makeTable(std::vector<float> lengths, Size viewSize = Size(120, 200)) {
        source = std::make_unique<Source>(std::move(lengths));
        table = TableView::create(source.get(), viewSize);
        ASSERT_TRUE(table);
        // The table gets a plain pointer to the source, so the source has to stay alive for as
        // long as the table may ask it.
        table->setDelegate(source.get());
        table->setPosition(Vec2(0, 100));  // the view covers y 100..300 in the world
        scene->addChild(table.get());
    }
    std::set<int> inUse() const {
        std::set<int> s;
        // Looking up a row does not create its cell, so this leaves the list of asked indices
        // unchanged.
        for (int i = 0; i < table->numberOfCells(); ++i)
            if (table->cellAtIndex(i)) s.insert(i);
        return s;
    }

    std::unique_ptr<Source> source;
    RefPtr<TableView> table;
};

TEST_F(TableViewTest, CellsFillTopDownWithTheirOwnSizes) {
    makeTable({100, 50, 80, 100, 100});  // 430 tall
    EXPECT_EQ(table->getContentSize(), Size(120, 430));
    // Cell 0 at the top of the content, each next one below it.
    const float tops[] = {430, 330, 280, 200, 100};
    for (int i = 0; i < 5; ++i) {
        // The offset is a cell's lower edge: cell 0 has its top at 430 and is 100 tall, so its
        // offset is 330; cell 1 follows at 330 - 50 = 280.
        EXPECT_EQ(table->offsetFromIndex(i), Vec2(0, tops[i] - source->lengths[i])) << i;
    }
    // The view starts at the first cell: cells 0..2 (430 down to 200) overlap the 200 tall view.
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2}));
    for (int i : {0, 1, 2}) {
        TableViewCell* c = table->cellAtIndex(i);
        EXPECT_EQ(c->getIdx(), i);
        EXPECT_EQ(c->getPosition(), table->offsetFromIndex(i));
        EXPECT_EQ(c->getParent(), table->getContainer());
        EXPECT_EQ(c->getContentSize().height, source->lengths[i]);
    }
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    EXPECT_EQ(table->cellAtIndex(-1), nullptr);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    // Cell 0's world rectangle lies at the top of the view.
    Rect world = table->cellAtIndex(0)->getWorldBoundingBox();
    EXPECT_EQ(world, Rect(0, 200, 120, 100));
}

TEST_F(TableViewTest, CellsAreCreatedOnDemandAsTheyScrollIn) {
    makeTable(std::vector<float>(20, 50));  // 1000 tall, 4 cells in view at a time
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1, 2, 3}));
    source->asked.clear();
    source->reuse = true;

    table->setContentOffset(table->getContentOffset() + Vec2(0, 125));  // 2.5 cells further down
    // The view now spans 125 to 325 below the content's top, which cuts through cells 2 and 6.
    // Cells 2 and 3 stay in use and are not asked for again. Cells 0 and 1 must be queued before
    // the new ones are requested, or two of those three could not reuse them.
    EXPECT_EQ(inUse(), (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(source->asked, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(source->reused, 2) << "cells 0 and 1 went to the queue and came back";

    table->setContentOffset(table->maxContainerOffset());  // the end of the list
    EXPECT_EQ(inUse(), (std::set<int>{16, 17, 18, 19}));
    // Back to the top: the items are moved into the new cells, never copied.
    table->setContentOffset(table->minContainerOffset());
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(source->items[i]->getParent(), table->cellAtIndex(i));
    }
    EXPECT_LE(table->getContainer()->getChildrenCount(), 5u);
}

TEST_F(TableViewTest, ATapReportsTheCellAndADragDoesNot) {
    makeTable({100, 50, 80, 100, 100});
    // The content top (430) sits at the view top (world 300): cell 0 spans world y 200..300, cell 1
    // 150..200.
    tap(Vec2(60, 175));
    EXPECT_EQ(source->touched, (std::vector<int>{1}));
    tap(Vec2(60, 290));
    EXPECT_EQ(source->touched, (std::vector<int>{1, 0}));

    source->touched.clear();
    down(Vec2(60, 175));
    step();
    move(Vec2(60, 210));
    step();
    up(Vec2(60, 210));
    EXPECT_TRUE(source->touched.empty()) << "a touch that scrolled touches no cell";
    // Read right after the lift, before another frame runs: the finger rose from 175 to 210, so
    // the offset grew by exactly 35.
    EXPECT_EQ(table->getContentOffset().y, table->minContainerOffset().y + 35);

    tap(Vec2(60, 50));  // below the view
    EXPECT_TRUE(source->touched.empty());
}

TEST_F(TableViewTest, ReloadDataAsksAgainAndStartsOver) {
    makeTable(std::vector<float>(10, 50));
    table->setContentOffset(table->maxContainerOffset());
    source->lengths = {150, 150};
    source->makeItems();
    source->asked.clear();
    // The table was scrolled to its end with other sizes. Reloading has to rebuild everything: 150
    // + 150 = 300 of content, the offset back at the first cell, and both rows asked for afresh.
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 2);
    EXPECT_EQ(table->getContentSize(), Size(120, 300));
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
    EXPECT_EQ(inUse(), (std::set<int>{0, 1}));
    EXPECT_EQ(source->asked, (std::vector<int>{0, 1}));

    source->lengths.clear();
    source->makeItems();
    table->reloadData();
    EXPECT_EQ(table->numberOfCells(), 0);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    tap(Vec2(60, 250));
    EXPECT_TRUE(source->touched.empty());
}

TEST_F(TableViewTest, HorizontalTablesRunLeftToRightAndFillOrderCanBeBottomUp) {
    makeTable({60, 60, 60, 60});
    // Setting the direction is enough to lay the table out again. Horizontally the list starts at
    // offset 0 and ends at the minimum, 120 - 240 = -120, the reverse of a top-down vertical
    // table.
    table->setDirection(ScrollView::Direction::Horizontal);
    EXPECT_EQ(table->getContentSize(), Size(240, 200));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table->offsetFromIndex(i), Vec2(60.0f * float(i), 0));
    EXPECT_EQ(table->getContentOffset().x, 0);
    EXPECT_EQ(inUse(), (std::set<int>{0, 1}));
    table->setContentOffset(table->minContainerOffset());
    EXPECT_EQ(inUse(), (std::set<int>{2, 3}));

    table->setDirection(ScrollView::Direction::Vertical);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::BottomUp);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table->offsetFromIndex(i), Vec2(0, 60.0f * float(i)));
    // 240 of content in a 200 tall view leaves 40 to scroll, less than one 60 tall cell, so all
    // four stay in use at either end.
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(TableViewTest, ADataSourceMayReloadFromInsideItsCallback) {
    makeTable(std::vector<float>(10, 50));
    struct Reloading : Source {
        using Source::Source;
        int reloads = 0;
        RefPtr<TableViewCell> cellAtIndex(TableView* t, int idx) override {
            // Asks for a reload while the table is in the middle of fetching a cell. The limit of
            // three makes this end, since a reload asks for cells again.
            if (reloads < 3) {
                ++reloads;
                t->reloadData();
            }
            return Source::cellAtIndex(t, idx);
        }
    };
    Reloading again(std::vector<float>(10, 50));
    table->setDataSource(&again);
    table->setContentOffset(table->getContentOffset() + Vec2(0, 60));
    // The other source is a local that is destroyed when the test returns, so the table must let
    // go of its pointer first.
    table->setDataSource(source.get());
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset()) << "the asked-for reload ran";
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(TableViewTest, ScrollingAnimatedCreatesCellsFrameByFrameAndTellsTheDelegate) {
    makeTable(std::vector<float>(30, 100));  // 3000 tall
    table->setContentOffset(table->maxContainerOffset());  // the end
    EXPECT_EQ(inUse(), (std::set<int>{28, 29}));
    source->scrolls = 0;
    table->setContentOffsetInDuration(table->minContainerOffset(), 0.5f);
    step(15);
    // Halfway through the 2800 of travel neither end of the list is in view, so cells 0 and 29
    // must both be missing: the table has to refill during the glide, not just at its end.
    EXPECT_FALSE(inUse().count(0));
    EXPECT_FALSE(inUse().count(29));
    step(15);
    EXPECT_EQ(inUse(), (std::set<int>{0, 1}));
    EXPECT_EQ(source->scrolls, 30);
}

}  // namespace
}  // namespace petal::test

namespace petal::test {
namespace {

// A list view built in two phases, the way game views are: allocated, initialised (which fills the
// table), and only then handed to an owner.
class TwoPhaseTable : public TableView {
public:
    static TwoPhaseTable* make(TableViewDataSource* source) {
        auto* t = new TwoPhaseTable();
        // Init asks the source for cells while the reference count is still 0. A temporary RefPtr
        // to the table, taken and dropped on the way, would bring the count from 1 back to 0 and
        // destroy the table inside its own init.
        if (!t->initWithDataSource(source, Size(120, 200))) {
            // Taking the first reference and dropping it at the end of the scope deletes the
            // table, so no separate delete is needed.
            RefPtr<TwoPhaseTable> drop(t);
            return nullptr;
        }
        return t;
    }
};

TEST_F(TableViewTest, ATableInitialisedBeforeItHasAnOwnerSurvivesItsInit) {
    source = std::make_unique<Source>(std::vector<float>{50, 50, 50, 50, 50, 50});
    TwoPhaseTable* raw = TwoPhaseTable::make(source.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->refCount(), 0);
    table = RefPtr<TableView>(raw);
    scene->addChild(table.get());
    EXPECT_EQ(inUse(), (std::set<int>{0, 1, 2, 3}));
    raw->setContentOffset(raw->maxContainerOffset());
    EXPECT_EQ(inUse(), (std::set<int>{2, 3, 4, 5}));
}

}  // namespace
}  // namespace petal::test
