// The two ways the mivo program runs the game. Each returns the program's exit status.
#pragma once

#include "Options.h"

namespace mivo {

// In a window (the mouse as the touch); 2 without a display.
int runWindow(const Options& options);
// A scenario script with no window: 0 all held, 1 an expectation failed, 2 a bad script.
int runHeadless(const Options& options);

}  // namespace mivo
