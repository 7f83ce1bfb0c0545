/*
 * Sets up the dress-up stage and puts stored items on the girl. A tray button reaches onAddList,
 * which fills the strip; a tapped icon stores its number and calls addDressItem, which finds the
 * category's operation in a table. The operations end in wear, which looks up the catalogue row
 * and lets wearDressItem read the stored number, so a choice has to be stored before its operation
 * runs. The same operations dress the girl on entry, without bursts.
 */
#include "stages/dressup/DressView.h"

#include "framework/MivoReaderManager.h"
#include "framework/ScreenFit.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressListView.h"
#include "stages/dressup/DressToolView.h"

using namespace petal;

namespace {
struct Operation {
    DRESS_LIST list;
    void (DressView::*add)(bool);
};
// A new category needs a row here as well as in the catalogue, or addDressItem passes over it.
const Operation kOperations[] = {
    {DRESS_XIEZI, &DressView::addXieZi},         {DRESS_TOUSHI, &DressView::addTouShi},
    {DRESS_ERHUAN, &DressView::addErHuan},       {DRESS_LIANYIQUN, &DressView::addLianYiQun},
    {DRESS_XIANGLIAN, &DressView::addXiangLian}, {DRESS_TOUFA, &DressView::addTouFa},
    {DRESS_SHOUCHI, &DressView::addShouChi},
};
}  // namespace

void DressView::onRun() {
    if (auto ui = MivoReaderManager::getNodeFromLayvo("Scene5.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, kStageDesignSize)) {
        setUINode(ui.get());
        addChild(ui.get());
    }
    if (auto bg = MivoReaderManager::getNodeFromLayvo("Scene5_BG.csb", ALIGN_CENTER, SCALE_BIG, kStageDesignSize)) {
        setUIBgNode(bg.get());
        MivoBgLayer::getInstance()->setBgNode(bg.get());
    }
    if (auto tray = DressToolView::create()) {
        dressToolView = tray.get();
        addChild(tray.get());
    }
    if (auto list = DressListView::create()) {
        dressListView = list.get();
        addChild(list.get());
        // The strip stays hidden until a category is picked; DressListView::onAddList makes it
        // visible.
        list->setVisible(false);
    }
    addXieZi(false);
    addErHuan(false);
    addXiangLian(false);
    addLianYiQun(false);
    addTouFa(false);
    addShouChi(false);
    // A headwear chosen on an earlier visit is worn again (none before the first choice).
    if (MivoData::getInstance()->getTouShiChosen()) addTouShi(false);
    addSaveFace();
    MivoData::getInstance()->enterDressStage();
}

// The burst is tied to the holder, so a category with nothing stored or no holder on the girl
// gives no burst even when withEffect is set.
void DressView::wear(int32_t list, bool withEffect) {
    const DressCategory* category = dressCategory(list);
    if (!category) return;
    Node* holder = wearDressItem(part("girl"), *category);
    if (holder && withEffect) MivoEffectLayer::getInstance()->addParticle(kDressBurst, holder, false);
}

void DressView::addXieZi(bool withEffect) { wear(DRESS_XIEZI, withEffect); }
void DressView::addTouShi(bool withEffect) { wear(DRESS_TOUSHI, withEffect); }
void DressView::addErHuan(bool withEffect) { wear(DRESS_ERHUAN, withEffect); }
void DressView::addLianYiQun(bool withEffect) { wear(DRESS_LIANYIQUN, withEffect); }
void DressView::addXiangLian(bool withEffect) { wear(DRESS_XIANGLIAN, withEffect); }
void DressView::addShouChi(bool withEffect) { wear(DRESS_SHOUCHI, withEffect); }

void DressView::addTouFa(bool withEffect) {
    // The back hair lies outside the holder whose children wear replaces, so without this call the
    // part of the previous hair would stay on show.
    showHairParts(part("girl"));
    wear(DRESS_TOUFA, withEffect);
}

void DressView::addDressItem(int32_t list, bool withEffect) {
    for (const Operation& op : kOperations)
        if (op.list == list) (this->*op.add)(withEffect);
}

void DressView::onAddList(int32_t list) {
    if (dressListView) dressListView->onAddList(list);
}
