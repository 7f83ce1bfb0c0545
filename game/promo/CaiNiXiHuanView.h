// The guess-you-like wall the show opens over the stage. For now an empty view: the wall with its
// promoted apps comes with the cross-promotion screens.
#pragma once

#include "framework/MivoBaseView.h"

class CaiNiXiHuanView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(CaiNiXiHuanView)
};
