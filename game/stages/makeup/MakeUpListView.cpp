/*
 * Loads the strip's layout and fills it with one icon per swatch of the requested category. Each
 * icon carries its category, its value and a pointer back to this strip, which its click handler
 * needs to store the choice and reach the stage.
 */
#include "stages/makeup/MakeUpListView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpListIconView.h"

using namespace petal;

void MakeUpListView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene4_list.csb", ALIGN_RIGHT_BOTTOM, SCALE_FULL_Y, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
}

void MakeUpListView::onAddList(int32_t list) {
    Icons icons;
    if (const MakeUpCategory* category = makeUpCategory(list)) {
        for (int32_t i = 0; i < category->count; ++i) {
            auto icon = MakeUpListIconView::create();
            if (!icon) continue;
            // The stored value, not the index: the first MAKEUP_YANXIAN swatch holds 1 while its
            // picture number is 68.
            icon->setIconNum(category->value(i));
            icon->setIconStyle(list);
            icon->setListView(this);
            if (category->plate) icon->addBgFile(category->plate);
            icon->addFile(category->iconPicture(i));
            icons.push_back(icon);
        }
    }
    addIconView(std::move(icons), LIST_VERTICAL);
    onListVisible(true);
    onRunEndSlideStart();
}
