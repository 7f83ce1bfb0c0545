// The privacy-policy page: a modal full-screen page over everything.
#pragma once

#include "framework/MivoBaseView.h"

class YinSiZhengCeKuangView : public SUIView {
public:
    MIVO_CREATE_FUNC(YinSiZhengCeKuangView)
};
