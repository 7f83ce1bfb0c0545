// The copy operation: the draw picture's pixel replaces the init picture's.
#pragma once

#include "painting/MivoDrawCoverManager.h"

class MivoDrawCopyManager : public MivoDrawCoverManager {
public:
    // Applies every stamp of `working` with the copy operation.
    void drawCopyData();
    // One pixel: the four channels of the draw picture are copied.
    void onDrawCopyImage(int32_t x, int32_t y);
};
