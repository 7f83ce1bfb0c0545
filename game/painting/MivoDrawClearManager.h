// The clear operation: each pass over a pixel closes 40 % of its distance to the draw picture.
#pragma once

#include "painting/MivoDrawImageManager.h"

class MivoDrawClearManager : public MivoDrawImageManager {
public:
    // Applies every stamp of `working` with the clear operation; sets `changed` as pixels are written.
    void drawClearData();
    // One pixel: init = init * 0.6 + draw * 0.4 per channel, in single precision, truncated.
    void onDrawClearImage(int32_t x, int32_t y);
};
