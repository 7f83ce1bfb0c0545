// The smaller more-games button of the button bar; it travels with the settings column.
#pragma once

#include "promo/MoreGamesView.h"

class MoreGamesBtnView : public MoreGamesView {
public:
    MIVO_CREATE_FUNC(MoreGamesBtnView)
};
