/*
 * Maps each dress category to its picture names, its holder node on the girl and its accessors in
 * the saved data. Callers find a category by its list value, then wearDressItem reads the saved
 * number and swaps the picture in the holder.
 */
#include "stages/dressup/DressCatalogue.h"

#include "render/Sprite.h"

using namespace petal;

namespace {
const DressCategory kCategories[] = {
    {DRESS_XIEZI, 12, "shoe", "5/X_00", "6/XZ_000", nullptr, &MivoData::getXieZi, &MivoData::setXieZi},
    {DRESS_TOUSHI, 6, "toushi", "5/_000", "6/TS_000", nullptr, &MivoData::getTouShi, &MivoData::setTouShi},
    {DRESS_ERHUAN, 6, "earring", "5/E_000", "6/EH_000", nullptr, &MivoData::getErHuan, &MivoData::setErHuan},
    {DRESS_LIANYIQUN, 24, "dress", "5/Y_00", "6/YF_000", "6/YF_00", &MivoData::getLianYiQun, &MivoData::setLianYiQun},
    {DRESS_XIANGLIAN, 6, "neck", "5/ER_000", "6/XL_000", nullptr, &MivoData::getXiangLian, &MivoData::setXiangLian},
    {DRESS_TOUFA, 16, "hair", "5/TF_000", "6/TF_000", nullptr, &MivoData::getTouFa, &MivoData::setTouFa},
    {DRESS_SHOUCHI, 6, "shouchi", "5/SC_000", "6/SZW_000", nullptr, &MivoData::getShouChi, &MivoData::setShouChi},
};
}  // namespace

std::string DressCategory::iconPicture(int32_t i) const { return iconPrefix + std::to_string(i) + "_1.png"; }

std::string DressCategory::wornPicture(int32_t n) const {
    // A dress numbered 9 gives "6/YF_0009_1.png" and 10 gives "6/YF_0010_1.png", keeping four
    // digits. A category with a null second prefix uses the first one for every number.
    const char* prefix = wornPrefixFrom10 && n > 9 ? wornPrefixFrom10 : wornPrefix;
    return prefix + std::to_string(n) + "_1.png";
}

const DressCategory* dressCategory(int32_t list) {
    for (const DressCategory& c : kCategories)
        if (c.list == list) return &c;
    return nullptr;
}

Node* wearDressItem(Node* girl, const DressCategory& category) {
    int32_t n = (MivoData::getInstance()->*category.load)();
    // A negative number returns before the holder is emptied, so whatever it shows stays.
    if (n < 0 || !girl) return nullptr;
    Node* holder = girl->getChildByName(category.holder);
    if (!holder) return nullptr;
    // The old item goes first, so items never pile up; if the new picture is missing, the holder
    // is returned empty.
    holder->removeAllChildren();
    if (auto item = Sprite::create(category.wornPicture(n))) holder->addChild(item.get());
    return holder;
}

void showHairParts(Node* girl) {
    if (!girl) return;
    int32_t hair = MivoData::getInstance()->getTouFa();
    // Any hair number other than 0 and 8 hides both parts.
    if (Node* part = girl->getChildByName(kHairPart0)) part->setVisible(hair == 0);
    if (Node* part = girl->getChildByName(kHairPart8)) part->setVisible(hair == 8);
}
