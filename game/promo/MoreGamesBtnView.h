// The smaller more-games button of the button bar; it travels with the settings column. Same face,
// icons and sparkle as the home button, no add-more panel.
#pragma once

#include "promo/MoreGamesView.h"

class MoreGamesBtnView : public MoreGamesView {
public:
    MIVO_CREATE_FUNC(MoreGamesBtnView)

    static constexpr float kButtonScale = 0.35f;

    void onRun() override;

protected:
    bool carriesAddMore() const override { return false; }
};
