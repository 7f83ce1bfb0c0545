// The final show.
#pragma once

#include "photo/SaveFaceView.h"

class ShowView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(ShowView)
};
