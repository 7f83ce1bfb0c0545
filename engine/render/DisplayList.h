// A frame's display list: the draws on the window between beginFrame and endFrame, recorded so
// that the next frame can be compared with it and only what changed drawn again (retained frames,
// docs/rendering.md). Plain data: a backend records into it and draws from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/PixelRect.h"
#include "render/Renderer.h"

namespace petal {

class Texture;

// A clip in force, in window pixels (rows from the top).
struct ClipRect {
    int x, y, w, h;
};

// The clip of a rectangle of a target `height` pixels high (positions y up, as drawn), rounded
// to whole pixels, within `parent` when one is in force.
ClipRect clipOf(const Rect& rect, float height, const ClipRect* parent);

struct ListedDraw {
    const Texture* texture;  // not owned; goneTexture() once the texture went away
    uint64_t version;        // the picture's version, or how often the target was drawn into
    void* handle;            // the backend's texture
    BlendMode blend;
    bool clear;    // a clear of the window to `color` (clips do not apply)
    bool clipped;
    bool covers;   // an opaque picture over the whole window (no clear needed below it)
    ClipRect clip;
    uint8_t color[4];           // a clear's premultiplied colour
    size_t first, count;        // quads in the list's pool
    size_t occFirst, occCount;  // rectangles the draw paints over whatever lies below (list's occluders)
    PixelRect bounds;           // every pixel the draw can change
    uint64_t hash;
};

struct DisplayList {
    std::vector<ListedDraw> draws;
    std::vector<Quad> quads;
    std::vector<PixelRect> occluders;

    void clear();
    const Quad* quadsOf(const ListedDraw& d) const { return quads.data() + d.first; }

    // Appends a draw of `count` quads in a w x h window (`clip` null: unclipped) and returns it;
    // its occluders are to be appended next (they start empty at the end of `occluders`).
    ListedDraw& addDraw(Texture* texture, void* handle, BlendMode blend, const ClipRect* clip,
                        const Quad* quads, size_t count, bool covers, int w, int h);
    // Appends a clear of the whole w x h window to `color` (straight alpha).
    ListedDraw& addClear(const Color4F& color, int w, int h);
    // Puts the draw's hash in, once its fields are final.
    void seal(ListedDraw& d) const;

    // Takes `other`'s draws and quads (what the next frame is compared with; not its occluders).
    void showFrom(const DisplayList& other);
    // Draws of a texture that went away match no draw any more (another texture may come at its address).
    void forgetTexture(const Texture* texture);
};

// What a draw of the texture shows: a picture's version, how often a target was drawn into (0: none).
uint64_t contentVersion(Texture* texture);

// Notes that a draw into a target (its drawnInto just bumped) in frame `frame` changed the texels
// `r` (from the top-left); a frame's draws are kept as a few rectangles.
void noteTargetChange(Texture* target, const PixelRect& r, uint64_t frame);
// The texels of a target that changed since it had been drawn into `version` times (none: empty),
// as rectangles; false when that is no longer known.
bool targetChangedSince(Texture* target, uint64_t version, std::vector<PixelRect>& rects);

// Stands in for a texture that went away.
const Texture* goneTexture();

// The same draw in two lists (it changes no pixel), though the texture's content may differ.
bool sameDraw(const DisplayList& a, const ListedDraw& da, const DisplayList& b, const ListedDraw& db);
// Two draws that differ at most in their quads (same texture and content, blend and clip).
bool similarDraws(const ListedDraw& x, const ListedDraw& y);

// Every pixel some of a draw's quads can touch, within its clip and a w x h window.
PixelRect drawBounds(const ListedDraw& d, const Quad* quads, size_t count, int w, int h);

}  // namespace petal
