/*
 * Runs the clear operation; a stamp pass sets `changed` afresh, a single pixel only raises it.
 */
#include "painting/MivoDrawClearManager.h"

void MivoDrawClearManager::drawClearData() {
    changed = painter.applyClear(surface(), working.data(), working.size(), radius);
}

void MivoDrawClearManager::onDrawClearImage(int32_t x, int32_t y) {
    if (painting::clearPixel(surface(), x, y)) changed = true;
}
