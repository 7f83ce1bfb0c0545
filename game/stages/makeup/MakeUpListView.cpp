/*
 * Turns a makeup category into the strip's swatches, with value, plate and picture from the
 * catalogue.
 */
#include "stages/makeup/MakeUpListView.h"

#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpListIconView.h"

void MakeUpListView::onRun() { addListUINode(); }

void MakeUpListView::onAddList(int32_t list) {
    const MakeUpCategory* category = makeUpCategory(list);
    // Without a category the count is 0, so the callback has no null to read.
    int32_t count = category ? category->count : 0;
    addListIcons<MakeUpListIconView>(list, count, [category](MakeUpListIconView& icon, int32_t i) {
        icon.setIconNum(category->value(i));
        if (category->plate) icon.addBgFile(category->plate);
        icon.addFile(category->iconPicture(i));
    });
}
