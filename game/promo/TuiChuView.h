// The exit wall opened by the back key.
#pragma once

#include "framework/MivoBaseView.h"

class TuiChuView : public SUIView {
public:
    MIVO_CREATE_FUNC(TuiChuView)
};
