// An item strip: a table view hosted in the layout node "quyu" that shows one category's icons and
// slides in from the screen edge (and out again). The icons are the lasting objects: cells are made
// as they scroll in and the icon moves into the new cell, so one icon node serves every cell of its
// index. The stage lists derived from it build the icons of a category and call addIconView.
//
// Layout contract: the UI node has "quyu" (the table's region; its size is the view size) and "bg"
// (the panel; its size gives the slide-out distance).
//
// The strip keeps its distance from the button bar's "next" button. The bar hangs below a notch,
// and it stays where it is while the stage layer is raised over a banner; so a vertical strip's
// top (the panel's and the view's) ends lower by the notch plus the raise, its bottom staying put:
// the panel is that much shorter, the view that much less tall (cells keep their sizes and order),
// and the first cell stays clear of "next" instead of lying under it.
#pragma once

#include <vector>

#include "framework/MivoBaseView.h"
#include "stages/common/MivoListIconView.h"
#include "ui/TableView.h"

enum LIST_DIRECTION : int32_t {
    LIST_HORIZONTAL = 0,
    LIST_VERTICAL = 1,
};

class MivoListView : public MivoBaseView, public petal::TableViewDataSource, public petal::TableViewDelegate {
public:
    MIVO_CREATE_FUNC(MivoListView)

    using Icons = std::vector<petal::RefPtr<MivoListIconView>>;

    // Smallest cell length along the scrolling axis.
    static constexpr float kMinCellLength = 100.0f;
    // Slide in and out.
    static constexpr float kSlideDuration = 0.5f;
    static constexpr float kSlideOutDelay = 0.1f;
    // The jump to the end and the scroll back to the first icon.
    static constexpr float kScrollToStartDuration = 0.5f;
    // The scheduler key of the check that fits the strip below the bar, every frame.
    static constexpr const char* kFitKey = "list_fit";

    void scrollViewDidScroll(petal::ScrollView* view) override;
    void scrollViewDidZoom(petal::ScrollView* view) override;
    petal::Size cellSizeForIndex(petal::TableView* table, int idx) override;
    petal::RefPtr<petal::TableViewCell> cellAtIndex(petal::TableView* table, int idx) override;
    int numberOfCells(petal::TableView* table) override;
    void cellTouched(petal::TableView* table, petal::TableViewCell* cell) override;

    // Shows a new set of icons in a new table (the old table and set are dropped).
    void addIconView(Icons newIcons, LIST_DIRECTION direction);
    // The cell size of the icon at `index` (inside the icon list).
    petal::Size getIconSize(int index) const;
    // Slides the strip in (to homePosition, with the grey flash) or out (after a short pause).
    void onListVisible(bool visible);
    // Shows the end of the list at once, then scrolls back to its start.
    void onRunEndSlideStart();

    void onEnter() override;
    void onExit() override;

    petal::TableView* getTableView() const { return tableView; }
    const Icons& getIcons() const { return icons; }
    const petal::Vec2& getHomePosition() const { return homePosition; }

protected:
    // The stage strips' set-up. addListUINode (their onRun) loads "Scene4_list.csb", fitted to the
    // window's height at its bottom-right corner, as the UI node. addListIcons (their onAddList)
    // makes `count` icons of category `list` (`fill` gives the i-th its number and pictures; icons
    // that cannot be made are left out), shows them as a vertical strip and slides it in from its end.
    void addListUINode();
    template <class Icon, class Fill>
    void addListIcons(int32_t list, int32_t count, Fill fill) {
        Icons made;
        for (int32_t i = 0; i < count; ++i) {
            auto icon = Icon::create();
            if (!icon) continue;
            icon->setIconStyle(list);
            icon->setListView(this);
            fill(*icon, i);
            made.push_back(icon);
        }
        addIconView(std::move(made), LIST_VERTICAL);
        onListVisible(true);
        onRunEndSlideStart();
    }

    petal::Node* region() const;  // "quyu"
    bool isVertical() const { return direction == LIST_VERTICAL; }
    // Where the UI node goes when the strip slides out: the panel's width right (vertical) or its
    // height down (horizontal) from homePosition.
    petal::Vec2 slideOutPosition() const;
    // How much lower a vertical strip's top ends, in the UI node's units: the notch plus the raise
    // of the stage layer (when the strip lies in it); 0 for a horizontal strip.
    float topCut() const;
    // The table's view size: the region's, less topCut().
    petal::Size tableViewSize() const;
    // Fits the panel and the table to the current topCut() (a table of a new size is reloaded,
    // from its first cell).
    void fitBelowBar();

    petal::TableView* tableView = nullptr;  // a child of "quyu"
    LIST_DIRECTION direction = LIST_VERTICAL;  // of the last set shown
    Icons icons;
    petal::Vec2 homePosition;
    // The panel as the layout placed it, and the cut it has been fitted to.
    bool panelKept = false;
    float panelY = 0.0f, panelScaleY = 1.0f, panelCut = 0.0f;
};
