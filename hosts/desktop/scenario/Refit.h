// Refitting a script's pixel coordinates to another window size, the way the game fits its stage
// and trays to the window: scaled by the ratio of the game frames' widths and kept at the same
// (scaled) distance from the bottom edge. In a window at least as wide as tall the game plays in
// a 9:16 frame between bars (GameFrame.h): coordinates are taken from the script's frame and put
// into the run's frame. Node commands (tap-node, drag-node) need no refitting.
#pragma once

#include "scenario/Scenario.h"

namespace mivo::scenario {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const WindowSize& o) const { return !(*this == o); }
};

// One coordinate pair refitted (whole pixels, halves up). A point that lies inside `from` and
// would round onto the far edge of `to` is held on its last pixel.
void refitPoint(WindowSize from, WindowSize to, float& x, float& y);

// Refits the pixel coordinates of tap, down, move, up and drag from a window `from` (the one the
// script was written for) to `to`; a point that falls outside `to` gives an error for its line
// (added to script.errors, in line order).
void refitScript(Script& script, WindowSize from, WindowSize to);

}  // namespace mivo::scenario
