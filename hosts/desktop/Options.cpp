/*
 * Turns the words of the command line into an Options value or an error message. Each option is
 * parsed and range-checked as it is read, and the rules between options are checked afterwards.
 * groupOptions splits the same words without checking them, so its idea of which options take a
 * value has to agree with parseOptions. makePathsAbsolute is a separate step on the parsed result.
 */
#include "Options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace mivo {

namespace {

constexpr int kMinSide = 64;
// The engine makes window-sized render textures (screen and face captures, the loading cover) and
// refuses textures over 4096 pixels a side, so a window may not be larger.
constexpr int kMaxSide = 4096;

// The whole text must be a number: from_chars takes a leading minus but no plus sign or space, and
// the end check refuses leftovers such as "12px". A number too large for int fails as well and
// leaves value unchanged.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseSize(const std::string& text, int& w, int& h) {
    // Splits at the first lower-case x: "720x1280" gives 720 and 1280, while "720x1280x2" fails
    // because "1280x2" is no whole number. w may already be set when h fails.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), w) && parseInt(text.substr(x + 1), h);
}

bool isHttpUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        std::string p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

const char* usageText() {
    return "usage: mivo [--size WxH] [--safe-top N] [--data-dir DIR] [--assets DIR] [--pictures-dir DIR]\n"
           "            [--service-url URL | --offline] [--ca-file FILE] [--installed PKG,PKG] [--open-links]\n"
           "            [--record FILE] [--watch] [--verbose] [--headless --script FILE --out DIR]\n"
           "  --size WxH          logical window size in pixels (default 720x1280)\n"
           "  --safe-top N        a notch strip of N pixels at the top of the window\n"
           "  --data-dir DIR      folder of the settings store (a fresh folder is a first launch)\n"
           "  --assets DIR        the art pack (default: the pack the build wrote)\n"
           "  --pictures-dir DIR  where screenshots go (default: the XDG pictures folder; headless: --out)\n"
           "  --service-url URL   the web service (default: the build setting, else a demo service inside)\n"
           "  --offline           every service request fails at once\n"
           "  --ca-file FILE      PEM certificate authorities trusted for https (a private server's)\n"
           "  --installed LIST    installed package names, comma-separated, as the host sends them\n"
           "  --open-links        open http and https links in the browser (otherwise only logged)\n"
           "  --record FILE       write what is played in the window as a scenario script\n"
           "  --watch             rebuild the current scene when a file of the art pack changes\n"
           "  --verbose           also show INFO and DEBUG log lines on a terminal\n"
           "  --headless          no window: run --script with a fixed 1/60 s step\n"
           "  --script FILE       the scenario script of a headless run (with the lines it gives itself)\n"
           "  --out DIR           folder of the headless run's screenshots\n";
}

OptionsResult parseOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    Options& o = result.options;
    // Keeps the first message; later calls cannot replace it. The loop stops once it is set.
    auto fail = [&](std::string message) {
        if (result.error.empty()) result.error = std::move(message);
    };

    for (size_t i = 0; i < args.size() && result.error.empty(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Cuts at the first "=", so the value may hold more of them: "--data-dir=a=b" gives
            // "a=b".
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Takes the value after "=" or else the next word, moving i past it so that the loop does
        // not read it as an option. The next word is taken as it stands, even when it starts with
        // "--".
        auto takeValue = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = value;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                fail(arg + " needs a value");
                return false;
            }
            if (out.empty()) {
                fail(arg + " needs a non-empty value");
                return false;
            }
            return true;
        };
        auto noValue = [&]() -> bool {
            if (inlineValue) {
                fail(arg + " takes no value");
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            // Reading goes on after --help, so a bad word further on is still an error.
            if (noValue()) o.help = true;
        } else if (arg == "--size") {
            std::string v;
            if (!takeValue(v)) break;
            if (!parseSize(v, o.width, o.height) || o.width < kMinSide || o.height < kMinSide ||
                o.width > kMaxSide || o.height > kMaxSide)
                fail("--size wants WxH with each side from 64 to 4096, got '" + v + "'");
        } else if (arg == "--safe-top") {
            std::string v;
            if (!takeValue(v)) break;
            // The upper limit also keeps the doubling in the later height check from overflowing.
            // That check has to wait for the end because --size may come after this option. With a
            // height of 1280 it accepts 640 and refuses 641.
            if (!parseInt(v, o.safeTop) || o.safeTop < 0 || o.safeTop > kMaxSide)
                fail("--safe-top wants a number of pixels, got '" + v + "'");
        } else if (arg == "--data-dir") {
            takeValue(o.dataDir);
        } else if (arg == "--assets") {
            takeValue(o.assetsDir);
        } else if (arg == "--pictures-dir") {
            takeValue(o.picturesDir);
        } else if (arg == "--service-url") {
            std::string v;
            if (!takeValue(v)) break;
            if (!isHttpUrl(v)) fail("--service-url wants an http:// or https:// address, got '" + v + "'");
            o.serviceUrl = v;
        } else if (arg == "--offline") {
            if (noValue()) o.offline = true;
        } else if (arg == "--ca-file") {
            takeValue(o.caFile);
        } else if (arg == "--installed") {
            // An empty list is a valid answer of the host: accept "--installed=" and "--installed ''".
            if (inlineValue) {
                o.installed = value;
            } else if (i + 1 < args.size()) {
                o.installed = args[++i];
            } else {
                fail("--installed needs a value");
            }
        } else if (arg == "--open-links") {
            if (noValue()) o.openLinks = true;
        } else if (arg == "--record") {
            takeValue(o.recordPath);
        } else if (arg == "--watch") {
            if (noValue()) o.watch = true;
        } else if (arg == "--verbose") {
            if (noValue()) o.verbose = true;
        } else if (arg == "--headless") {
            if (noValue()) o.headless = true;
        } else if (arg == "--script") {
            takeValue(o.scriptPath);
        } else if (arg == "--out") {
            takeValue(o.outDir);
        } else {
            // Quotes the word as typed, since arg may have lost its "=value" part.
            fail("unknown option '" + args[i] + "'");
        }
    }
    // Help skips the rules between options, so "--help --headless" is no error.
    if (!result.error.empty() || o.help) return result;

    if (o.serviceUrl && o.offline) fail("--service-url and --offline exclude each other");
    // A taller strip would leave the game less than half of the window to lay its screens out in.
    if (o.safeTop * 2 > o.height)
        fail("--safe-top must be at most half the window height (" + std::to_string(o.height / 2) + " pixels), got " +
             std::to_string(o.safeTop));
    // --script and --out are required with --headless and refused without it. When both are
    // missing, the message about the script is the one kept.
    if (o.headless) {
        if (o.scriptPath.empty()) fail("--headless needs --script FILE");
        if (o.outDir.empty()) fail("--headless needs --out DIR");
    } else {
        if (!o.scriptPath.empty()) fail("--script needs --headless");
        if (!o.outDir.empty()) fail("--out needs --headless");
    }
    if (o.headless && !o.recordPath.empty()) fail("--record needs a window (it writes what is played there)");
    return result;
}

bool makePathsAbsolute(Options& o, std::string& error) {
    // Saves the script's name before the loop rewrites scriptPath; a name already set stays.
    if (o.scriptName.empty()) o.scriptName = o.scriptPath;
    for (std::string* path :
         {&o.dataDir, &o.assetsDir, &o.picturesDir, &o.caFile, &o.scriptPath, &o.outDir, &o.recordPath}) {
        // An empty path stays empty because that stands for the default, and an absolute one is
        // left exactly as written.
        if (path->empty() || (*path)[0] == '/') continue;
        std::error_code ec;
        // From the folder /work, "out/../shots/" ends as "/work/shots". Only the text is worked
        // on: symbolic links are not followed and the path need not exist.
        std::filesystem::path full = std::filesystem::absolute(*path, ec);
        if (ec) {
            error = "cannot resolve the relative path '" + *path + "': " + ec.message();
            return false;
        }
        *path = full.lexically_normal().string();
        while (path->size() > 1 && path->back() == '/') path->pop_back();
    }
    return true;
}

namespace {

// Has to list the options for which parseOptions reads a next word. If one were missing,
// groupOptions would split its value off into a group of its own.
bool takesValue(const std::string& name) {
    static const char* const kWithValue[] = {"--size",        "--safe-top", "--data-dir", "--assets",
                                             "--pictures-dir", "--service-url", "--ca-file", "--installed",
                                             "--script",      "--out",        "--record"};
    for (const char* n : kWithValue)
        if (name == n) return true;
    return false;
}

}  // namespace

// Names the same options as the list of paths in makePathsAbsolute.
bool isPathOption(const std::string& name) {
    return name == "--data-dir" || name == "--assets" || name == "--pictures-dir" || name == "--ca-file" ||
           name == "--script" || name == "--out" || name == "--record";
}

std::string OptionWords::value() const {
    // With two words the second is the whole value, even if it contains "=". Otherwise the value
    // is what follows the first "=" of the only word.
    if (words.size() >= 2) return words[1];
    size_t eq = words.empty() ? std::string::npos : words[0].find('=');
    return eq == std::string::npos ? "" : words[0].substr(eq + 1);
}

// Reports no errors: unknown words get groups too, and an option whose value is missing at the end
// has just one word. The groups' words, read in order, are args again.
std::vector<OptionWords> groupOptions(const std::vector<std::string>& args) {
    std::vector<OptionWords> groups;
    for (size_t i = 0; i < args.size(); ++i) {
        OptionWords g;
        const std::string& arg = args[i];
        size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        g.name = eq == std::string::npos ? arg : arg.substr(0, eq);
        g.words.push_back(arg);
        if (eq == std::string::npos && takesValue(g.name) && i + 1 < args.size()) g.words.push_back(args[++i]);
        groups.push_back(std::move(g));
    }
    return groups;
}

OptionsResult parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name. A null entry becomes an empty word, so the words
    // keep their positions.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parseOptions(args);
}

}  // namespace mivo
