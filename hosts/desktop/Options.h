// The command line of the mivo program: parsing and checking every option before anything starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mivo {

struct Options {
    int width = 720;  // logical window size in pixels
    int height = 1280;
    int safeTop = 0;          // notch strip at the top, in pixels
    std::string dataDir;      // settings store folder; empty: the default
    std::string assetsDir;    // art pack; empty: the pack the build wrote
    std::string picturesDir;  // screenshots; empty: XDG pictures folder (headless: outDir)
    std::optional<std::string> serviceUrl;
    bool offline = false;
    std::string caFile;       // trusted authorities for https service peers; empty: the system's
    std::optional<std::string> installed;  // comma-separated package names, as the host sends them
    bool openLinks = false;
    std::string recordPath;   // --record: the scenario script a window session is written to
    bool watch = false;       // --watch: rebuild the current scene when the art pack changes
    bool verbose = false;     // --verbose: INFO and DEBUG lines on a terminal too
    bool headless = false;
    std::string scriptPath;
    std::string scriptName;   // the script as the command line wrote it, for messages
    std::string outDir;
    bool help = false;
};

struct OptionsResult {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// Parses argv[1..argc-1]. Accepts "--opt VALUE" and "--opt=VALUE".
OptionsResult parseOptions(int argc, const char* const* argv);
OptionsResult parseOptions(const std::vector<std::string>& args);

// One option as written: its name ("--size") and its words ({"--size", "720x1280"} or
// {"--size=720x1280"}). A word that is no known option is a group of its own.
struct OptionWords {
    std::string name;
    std::vector<std::string> words;
    // The value ("" for an option without one).
    std::string value() const;
};
std::vector<OptionWords> groupOptions(const std::vector<std::string>& args);
// True for the options that name a file or a folder (made absolute against some folder).
bool isPathOption(const std::string& name);

// Makes every folder and file option absolute against the current folder, once at start-up, so
// that a relative path means the same wherever the engine later joins it. False with a message
// when the current folder cannot be found.
bool makePathsAbsolute(Options& options, std::string& error);

// The usage text printed by --help and after a usage error.
const char* usageText();

}  // namespace mivo
