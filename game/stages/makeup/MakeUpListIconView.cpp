/*
 * Stores the tapped swatch's number through its category's setter, then has the makeup stage jump
 * the matching tool or, for a category without one, add the eyes.
 */
#include "stages/makeup/MakeUpListIconView.h"

#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpView.h"

void MakeUpListIconView::onClick() {
    const MakeUpCategory* category = makeUpCategory(iconStyle);
    if (!category) return;
    MivoData* data = MivoData::getInstance();
    (data->*category->store)(iconNum);
    auto* stage = listView ? dynamic_cast<MakeUpView*>(listView->getParent()) : nullptr;
    if (!stage) return;
    if (category->tool)
        stage->onJumpTool(category->tool);
    else
        stage->addYanJing(true);
}
