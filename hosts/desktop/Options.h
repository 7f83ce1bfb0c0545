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

// Makes every folder and file option absolute against the current folder, once at start-up, so
// that a relative path means the same wherever the engine later joins it. False with a message
// when the current folder cannot be found.
bool makePathsAbsolute(Options& options, std::string& error);

// The usage text printed by --help and after a usage error.
const char* usageText();

}  // namespace mivo
