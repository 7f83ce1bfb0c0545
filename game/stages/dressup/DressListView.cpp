/*
 * Feeds the icons of one catalogue category to the base strip, which creates, shows and slides
 * them in.
 */
#include "stages/dressup/DressListView.h"

#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressListIconView.h"

void DressListView::onRun() { addListUINode(); }

void DressListView::onAddList(int32_t list) {
    const DressCategory* category = dressCategory(list);
    // With count 0 the lambda below never runs, so a null category is never dereferenced.
    int32_t count = category ? category->count : 0;
    addListIcons<DressListIconView>(list, count, [category](DressListIconView& icon, int32_t i) {
        icon.setIconNum(i);
        icon.addFile(category->iconPicture(i));
    });
}
