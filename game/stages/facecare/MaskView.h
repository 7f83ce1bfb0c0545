// The face-care stage.
#pragma once

#include "framework/MivoBaseView.h"

class MaskView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MaskView)
};
