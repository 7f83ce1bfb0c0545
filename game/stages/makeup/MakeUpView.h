// The makeup stage.
#pragma once

#include "photo/SaveFaceView.h"

class MakeUpView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(MakeUpView)
};
