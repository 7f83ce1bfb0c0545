// The rate-us button on the home screen (it opens the store page).
#pragma once

#include "framework/MivoBaseView.h"

class RateUsView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(RateUsView)
};
