// What the frame logic learns from a picture's texels when it is uploaded, and uses when it is
// drawn: where drawing it can show at all (its visible columns, band by band), and where a
// filtered sample of it is opaque (it then paints over whatever lies below). See docs/rendering.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/PixelRect.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace petal {

// Notes in `slot` whether every texel of the w x h straight RGBA picture is opaque, and for bands
// of some 40 rows (at least 16) the columns outside which a sample point of the band filters only
// fully transparent texels (bandColumns left empty when that is the whole picture).
void findVisibleColumns(const uint8_t* px, int w, int h, Texture::BackendSlot& slot);

// The quads of a draw of a picture (w x h texels) cut down to its visible columns (see above): one
// quad per band of each upright mapped quad, neighbours over the same columns joined, bands with
// nothing visible left out; other quads as they are. Returns `quads` itself when the picture has
// no band columns, else `out`'s data; `count` becomes the number of quads returned.
const Quad* trimToVisible(const Texture::BackendSlot& slot, int w, int h, const Quad* quads, size_t& count,
                          std::vector<Quad>& out);

// Texel rectangles (rows from the top) where every filtered sample of the picture is opaque: a
// sample point inside reads only texels of alpha 255. At most 16, large ones, none inside
// another, the largest first; the whole picture when `allOpaque`.
void findOpaqueTexels(const uint8_t* px, int w, int h, bool allOpaque, std::vector<PixelRect>& out);

}  // namespace petal
