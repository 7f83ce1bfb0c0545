// The pop-up layer: parent and host of the dialogs opened over a stage. It takes no touch itself.
#pragma once

#include "framework/MivoBaseView.h"

class MivoUiLayer : public MivoBaseView {
public:
    static MivoUiLayer* getInstance();
    static void resetInstance();  // tests only
};
