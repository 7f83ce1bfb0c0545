// The dress-up stage.
#pragma once

#include "photo/SaveFaceView.h"

class DressView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(DressView)
};
