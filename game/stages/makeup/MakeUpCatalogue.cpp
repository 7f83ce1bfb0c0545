/*
 * Holds one table row per makeup category and answers two questions about it: which row belongs to
 * a list value, and which picture a swatch shows.
 */
#include "stages/makeup/MakeUpCatalogue.h"

namespace {
// The three eyebrow rows show the same pictures, as do the three eyelash rows; they differ in the
// setter and the tool.
const MakeUpCategory kCategories[] = {
    {MAKEUP_YANJING, 12, "4/_00", 56, nullptr, 1, &MivoData::setYanJing, nullptr},
    {MAKEUP_MEIMAO1, 5, "4/_00", 12, nullptr, 0, &MivoData::setMeiMao1, "bi1"},
    {MAKEUP_MEIMAO2, 5, "4/_00", 12, nullptr, 0, &MivoData::setMeiMao2, "bi2"},
    {MAKEUP_MEIMAO3, 5, "4/_00", 12, nullptr, 0, &MivoData::setMeiMao3, "bi3"},
    {MAKEUP_YANYING, 8, "4/Y_00", 1, nullptr, 0, &MivoData::setYanYing, "yanyingshua"},
    {MAKEUP_YANXIAN, 12, "4/_00", 68, "4/_0081_1.png", 1, &MivoData::setYanXian, "yanxian"},
    {MAKEUP_JIEMAO1, 5, "4/_00", 51, nullptr, 0, &MivoData::setJieMao1, "jiemaogao1"},
    {MAKEUP_JIEMAO2, 5, "4/_00", 51, nullptr, 0, &MivoData::setJieMao2, "jiemaogao2"},
    {MAKEUP_JIEMAO3, 5, "4/_00", 51, nullptr, 0, &MivoData::setJieMao3, "jiemaogao3"},
    {MAKEUP_SAIHONG, 8, "4/S_00", 1, nullptr, 0, &MivoData::setSaiHong, "saihongshua"},
    {MAKEUP_KOUHONG, 8, "4/K_00", 1, nullptr, 0, &MivoData::setKouHong, "kouhong1"},
};
}  // namespace

// The number is not padded, so the prefix carries the zeros: for MAKEUP_YANXIAN, i = 0 gives
// "4/_0068_1.png" and i = 11 gives "4/_0079_1.png".
std::string MakeUpCategory::iconPicture(int32_t i) const {
    return iconPrefix + std::to_string(iconFirst + i) + "_1.png";
}

const MakeUpCategory* makeUpCategory(int32_t list) {
    for (const MakeUpCategory& c : kCategories)
        if (c.list == list) return &c;
    return nullptr;
}
