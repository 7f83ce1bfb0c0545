/*
 * Builds a ScriptLaunch from a command line without running anything. It reads the named script,
 * follows the "# after:" lines back to the earliest script, merges the named script's options with
 * the command line's, then parses each script and refits it to the final window size. Problems are
 * collected as text in errors; a stage that later ones depend on returns as soon as it fails, so
 * the other fields are complete only when ok() holds.
 */
#include "ScriptLaunch.h"

#include <filesystem>
#include <set>

#include "scenario/Directives.h"
#include "scenario/Refit.h"
#include "scenario/ScriptFile.h"

namespace mivo {

namespace {

namespace fs = std::filesystem;

// "dir/" of a path as written ("" for a bare file name).
std::string folderOf(const std::string& path) {
    // The slash is kept so that a file name can be appended directly: "runs/a/b.txt" gives
    // "runs/a/".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Both options settle which service the run uses, so the merge treats them as one choice.
bool isServiceOption(const std::string& name) { return name == "--service-url" || name == "--offline"; }

// Options a script cannot give itself: they say what the run is, not how the game runs.
bool isRunOption(const std::string& name) {
    return name == "--headless" || name == "--script" || name == "--out" || name == "--help" || name == "-h" ||
           name == "--record";
}

// A script as read from disk. The name is what messages show and the path is what gets opened; a
// script reached through "# after:" has both built from the later script's, with the same value
// appended.
struct ScriptText {
    std::string name, path;
    std::string text;
    scenario::Directives directives;
};

// The words of a script's "# args:" lines; false with errors added for bad lines.
bool scriptArgs(const ScriptText& s, std::vector<std::string>& words, std::vector<std::string>& errors) {
    // A bad line does not end the loop, so one run reports all the bad lines of the script.
    bool ok = true;
    for (const auto& line : s.directives.args) {
        std::vector<std::string> lineWords;
        std::string error;
        if (!scenario::splitShellWords(line.value, lineWords, error)) {
            errors.push_back(s.name + ":" + std::to_string(line.line) + ": '# args:' has " + error);
            ok = false;
            continue;
        }
        for (const auto& g : groupOptions(lineWords)) {
            if (isRunOption(g.name)) {
                errors.push_back(s.name + ":" + std::to_string(line.line) + ": '# args:' cannot give " + g.name +
                                 " (it says what the run is; give it on the command line)");
                ok = false;
            }
        }
        words.insert(words.end(), lineWords.begin(), lineWords.end());
    }
    return ok;
}

// The window size a script's own "# args:" give (false when they give none).
bool ownSize(const ScriptText& s, scenario::WindowSize& size) {
    // Each --size is parsed alone, so a mistake in another option does not hide it. The last one
    // that parses wins, and size stays untouched when none does, which lets callers fill it with a
    // fallback first. Messages are thrown away here.
    std::vector<std::string> words, ignored;
    scriptArgs(s, words, ignored);
    bool found = false;
    for (const auto& g : groupOptions(words)) {
        if (g.name != "--size") continue;
        OptionsResult r = parseOptions(std::vector<std::string>{"--size", g.value()});
        if (!r.ok()) continue;
        size = {r.options.width, r.options.height};
        found = true;
    }
    return found;
}

bool readScript(const std::string& path, const std::string& name, ScriptText& out, std::string& error) {
    out.name = name;
    out.path = path;
    std::string reason;
    if (!scenario::readScriptFile(path, out.text, reason)) {
        error = "mivo: cannot read the script " + name + ": " + reason;
        return false;
    }
    out.directives = scenario::readDirectives(out.text);
    return true;
}

}  // namespace

size_t ScriptLaunch::commandCount() const {
    size_t n = 0;
    for (const auto& p : parts) n += p.script.commands.size();
    return n;
}

std::vector<std::string> withScript(const std::vector<std::string>& commandLine, const std::string& script) {
    std::vector<std::string> out;
    for (const auto& g : groupOptions(commandLine))
        if (g.name != "--script") out.insert(out.end(), g.words.begin(), g.words.end());
    out.push_back("--script");
    out.push_back(script);
    return out;
}

ScriptLaunch prepareScriptLaunch(const std::vector<std::string>& commandLine) {
    ScriptLaunch launch;
    auto& errors = launch.errors;
    // The command line is parsed by itself first, because it says which script to read and its own
    // mistakes should not be blamed on a script.
    OptionsResult given = parseOptions(commandLine);
    std::string error;
    if (!given.ok() || !makePathsAbsolute(given.options, error)) {
        errors.push_back("mivo: " + (given.ok() ? error : given.error));
        return launch;
    }
    const Options& cmd = given.options;

    // The named script and the journeys it continues, earliest first.
    std::vector<ScriptText> chain(1);
    if (!readScript(cmd.scriptPath, cmd.scriptName, chain[0], error)) {
        errors.push_back(error);
        return launch;
    }
    std::set<std::string> seen;
    std::error_code ec;
    // Canonical paths are compared, so "a.txt" and "./a.txt" count as the same script and a loop
    // is found however it is spelled.
    seen.insert(fs::weakly_canonical(cmd.scriptPath, ec).string());
    // Each round looks at the earliest script found so far. If C continues B and B continues A,
    // the chain grows from C to B, C and then A, B, C, and ends there because A has no "# after:"
    // line.
    while (chain.front().directives.after) {
        const ScriptText& later = chain.front();
        const scenario::Directive& after = *later.directives.after;
        std::string where = later.name + ":" + std::to_string(after.line) + ": ";
        std::string path = folderOf(later.path) + after.value;
        std::string canonical = fs::weakly_canonical(path, ec).string();
        if (seen.count(canonical)) {
            errors.push_back(where + "'# after: " + after.value + "' closes a loop of scripts that continue each other");
            return launch;
        }
        seen.insert(canonical);
        if (!fs::exists(path, ec)) {
            errors.push_back(where + "'# after: " + after.value + "': the script's folder has no " + after.value);
            launch.missingScript = true;
            return launch;
        }
        ScriptText earlier;
        if (!readScript(path, folderOf(later.name) + after.value, earlier, error)) {
            errors.push_back(error);
            return launch;
        }
        // later and after refer into the chain, and inserting at the front moves its elements, so
        // this has to stay the last step of the round.
        chain.insert(chain.begin(), std::move(earlier));
    }
    // The directive errors of the whole chain are gathered before returning, so they can all be
    // mended in one go.
    for (const auto& s : chain)
        for (const auto& e : s.directives.errors) errors.push_back(scenario::formatError(s.name, e));
    if (!errors.empty()) return launch;
    // The chain does not change from here on, which keeps this reference valid to the end.
    const ScriptText& named = chain.back();

    // The script's options, then the command line's: an option the command line gives drops the
    // script's (one service option drops both of the script's).
    std::vector<std::string> own;
    // Only the named script's options shape the run. From an earlier script's "# args:" nothing
    // but the --size is used, as the size its coordinates were written for.
    if (!scriptArgs(named, own, errors)) return launch;
    bool cmdNamesService = false;
    std::set<std::string> cmdNames;
    for (const auto& g : groupOptions(commandLine)) {
        cmdNames.insert(g.name);
        cmdNamesService = cmdNamesService || isServiceOption(g.name);
    }
    std::string scriptFolder = folderOf(named.path);
    std::vector<std::string> ownKept;
    // Each group is a copy, so rewriting its path leaves own as the script wrote it. For a script
    // at /t/run.txt the relative value "art" becomes "/t/art"; an empty or absolute value stays.
    for (auto g : groupOptions(own)) {
        if (isPathOption(g.name)) {
            // Relative paths in a script are taken from the script's folder.
            std::string value = g.value();
            if (!value.empty() && value[0] != '/') g.words = {g.name, scriptFolder + value};
        }
        // With --offline on the command line, a script's --service-url is dropped although the
        // names differ, while its --size is kept.
        if (cmdNames.count(g.name) || (cmdNamesService && isServiceOption(g.name))) continue;
        ownKept.insert(ownKept.end(), g.words.begin(), g.words.end());
    }
    // The words of all "# args:" lines are parsed together, so an option error is reported at the
    // first of those lines.
    int argsLine = named.directives.args.empty() ? 0 : named.directives.args.front().line;
    // The script's full list is parsed, not just what was kept, so a wrong option is reported even
    // when the command line overrides it.
    OptionsResult ownParsed = parseOptions(own);
    if (!ownParsed.ok()) {
        errors.push_back(named.name + ":" + std::to_string(argsLine) + ": '# args:': " + ownParsed.error);
        return launch;
    }
    if (!cmdNamesService && named.directives.service && named.directives.service->value == "offline")
        ownKept.push_back("--offline");
    std::vector<std::string> merged = ownKept;
    // The merged list is parsed as a whole, which also checks the script's options in combination
    // with the command line's.
    merged.insert(merged.end(), commandLine.begin(), commandLine.end());
    OptionsResult run = parseOptions(merged);
    if (!run.ok()) {
        errors.push_back(named.name + ": with its '# args:' and '# service:' lines: " + run.error);
        return launch;
    }
    run.options.scriptName = cmd.scriptName;
    if (!makePathsAbsolute(run.options, error)) {
        errors.push_back("mivo: " + error);
        return launch;
    }
    launch.options = run.options;

    // Each script's coordinates are for its own size (a script that gives none: the named one's);
    // without a size of its own a script is taken as written for the run's window.
    scenario::WindowSize runSize{launch.options.width, launch.options.height};
    scenario::WindowSize namedSize = runSize;
    ownSize(named, namedSize);
    std::set<std::string> pictureNames;
    for (const auto& s : chain) {
        scenario::WindowSize design = namedSize;
        ownSize(s, design);
        ScriptPart part;
        part.name = s.name;
        part.script = scenario::parseScript(s.text, scenario::ParseOptions{design.width, design.height});
        // A script that did not parse is not refitted, but the loop goes on so that the errors of
        // every script are listed.
        if (part.script.ok()) scenario::refitScript(part.script, design, runSize);
        for (const auto& line : scenario::errorReport(s.name, part.script.errors)) errors.push_back(line);
        // A picture that several scripts ask for is expected once, under the earliest script that
        // names it.
        for (const auto& p : s.directives.pictures)
            if (pictureNames.insert(p.value).second) launch.pictures.push_back({p.value, s.name, p.line});
        launch.parts.push_back(std::move(part));
    }
    // Only the named script's "# then:" counts, not those of the scripts it continues. Whether the
    // file exists is not checked here.
    if (named.directives.then) {
        launch.thenName = folderOf(named.name) + named.directives.then->value;
        launch.thenPath = folderOf(named.path) + named.directives.then->value;
        launch.thenWhere = named.name + ":" + std::to_string(named.directives.then->line) + ": ";
    }
    return launch;
}

}  // namespace mivo
