// The two ways the mivo program runs the game. Each returns the program's exit status.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "Options.h"
#include "core/Log.h"

namespace mivo {

// In a window (the mouse as the touch); 2 without a display.
int runWindow(const Options& options);
// The scenario script the command line names (the program's arguments as given), with no window:
// 0 all held, 1 an expectation failed, 2 a bad script or option.
int runHeadless(const std::vector<std::string>& commandLine);

// A terminal shows the warnings and errors of the log, and INFO and DEBUG lines too with
// --verbose; a log written to a file or a pipe (what tests read) is always complete.
inline void showLogOnTerminal(const Options& options) {
    bool terminal = isatty(STDERR_FILENO) == 1;
    petal::setLogLevel(options.verbose || !terminal ? petal::LogLevel::Debug : petal::LogLevel::Warn);
}

}  // namespace mivo
