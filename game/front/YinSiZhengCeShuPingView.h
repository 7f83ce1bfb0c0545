// The privacy-policy button on the home screen (it opens the policy page).
#pragma once

#include "framework/MivoBaseView.h"

class YinSiZhengCeShuPingView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(YinSiZhengCeShuPingView)
};
