/*
 * Exposes the stroke's two pictures as raw pixel buffers.
 */
#include "painting/MivoDrawImageManager.h"

// The init picture's size also addresses the draw buffer, whatever that picture's own width.
painting::Surface MivoDrawImageManager::surface() const {
    painting::Surface s;
    if (!initImage || !drawImage) return s;
    s.init = initImage->getData();
    s.initLen = initImage->getDataLen();
    s.draw = drawImage->getData();
    s.drawLen = drawImage->getDataLen();
    s.width = initImage->getWidth();
    s.height = initImage->getHeight();
    return s;
}
