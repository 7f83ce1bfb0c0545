// The lines a scenario script gives itself: comments of the form "# NAME: VALUE" at the start of
// a line, which the mivo program reads (to the script's commands they are comments).
//
//   # args: OPTIONS          options of the run (the command line wins where it gives the same one)
//   # service: live|offline  the service of the run, when the command line names none
//   # after: OTHER.scn       this script continues OTHER's journey: they run as one script
//   # then: OTHER.scn        once this script has passed, OTHER runs as a fresh launch
//   # expect-picture: NAME   the run must leave this picture (a PNG of the game's size)
//
// Other "# NAME:" lines (e.g. the test suite's "# sizes:") are comments here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Scenario.h"

namespace mivo::scenario {

struct Directive {
    int line = 0;  // 1-based
    std::string value;
};

struct Directives {
    std::vector<Directive> args;          // each line's text
    std::optional<Directive> service;     // "live" or "offline"
    std::optional<Directive> after;       // a plain file name in the script's folder
    std::optional<Directive> then;        // likewise
    std::vector<Directive> pictures;      // plain file names
    std::vector<ParseError> errors;       // in line order
};

Directives readDirectives(std::string_view text);

// Splits an "# args:" line into words as a shell would: blanks separate words, '...' and "..."
// quote, a backslash takes the next character as it is. False with a reason on an open quote.
bool splitShellWords(std::string_view text, std::vector<std::string>& words, std::string& error);

}  // namespace mivo::scenario
