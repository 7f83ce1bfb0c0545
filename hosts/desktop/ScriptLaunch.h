// One headless launch of a scenario script, prepared before anything runs: the script with the
// journeys it continues ("# after:"), its own options ("# args:", "# service:") under the command
// line's, its pixel coordinates refitted to the run's window, the pictures it must leave and the
// launch that follows it ("# then:"). See scenario/Directives.h for the lines a script gives itself.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "scenario/Scenario.h"

namespace mivo {

struct ScriptPart {
    std::string name;         // as messages name it: the folder the command line wrote, then the file
    scenario::Script script;  // refitted to the run's window
};

struct ExpectedPicture {
    std::string file;    // plain file name in the run's pictures folder
    std::string script;  // the script that asks for it (for messages)
    int line = 0;
};

struct ScriptLaunch {
    Options options;                 // what the run uses: the command line over the script's lines
    std::vector<ScriptPart> parts;   // the scripts it continues first, the named one last
    std::vector<ExpectedPicture> pictures;
    std::string thenName;            // the launch after this one ("" when none), as messages name it
    std::string thenPath;
    std::string thenWhere;           // "FILE:LINE: " of the "# then:" line
    std::vector<std::string> errors;  // lines to print before exiting with status 2
    bool missingScript = false;       // an error is a script of the journey that is not there

    bool ok() const { return errors.empty(); }
    size_t commandCount() const;
};

// Prepares the launch of the script the command line names (--script), from the program's
// arguments as given. Options on the command line win over the script's "# args:" (the same value
// twice is no error); a "--size" on the command line refits the coordinates of a script that gives
// its own size; "# service:" applies only when the command line names no service option.
ScriptLaunch prepareScriptLaunch(const std::vector<std::string>& commandLine);

// The command line with its --script replaced by `script` (for a "# then:" launch).
std::vector<std::string> withScript(const std::vector<std::string>& commandLine, const std::string& script);

// The most launches one command line runs through "# then:" lines.
inline constexpr int kMaxLaunches = 8;

}  // namespace mivo
