// Hidden draws left out: where drawn pictures paint over whatever lies below them (occluders), and
// what of a display list is left to draw within a rectangle (docs/rendering.md, "Hidden draws
// left out"). Plain data in, plain steps out; a backend carries the steps out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/DisplayList.h"
#include "render/PixelRect.h"
#include "render/Renderer.h"

namespace petal {

class Texture;

// Per texture, the texel rectangles where drawing it at full opacity paints over what lies below.
class OpaqueAreas {
public:
    // A picture's rectangles from its straight RGBA texels (see findOpaqueTexels).
    void notePicture(const Texture* picture, const uint8_t* px, int w, int h, bool allOpaque);
    // A render target cleared (opaque: every pixel of it is opaque now).
    void noteTargetCleared(const Texture* target, bool opaque);
    // A render target drawn into with `picture` (null: plain colour), `whole` the quads as they
    // came and `drawn` as drawn (cut to what they show), under `clip` (null: none; target rows
    // from the top). Blending over an opaque pixel (normal or additive) leaves it opaque; a draw
    // without blending makes what it covers lose its place, and an opaque picture over the whole
    // target (unclipped) makes every pixel opaque. An opaque picture at full opacity with the
    // normal or Opaque blend adds its rectangles through the quads (whole pixels strictly inside,
    // within the clip; small ones left out, and the smallest beyond 64 of them).
    void noteTargetDrawn(const Texture* target, const Texture* picture, const Quad* whole, size_t wholeCount,
                         const Quad* drawn, size_t drawnCount, BlendMode blend, const ClipRect* clip);
    void forget(const Texture* texture) { rects_.erase(texture); }
    // Null when the texture paints over nothing.
    const std::vector<PixelRect>* find(const Texture* texture) const;

    // Appends to `list` the occluders of its draw `d` in a w x h window, from the quads as they
    // came (before trimming): a clear's whole window; for a picture at full opacity with the Opaque
    // or normal blend, its rectangles through each upright quad, whole pixels strictly inside, cut
    // to the draw's bounds, those under some 4,000 pixels (at 1080 x 1920; `minArea` when given) left out.
    void addOccluders(const ListedDraw& d, const Texture* texture, const Quad* quads, size_t count, int w, int h,
                      DisplayList& list, long minArea = 0) const;

private:
    std::unordered_map<const Texture*, std::vector<PixelRect>> rects_;
};

// One thing a backend does to draw part of a display list, under a clip (window pixels).
struct ReplayStep {
    enum class Kind {
        Fill,   // `area` filled with opaque black (the frame's start)
        Flush,  // what was handed over so far goes to the GPU before the clears that follow
        Clear,  // `area` filled with the colour of draw `draw` (a clear), no blending
        Draw,   // draw `draw`'s quads
    };
    Kind kind;
    PixelRect clip;
    PixelRect area;
    size_t draw;  // Flush, Clear, Draw: the draw's index in the list
};

// Plans the drawing of a list within a rectangle, leaving out the parts of draws that later
// occluders paint over.
class ReplayPlanner {
public:
    // The steps that draw `list` within `rect` of a w x h window, over black (`fill`) unless the
    // list starts with a draw that covers the window; `occlude` false draws every draw whole.
    // Only the draws from `first` up to `end` (`first` > 0: over what the window holds, no fill);
    // the parts of them that later draws, past `end` too, hide are left out. A piece of a draw
    // costs a draw call: it is made where it hides some 4,000 pixels at 1080 x 1920 (`perPiece`
    // when given).
    const std::vector<ReplayStep>& plan(const DisplayList& list, const PixelRect& rect, bool fill, bool occlude, int w,
                                        int h, size_t first = 0, size_t end = SIZE_MAX, long perPiece = 0);

private:
    // The occluders of `list` reaching `rect`, with the index of their draw.
    void collectOccluders(const DisplayList& list, const PixelRect& rect);
    // What of `area` the occluders of draws from `index` on leave to be drawn, as a few rectangles.
    const std::vector<PixelRect>& visible(size_t index, const PixelRect& area);
    // Draw `index` (bounds `b`) under the clip `c`, cut round what later draws hide.
    void planDraw(size_t index, const PixelRect& c, const PixelRect& b);

    std::vector<ReplayStep> steps_;
    std::vector<std::pair<size_t, PixelRect>> occluders_;
    std::vector<PixelRect> pieces_, piecesNext_, above_;
    long perPiece_ = 0;
};

}  // namespace petal
