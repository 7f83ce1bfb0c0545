// Base of the makeup, dress-up and show views: captures the made-up face when the makeup stage is
// left and puts it on the girl in the later stages.
#pragma once

#include "framework/MivoBaseView.h"

class SaveFaceView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(SaveFaceView)

    // Draws the UI node's "face" into a window-sized render texture held by MivoData.
    void onSaveFace();
    void addSaveFace();
};
