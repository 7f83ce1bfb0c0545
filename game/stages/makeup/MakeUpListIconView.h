// One swatch of the makeup strip: choosing it stores its item in the game state and shows the
// choice (the eye colour at once, every other category by pointing at the tool that paints it).
#pragma once

#include "stages/common/MivoListIconView.h"

class MakeUpListIconView : public MivoListIconView {
public:
    MIVO_CREATE_FUNC(MakeUpListIconView)

    void onClick() override;
};
