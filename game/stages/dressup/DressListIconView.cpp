/*
 * Handles a tap on a strip icon: the item number goes into the game state first, because the stage
 * then dresses the girl from that stored value.
 */
#include "stages/dressup/DressListIconView.h"

#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressView.h"

void DressListIconView::onClick() {
    const DressCategory* category = dressCategory(iconStyle);
    if (!category) return;
    MivoData* data = MivoData::getInstance();
    (data->*category->store)(iconNum);
    // The stages test this flag on entry before they put headwear on.
    if (category->list == DRESS_TOUSHI) data->setTouShiChosen(true);
    auto* stage = listView ? dynamic_cast<DressView*>(listView->getParent()) : nullptr;
    if (stage) stage->addDressItem(iconStyle, true);
}
