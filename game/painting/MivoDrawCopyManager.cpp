/*
 * Runs the copy operation over all working stamps or one pixel, noting changes in `changed`.
 */
#include "painting/MivoDrawCopyManager.h"

void MivoDrawCopyManager::drawCopyData() {
    changed = painter.applyCopy(surface(), working.data(), working.size(), radius);
}

void MivoDrawCopyManager::onDrawCopyImage(int32_t x, int32_t y) {
    if (painting::copyPixel(surface(), x, y)) changed = true;
}
