// The screenshot pop-up opened by the button bar's save button.
#pragma once

#include "framework/MivoBaseView.h"

class PrintScreenView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(PrintScreenView)
};
