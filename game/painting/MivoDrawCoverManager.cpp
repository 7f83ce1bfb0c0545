/*
 * Runs the cover operation over the working stamps, or on one pixel of a given rectangle.
 */
#include "painting/MivoDrawCoverManager.h"

void MivoDrawCoverManager::drawCoverData() {
    changed = painter.applyCover(surface(), working.data(), working.size(), radius);
}

void MivoDrawCoverManager::onDrawCoverImage(DrawRect rect, int32_t x, int32_t y) {
    if (painting::coverPixel(surface(), rect, x, y, radius)) changed = true;
}
