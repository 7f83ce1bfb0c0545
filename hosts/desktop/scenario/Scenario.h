// Scenario scripts: the line-by-line command language that drives a headless run of the game.
// The whole script is parsed (and checked against the window size) before anything runs, so a bad
// line is reported with its number before the game starts.
//
// One command per line; a "#" at the start of a word starts a comment that runs to the end of the
// line; blank lines are ignored. Coordinates are window pixels from the top-left corner; times are
// seconds of game time, rounded to the nearest whole number of 1/60 s frames.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::scenario {

// Frames per second of game time in a scenario run (the fixed step is 1 / kFramesPerSecond).
inline constexpr int kFramesPerSecond = 60;
// The longest time a single command may take, in seconds (keeps a typo from freezing a run).
inline constexpr double kMaxSeconds = 3600.0;

enum class CommandKind {
    Wait,           // frames
    Tap,            // x1, y1
    Down,           // x1, y1
    Move,           // x1, y1
    Up,             // x1, y1
    Drag,           // x1, y1, x2, y2, frames
    TapNode,        // path1
    DragNode,       // path1, path2, frames
    KeyBack,
    Host,           // hostEvent, text (app-list only)
    Screenshot,     // text = file name (ends in ".png", no folder part)
    ExpectScene,    // text = scene name
    ExpectVisible,  // path1
    ExpectHidden,   // path1
};

enum class HostEvent { BannerSuccess, BannerClose, InterstitialSuccess, InterstitialClose, AppList };

struct Command {
    CommandKind kind = CommandKind::Wait;
    int line = 0;  // 1-based line in the script
    int frames = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // top-left origin window pixels
    std::string path1, path2;
    HostEvent hostEvent = HostEvent::BannerSuccess;
    std::string text;
};

struct ParseError {
    int line = 0;
    std::string reason;
};

struct ParseOptions {
    // Window size in pixels that coordinates must lie in (0 <= x < width, 0 <= y < height);
    // zero leaves coordinates unchecked.
    int width = 0;
    int height = 0;
};

struct Script {
    std::vector<Command> commands;
    std::vector<ParseError> errors;  // in line order; empty when the script is good
    bool ok() const { return errors.empty(); }
};

// Calls `visit(line, content)` for every line of a script (1-based, without its '\n'; a byte-order
// mark at the very start is not part of the first line).
void forEachLine(std::string_view text, const std::function<void(int, std::string_view)>& visit);

// Parses a whole script. Never throws; every bad line gives one error.
Script parseScript(std::string_view text, const ParseOptions& options = {});

// The scene names `expect-scene` accepts.
const std::vector<std::string>& knownSceneNames();

// Seconds of game time as a whole number of frames (nearest, halves away from zero).
int framesForSeconds(double seconds);

// "FILE:LINE: reason"
std::string formatError(const std::string& file, const ParseError& error);

// The lines a failed parse prints: the first kMaxReportedErrors errors, then one line counting the
// rest ("FILE: N more errors not shown"), so a binary file given as a script stays readable.
inline constexpr size_t kMaxReportedErrors = 20;
std::vector<std::string> errorReport(const std::string& file, const std::vector<ParseError>& errors);

// Command name as written in scripts ("tap-node", ...), for messages.
const char* commandName(CommandKind kind);
const char* hostEventName(HostEvent event);

}  // namespace mivo::scenario
