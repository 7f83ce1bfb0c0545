// The publisher logo, shown for 0.5 s after start-up before the home screen.
#pragma once

#include "framework/MivoBaseView.h"

class LogoView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(LogoView)
    void onRun() override;
};
