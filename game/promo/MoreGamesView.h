// The animated more-games button of the home screen (it opens the app wall).
#pragma once

#include "framework/MivoBaseView.h"

class MoreGamesView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(MoreGamesView)
};
