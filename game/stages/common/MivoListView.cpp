/*
 * Serves a table view with the icons of an item strip, acting as its data source and delegate.
 * addIconView takes over a set of icons and builds the table inside the "quyu" region; the table
 * then asks for sizes and cells, and reports a tap to cellTouched. The strip slides between
 * homePosition, recorded in onEnter, and slideOutPosition. A scheduled check keeps the panel and
 * the table clear of the top bar.
 */
#include "stages/common/MivoListView.h"

#include <algorithm>
#include <string>

#include "core/Action.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "layers/MivoMainLayer.h"

using namespace petal;

Node* MivoListView::region() const { return part("quyu"); }

void MivoListView::addListUINode() {
    auto ui = MivoReaderManager::getNodeFromLayvo("Scene4_list.csb", ALIGN_RIGHT_BOTTOM, SCALE_FULL_Y, kStageDesignSize);
    if (ui) {
        setUINode(ui.get());
        addChild(ui.get());
    }
}

void MivoListView::scrollViewDidScroll(ScrollView*) {}
void MivoListView::scrollViewDidZoom(ScrollView*) {}

int MivoListView::numberOfCells(TableView*) { return static_cast<int>(icons.size()); }

Size MivoListView::cellSizeForIndex(TableView*, int idx) { return getIconSize(idx); }

// A cell spans the region across the scroll direction and is at least kMinCellLength along it.
// Until addIconView has stored the table, the icon's bare size is returned, and so it is without a
// region.
Size MivoListView::getIconSize(int index) const {
    if (index < 0 || index >= static_cast<int>(icons.size())) return Size();
    Size icon = icons[index]->getContentSize();
    Node* quyu = region();
    if (!tableView || !quyu) return icon;
    Size area = quyu->getContentSize();
    if (isVertical()) return Size(area.width, std::max(icon.height, kMinCellLength));
    return Size(std::max(icon.width, kMinCellLength), area.height);
}

RefPtr<TableViewCell> MivoListView::cellAtIndex(TableView* table, int idx) {
    if (TableViewCell* used = table->cellAtIndex(idx)) return used;
    auto cell = TableViewCell::create();
    // Named by place in the strip ("cell1" at the start), so scenario scripts can tap a cell.
    cell->setName("cell" + std::to_string(idx + 1));
    Size size = getIconSize(idx);
    cell->setContentSize(size);
    if (idx >= 0 && idx < static_cast<int>(icons.size())) {
        // The icon moves out of the cell it had before it scrolled out; never a copy.
        MivoListIconView* icon = icons[idx].get();
        // A node has one parent at a time, so the icon must leave its old cell first. The entry in
        // `icons` keeps it alive in between.
        icon->removeFromParent();
        icon->setPosition(size.width * 0.5f, size.height * 0.5f);
        cell->addChild(icon);
    }
    return cell;
}

void MivoListView::cellTouched(TableView*, TableViewCell* cell) {
    int idx = cell ? cell->getIdx() : -1;
    if (idx < 0 || idx >= static_cast<int>(icons.size())) return;
    // The choice may rebuild the strip; keep this set alive until the tint is done.
    Icons shown = icons;
    shown[idx]->onClick();
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->onClickEffect(static_cast<int>(i) == idx);
}

// The old table goes first, while the icons it asks this object about are still in place. Without
// a region the new icons are kept but no table is made.
void MivoListView::addIconView(Icons newIcons, LIST_DIRECTION listDirection) {
    if (tableView) {
        tableView->removeFromParent();
        tableView = nullptr;
    }
    icons = std::move(newIcons);
    // Only the value LIST_VERTICAL means vertical; anything else is a horizontal list.
    direction = listDirection == LIST_VERTICAL ? LIST_VERTICAL : LIST_HORIZONTAL;
    Node* quyu = region();
    if (!quyu) return;
    auto table = TableView::create(this, tableViewSize());
    if (!table) return;
    table->setDirection(isVertical() ? ScrollView::Direction::Vertical : ScrollView::Direction::Horizontal);
    table->setPosition(0.0f, 0.0f);
    table->setDelegate(this);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
    quyu->addChild(table.get());
    tableView = table.get();
    // The region undoes the UI node's scale and the table takes it again: the table's own units
    // are screen-scaled like the rest of the strip.
    float s = uiNode->getScale();
    // With s = 0.5 the region gets 2 and the table 0.5, so the table ends up at 0.5 x 2 x 0.5 =
    // 0.5. A scale of 0 has no inverse and leaves the region alone.
    if (s != 0.0f) quyu->setScale(1.0f / s);
    tableView->setScale(s);
}

void MivoListView::onListVisible(bool visible) {
    if (!uiNode) return;
    // Ends a hide still under way, whose last step would otherwise make a strip that was just
    // reopened invisible.
    uiNode->stopAllActions();
    if (visible) {
        setVisible(true);
        uiNode->runAction(MoveTo::create(kSlideDuration, homePosition));
        changeGRAYNodeToWhite(uiNode);
        return;
    }
    uiNode->runAction(Sequence::create({Wait::create(kSlideOutDelay), MoveTo::create(kSlideDuration, slideOutPosition()),
                                        CallFunc::create([this] { setVisible(false); })}));
}

// A vertical strip leaves to the right, a horizontal one downwards, by the size of its panel as
// scaled by the UI node: 200 wide at 0.8 moves 160. Without a "bg" node the result is homePosition
// itself. Needs uiNode to be set.
Vec2 MivoListView::slideOutPosition() const {
    Node* bg = part("bg");
    Size panel = bg ? bg->getContentSize() : Size();
    return isVertical() ? Vec2(homePosition.x + panel.width * uiNode->getScaleX(), homePosition.y)
                        : Vec2(homePosition.x, homePosition.y - panel.height * uiNode->getScaleY());
}

// How much height a vertical strip gives up at the top, in the strip's own units. The stage's
// raise counts only when the strip hangs below the main layer, since it is then lifted along with
// it. A notch of 60 and a raise of 20 at scale 0.5 give 80 / 0.5 = 160. Horizontal strips give up
// nothing.
float MivoListView::topCut() const {
    if (!isVertical() || !uiNode) return 0.0f;
    float notch = ScreenFit::getScreenTopInset();  // the bar's own
    float raise = 0.0f;
    Node* stage = MivoMainLayer::getInstance();
    for (const Node* n = getParent(); n; n = n->getParent())
        if (n == stage) raise = stage->getPositionY();
    float cut = std::max(0.0f, notch) + std::max(0.0f, raise);
    float scale = ScreenFit::getScreenNodeScaleY(uiNode);
    return cut > 0.0f && scale > 0.0f ? cut / scale : 0.0f;
}

Size MivoListView::tableViewSize() const {
    Node* quyu = region();
    if (!quyu) return Size();
    Size size = quyu->getContentSize();
    size.height = std::max(0.0f, size.height - topCut());
    return size;
}

void MivoListView::fitBelowBar() {
    float cut = topCut();
    Node* bg = part("bg");
    if (bg && cut != panelCut) {
        // The first position and scale are kept, and each later fit starts from them; working from
        // the current values would shrink the panel further with every change.
        if (!panelKept) {
            panelY = bg->getPositionY();
            panelScaleY = bg->getScaleY();
            panelKept = true;
        }
        float h = bg->getContentSize().height;
        if (h > 0.0f) {
            // The bottom edge stays; the top comes down by the cut.
            float bottom = panelY - bg->getAnchorPoint().y * h * panelScaleY;
            // For a height of 600, scale 1, anchor 0.5 and y 300, the bottom is 0. A cut of 60
            // gives the scale 540 / 600 = 0.9 and y 270, so the top lies at 540.
            float scaleY = std::max(0.0f, (h * panelScaleY - cut) / h);
            bg->setScaleY(scaleY);
            bg->setPositionY(bottom + bg->getAnchorPoint().y * h * scaleY);
        }
        panelCut = cut;
    }
    if (!tableView) return;
    Size want = tableViewSize();
    Size now = tableView->getViewSize();
    // This runs again and again, so the table is reloaded only when its size really changes.
    if (want.width == now.width && want.height == now.height) return;
    tableView->setViewSize(want);
    tableView->reloadData();
}

// Shows the strip's far end for a moment and glides back to its start. The reload comes first so
// that both offsets are measured on the current cells.
void MivoListView::onRunEndSlideStart() {
    if (!tableView) return;
    tableView->reloadData();
    bool vertical = isVertical();
    Vec2 end = vertical ? tableView->maxContainerOffset() : tableView->minContainerOffset();
    Vec2 start = vertical ? tableView->minContainerOffset() : tableView->maxContainerOffset();
    tableView->setContentOffset(end, false);
    tableView->setContentOffsetInDuration(start, kScrollToStartDuration);
}

void MivoListView::onEnter() {
    if (uiNode) {
        // Has to be recorded before the next step, because slideOutPosition is reckoned from it.
        homePosition = uiNode->getPosition();
        // A strip that starts hidden waits out of the screen, so its first opening slides in too.
        if (!isVisible()) uiNode->setPosition(slideOutPosition());
    }
    fitBelowBar();
    // The first fit is made above, before the strip is entered; the repeats follow later changes
    // of the inset or the stage's position.
    schedule([this](float) { fitBelowBar(); }, kFitKey);
    MivoBaseView::onEnter();
}

void MivoListView::onExit() {
    // From here numberOfCells answers 0, and the range checks turn away any index still asked for.
    icons.clear();
    MivoBaseView::onExit();
}
