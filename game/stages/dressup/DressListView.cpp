/*
 * Builds the item strip: the layout is loaded once at start, and a request for a category makes
 * new icons from its catalogue row, hands them over as a vertical list and starts the slide.
 */
#include "stages/dressup/DressListView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressListIconView.h"

using namespace petal;

void DressListView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene4_list.csb", ALIGN_RIGHT_BOTTOM, SCALE_FULL_Y, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
}

void DressListView::onAddList(int32_t list) {
    Icons icons;
    if (const DressCategory* category = dressCategory(list)) {
        for (int32_t i = 0; i < category->count; ++i) {
            auto icon = DressListIconView::create();
            if (!icon) continue;
            // A click stores this number and dresses by the style below; a count of 3 gives items
            // 0, 1 and 2.
            icon->setIconNum(i);
            icon->setIconStyle(list);
            icon->setListView(this);
            icon->addFile(category->iconPicture(i));
            icons.push_back(icon);
        }
    }
    addIconView(std::move(icons), LIST_VERTICAL);
    onListVisible(true);
    onRunEndSlideStart();
}
