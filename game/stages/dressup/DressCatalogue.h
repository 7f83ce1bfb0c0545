// The dress-up catalogue: the seven categories, the icons each strip shows, the game-state field
// that stores the choice and the picture the girl wears for it. The dress-up and show views dress
// their girl through the same table.
#pragma once

#include <cstdint>
#include <string>

#include "core/Node.h"
#include "state/MivoData.h"

enum DRESS_LIST : int32_t {
    DRESS_XIEZI = 1,
    DRESS_TOUSHI = 2,
    DRESS_ERHUAN = 3,
    DRESS_LIANYIQUN = 4,
    DRESS_XIANGLIAN = 5,
    DRESS_TOUFA = 6,
    DRESS_SHOUCHI = 7,
};

struct DressCategory {
    DRESS_LIST list;
    int32_t count;        // items 0 ... count - 1
    const char* holder;   // the node under "girl" that wears the item
    const char* iconPrefix;
    // The worn picture of item n is wornPrefix + n + "_1.png"; from item 10 on wornPrefixFrom10
    // when set (the dresses' numbers have two digits from there).
    const char* wornPrefix;
    const char* wornPrefixFrom10;
    int32_t (MivoData::*load)() const;
    void (MivoData::*store)(int32_t);

    std::string iconPicture(int32_t i) const;
    std::string wornPicture(int32_t n) const;
};

// The category of a DRESS_LIST value, or null for values outside 1...7.
const DressCategory* dressCategory(int32_t list);

// The two back-hair parts under "girl": one shown for hair 0, the other for hair 8.
inline constexpr const char* kHairPart0 = "TF_0008_1_23";
inline constexpr const char* kHairPart8 = "TF2_0008_1_1";
inline constexpr const char* kDressBurst = "daxing.plist";

// Puts the stored item of a category on the girl: the holder's children are replaced by the worn
// picture at its origin. Returns the holder, or null when nothing was worn (no choice stored, no
// holder). A stored number below 0 means none.
petal::Node* wearDressItem(petal::Node* girl, const DressCategory& category);
// Shows the back-hair parts that belong to the stored hair (those of the two the girl has).
void showHairParts(petal::Node* girl);
