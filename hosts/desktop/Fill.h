// Plain filled rectangles for the program's own drawing (host overlays, frame tests).
#pragma once

#include "core/Math.h"
#include "render/Renderer.h"

namespace mivo {

// Draws a filled rectangle (world space, y up) with a straight-alpha colour.
void fillRect(petal::Renderer& r, const petal::AffineTransform& toWorld, petal::Rect rect, petal::Color4F color);

}  // namespace mivo
