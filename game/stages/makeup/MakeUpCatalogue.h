// The makeup stage's item catalogue: the eleven categories, the swatches each strip shows, the
// value a swatch stores in the game state and the tray tool it points the player at.
#pragma once

#include <cstdint>
#include <string>

#include "state/MivoData.h"

enum MAKE_UP_LIST : int32_t {
    MAKEUP_NONE = -1,
    MAKEUP_YANJING = 1,
    MAKEUP_MEIMAO1 = 2,
    MAKEUP_MEIMAO2 = 3,
    MAKEUP_MEIMAO3 = 4,
    MAKEUP_YANYING = 5,
    MAKEUP_YANXIAN = 6,
    MAKEUP_JIEMAO1 = 7,
    MAKEUP_JIEMAO2 = 8,
    MAKEUP_JIEMAO3 = 9,
    MAKEUP_SAIHONG = 10,
    MAKEUP_KOUHONG = 11,
};

struct MakeUpCategory {
    MAKE_UP_LIST list;
    int32_t count;
    // Swatch i shows iconPrefix + (iconFirst + i) + "_1.png", on `plate` when there is one.
    const char* iconPrefix;
    int32_t iconFirst;
    const char* plate;
    // Swatch i stores i + valueOffset through `store`.
    int32_t valueOffset;
    void (MivoData::*store)(int32_t);
    // The tray tool that paints with the choice; null: the choice shows at once (eye colour).
    const char* tool;

    std::string iconPicture(int32_t i) const;
    int32_t value(int32_t i) const { return i + valueOffset; }
};

// The category of a MAKE_UP_LIST value, or null for values outside 1...11.
const MakeUpCategory* makeUpCategory(int32_t list);
