// The stage map.
#pragma once

#include "framework/MivoBaseView.h"

class MapView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MapView)
};
