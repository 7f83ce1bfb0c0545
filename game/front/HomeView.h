// The title screen.
#pragma once

#include "framework/MivoBaseView.h"

class HomeView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(HomeView)
};
