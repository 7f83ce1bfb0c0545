// The cover operation: a pixel moves toward the draw picture by its closeness to the stamp centre
// (all the way at the centre, not at all on the rim).
#pragma once

#include "painting/MivoDrawClearManager.h"

class MivoDrawCoverManager : public MivoDrawClearManager {
public:
    // Applies every stamp of `working` with the cover operation; a radius of 0 paints nothing.
    void drawCoverData();
    // One pixel of the stamp `rect`: t = (radius - d) / radius with d the whole distance to the
    // centre; init = (1 - t) * init + t * draw per channel, truncated.
    void onDrawCoverImage(DrawRect rect, int32_t x, int32_t y);
};
