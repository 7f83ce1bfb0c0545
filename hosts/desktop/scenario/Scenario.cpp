/*
 * Turns script text into commands plus a list of errors, without running anything. parseScript
 * cuts the text into lines, splits each into words and gives them to a LineParser made for that
 * line, which appends either one command or one error; blank and comment lines append neither.
 * Words are views into the caller's text, but what a command keeps is copied into it, so the
 * finished script does not depend on that text. The remaining functions turn errors, commands and
 * events back into text for messages.
 */
#include "Scenario.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mivo::scenario {

namespace {

// '\r' counts as a blank so that scripts with Windows line ends parse; '\n' is absent because
// lines arrive already split.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line into words; a word starting with '#' ends the line. `rest` receives, for each
// word, the text from that word to the end of the (comment-free) line, trimmed at the end.
struct Words {
    // Both lists hold views into the line and share their indexes; the line must outlive them.
    std::vector<std::string_view> words;
    std::vector<std::string_view> rest;
};

Words splitWords(std::string_view line) {
    Words out;
    size_t end = line.size();
    size_t i = 0;
    std::vector<size_t> starts;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        if (i >= line.size()) break;
        // Only a '#' at the start of a word cuts the line: "a#b" stays one word.
        if (line[i] == '#') {
            end = i;
            break;
        }
        size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        out.words.push_back(line.substr(start, i - start));
        starts.push_back(start);
    }
    while (end > 0 && isSpace(line[end - 1])) --end;
    // Done last because the end of the text is known only once a comment has been looked for and
    // the blanks trimmed. In "host app-list a  b # note" the third entry is "a  b", inner blanks
    // kept.
    for (size_t s : starts) out.rest.push_back(line.substr(s, end - s));
    return out;
}

// The length of the UTF-8 sequence at `s` if it encodes a character that shows nothing on a
// terminal (a byte-order mark, zero-width and direction marks, C1 controls); 0 otherwise.
size_t invisibleSequence(std::string_view s) {
    // Where char is signed, a byte such as 0xc2 reads as negative and would match none of the
    // comparisons below.
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 2 && b(0) == 0xc2 && b(1) >= 0x80 && b(1) <= 0x9f) return 2;  // U+0080..U+009F
    if (s.size() < 3) return 0;
    if (b(0) == 0xef && b(1) == 0xbb && b(2) == 0xbf) return 3;  // U+FEFF
    if (b(0) == 0xe2 && b(1) == 0x80 && ((b(2) >= 0x8b && b(2) <= 0x8f) || (b(2) >= 0xa8 && b(2) <= 0xae)))
        return 3;  // U+200B..U+200F, U+2028..U+202E
    if (b(0) == 0xe2 && b(1) == 0x81 && b(2) >= 0xa0 && b(2) <= 0xaf) return 3;  // U+2060..U+206F
    return 0;
}

// A word for a message, with control bytes and invisible characters written as \xNN escapes.
std::string quoted(std::string_view word) {
    std::string out = "'";
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (size_t i = 0; i < word.size();) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        // Whole sequences are looked for first, as their bytes lie above 0x7f and the other branch
        // would pass them through unescaped.
        if (size_t n = invisibleSequence(word.substr(i))) {
            for (size_t k = 0; k < n; ++k) escape(static_cast<unsigned char>(word[i + k]));
            i += n;
        } else {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
        }
        // The length counts the opening quote and the escapes, four characters each, so a word of
        // control bytes is cut after 16 of them (1 + 64 > 64).
        if (out.size() > 64) {
            out += "...";
            break;
        }
    }
    out += "'";
    return out;
}

bool parseNumber(std::string_view word, double& value) {
    if (word.empty()) return false;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // The fixed format takes no exponent and from_chars no leading '+' or blank, whatever the
    // locale, so "1e3" stops at the 'e' and fails the end check below.
    auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    // The end check turns down trailing text such as "12px"; isfinite is needed because from_chars
    // reads "inf" and "nan" as numbers.
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

// Parses one line and is used once, since run() moves the command out. The words, options and
// script are held by reference and must outlive it.
class LineParser {
public:
    LineParser(int line, const Words& words, const ParseOptions& options, Script& script)
        : line_(line), w_(words), options_(options), script_(script) {}

    // Each branch fills in cmd_ and returns as soon as a check has recorded its error, so the
    // command is appended only when the whole line is good, and a bad line gives a single error.
    // Fields a command does not use keep their defaults.
    void run() {
        if (w_.words.empty()) return;
        std::string_view name = w_.words[0];
        cmd_.line = line_;
        if (name == "wait") {
            cmd_.kind = CommandKind::Wait;
            // The word count must be checked first: the later checks index the words without
            // testing the range, and || stops at the first failure.
            if (!arity(1, "wait S") || !seconds(1, cmd_.frames)) return;
        } else if (name == "tap" || name == "down" || name == "move" || name == "up") {
            cmd_.kind = name == "tap"    ? CommandKind::Tap
                        : name == "down" ? CommandKind::Down
                        : name == "move" ? CommandKind::Move
                                         : CommandKind::Up;
            std::string usage = std::string(name) + " X Y";
            if (!arity(2, usage.c_str()) || !point(1, cmd_.x1, cmd_.y1)) return;
        } else if (name == "drag") {
            cmd_.kind = CommandKind::Drag;
            if (!arity(5, "drag X1 Y1 X2 Y2 S") || !point(1, cmd_.x1, cmd_.y1) || !point(3, cmd_.x2, cmd_.y2) ||
                !seconds(5, cmd_.frames))
                return;
        } else if (name == "tap-node" || name == "expect-visible" || name == "expect-hidden") {
            cmd_.kind = name == "tap-node"         ? CommandKind::TapNode
                        : name == "expect-visible" ? CommandKind::ExpectVisible
                                                   : CommandKind::ExpectHidden;
            std::string usage = std::string(name) + " PATH";
            if (!arity(1, usage.c_str()) || !path(1, cmd_.path1)) return;
        } else if (name == "drag-node") {
            cmd_.kind = CommandKind::DragNode;
            if (!arity(3, "drag-node PATH1 PATH2 S") || !path(1, cmd_.path1) || !path(2, cmd_.path2) ||
                !seconds(3, cmd_.frames))
                return;
        } else if (name == "key") {
            cmd_.kind = CommandKind::KeyBack;
            if (!arity(1, "key back")) return;
            if (w_.words[1] != "back") return fail("unknown key " + quoted(w_.words[1]) + " (only 'back')");
        } else if (name == "host") {
            cmd_.kind = CommandKind::Host;
            if (!hostLine()) return;
        } else if (name == "screenshot") {
            cmd_.kind = CommandKind::Screenshot;
            if (!arity(1, "screenshot NAME.png") || !fileName(w_.words[1])) return;
            cmd_.text = std::string(w_.words[1]);
        } else if (name == "expect-scene") {
            cmd_.kind = CommandKind::ExpectScene;
            if (!arity(1, "expect-scene NAME")) return;
            bool known = false;
            for (const auto& scene : knownSceneNames()) known = known || scene == w_.words[1];
            if (!known) return fail("unknown scene " + quoted(w_.words[1]));
            cmd_.text = std::string(w_.words[1]);
        } else {
            return fail("unknown command " + quoted(name));
        }
        script_.commands.push_back(std::move(cmd_));
    }

private:
    void fail(std::string reason) { script_.errors.push_back({line_, std::move(reason)}); }

    bool arity(size_t n, const char* usage) {
        size_t got = w_.words.size() - 1;
        if (got == n) return true;
        fail(std::string(got < n ? "missing argument" : "too many arguments") + ", usage: " + usage);
        return false;
    }

    bool seconds(size_t index, int& frames) {
        double s = 0;
        if (!parseNumber(w_.words[index], s)) {
            fail("bad time " + quoted(w_.words[index]) + " (seconds, e.g. 0.5)");
            return false;
        }
        // Both ends are allowed; the upper one gives 3600 * 60 = 216000 frames, well within an
        // int.
        if (s < 0 || s > kMaxSeconds) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "time out of range (0 to %.0f seconds): ", kMaxSeconds);
            fail(buf + quoted(w_.words[index]));
            return false;
        }
        frames = framesForSeconds(s);
        return true;
    }

    bool coordinate(size_t index, float& out, int limit, const char* axis) {
        double v = 0;
        if (!parseNumber(w_.words[index], v)) {
            fail(std::string("bad ") + axis + " coordinate " + quoted(w_.words[index]));
            return false;
        }
        // With a width of 360, x 359.5 passes and 360 does not. Without a limit, values still have
        // to lie between 0 and 1e6.
        if (v < 0 || (limit > 0 && v >= limit) || (limit <= 0 && v > 1e6)) {
            char buf[96];
            if (limit > 0)
                std::snprintf(buf, sizeof buf, "%s coordinate outside the window (0 to %d): ", axis, limit - 1);
            else
                std::snprintf(buf, sizeof buf, "%s coordinate out of range: ", axis);
            fail(buf + quoted(w_.words[index]));
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    bool point(size_t index, float& x, float& y) {
        // A bad x stops the check before y, which keeps the line to one error.
        return coordinate(index, x, options_.width, "x") && coordinate(index + 1, y, options_.height, "y");
    }

    bool path(size_t index, std::string& out) {
        std::string_view p = w_.words[index];
        size_t start = 0;
        while (true) {
            size_t slash = p.find('/', start);
            size_t end = slash == std::string_view::npos ? p.size() : slash;
            // An empty name shows as a part that ends where it starts: "/a" at index 0, "a//b" at
            // 2 and "a/" at 2, the end of the path.
            if (end == start) {
                fail("bad node path " + quoted(p) + " (names joined by '/', none empty)");
                return false;
            }
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        out = std::string(p);
        return true;
    }

    bool fileName(std::string_view name) {
        static constexpr std::string_view kExt = ".png";
        // The name must be longer than the ending, so ".png" alone is refused.
        if (name.size() <= kExt.size() || name.substr(name.size() - kExt.size()) != kExt) {
            fail("screenshot name must end in .png: " + quoted(name));
            return false;
        }
        // Either slash is refused, so the name cannot lead to another folder; bytes from 0x80 up
        // pass, which admits UTF-8 names.
        for (unsigned char c : name) {
            if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
                fail("screenshot name must be a plain file name: " + quoted(name));
                return false;
            }
        }
        if (name[0] == '.' || name[0] == '-') {
            fail("screenshot name must not start with '.' or '-': " + quoted(name));
            return false;
        }
        return true;
    }

    bool hostLine() {
        // arity() does not fit here, since app-list takes any number of words after the event and
        // the other events take none.
        if (w_.words.size() < 2) {
            fail("missing argument, usage: host EVENT [ARG]");
            return false;
        }
        std::string_view event = w_.words[1];
        struct Entry {
            const char* name;
            HostEvent event;
        };
        static constexpr Entry kEvents[] = {
            {"banner-success", HostEvent::BannerSuccess},
            {"banner-close", HostEvent::BannerClose},
            {"interstitial-success", HostEvent::InterstitialSuccess},
            {"interstitial-close", HostEvent::InterstitialClose},
            {"app-list", HostEvent::AppList},
        };
        for (const auto& e : kEvents) {
            if (event != e.name) continue;
            cmd_.hostEvent = e.event;
            if (e.event == HostEvent::AppList) {
                // The text is the rest of the line, byte for byte (may be empty: no packages).
                if (w_.words.size() > 2) cmd_.text = std::string(w_.rest[2]);
                return true;
            }
            if (w_.words.size() > 2) {
                fail(std::string("too many arguments: host ") + e.name + " takes none");
                return false;
            }
            return true;
        }
        fail("unknown host event " + quoted(event) +
             " (banner-success, banner-close, interstitial-success, interstitial-close, app-list)");
        return false;
    }

    int line_;
    const Words& w_;
    const ParseOptions& options_;
    Script& script_;
    Command cmd_;
};

}  // namespace

const std::vector<std::string>& knownSceneNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> names = {"SCENE_NONE", "SCENE_LOGO",   "SCENE_HOME",  "SCENE_MAP",
                                                   "SCENE_MASK", "SCENE_MAKEUP", "SCENE_DRESS", "SCENE_SHOW"};
    return names;
}

// 0.5 s gives 30 frames, while 0.008 s (0.48 of a frame) gives none.
int framesForSeconds(double seconds) { return static_cast<int>(std::llround(seconds * kFramesPerSecond)); }

void forEachLine(std::string_view text, const std::function<void(int, std::string_view)>& visit) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line = 0;
    size_t pos = 0;
    // The <= gives empty text one empty line, and "a\n" a second, empty line after the break.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        visit(++line, text.substr(pos, end - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

Script parseScript(std::string_view text, const ParseOptions& options) {
    Script script;
    forEachLine(text, [&](int line, std::string_view content) {
        // Looked for in the raw line, so a NUL inside a comment is an error too.
        if (content.find('\0') != std::string_view::npos) {
            script.errors.push_back({line, "line holds a NUL byte"});
        } else {
            Words words = splitWords(content);
            // Lines are visited in order and add at most one error each, which keeps script.errors
            // in line order without a sort.
            LineParser(line, words, options, script).run();
        }
    });
    return script;
}

std::string formatError(const std::string& file, const ParseError& error) {
    return file + ":" + std::to_string(error.line) + ": " + error.reason;
}

std::vector<std::string> errorReport(const std::string& file, const std::vector<ParseError>& errors) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < errors.size() && i < kMaxReportedErrors; ++i) lines.push_back(formatError(file, errors[i]));
    // 23 errors give 20 lines and then "3 more errors not shown"; 21 end with "1 more error not
    // shown".
    if (errors.size() > kMaxReportedErrors) {
        size_t rest = errors.size() - kMaxReportedErrors;
        lines.push_back(file + ": " + std::to_string(rest) + (rest == 1 ? " more error" : " more errors") +
                        " not shown");
    }
    return lines;
}

const char* commandName(CommandKind kind) {
    // With no default label, compilers that warn about unhandled enumerators point here when a
    // command kind is added; the "?" below remains for values outside the enum.
    switch (kind) {
        case CommandKind::Wait: return "wait";
        case CommandKind::Tap: return "tap";
        case CommandKind::Down: return "down";
        case CommandKind::Move: return "move";
        case CommandKind::Up: return "up";
        case CommandKind::Drag: return "drag";
        case CommandKind::TapNode: return "tap-node";
        case CommandKind::DragNode: return "drag-node";
        case CommandKind::KeyBack: return "key";
        case CommandKind::Host: return "host";
        case CommandKind::Screenshot: return "screenshot";
        case CommandKind::ExpectScene: return "expect-scene";
        case CommandKind::ExpectVisible: return "expect-visible";
        case CommandKind::ExpectHidden: return "expect-hidden";
    }
    return "?";
}

// These spellings repeat the table in hostLine(), so a renamed or added event has to be changed in
// both places.
const char* hostEventName(HostEvent event) {
    switch (event) {
        case HostEvent::BannerSuccess: return "banner-success";
        case HostEvent::BannerClose: return "banner-close";
        case HostEvent::InterstitialSuccess: return "interstitial-success";
        case HostEvent::InterstitialClose: return "interstitial-close";
        case HostEvent::AppList: return "app-list";
    }
    return "?";
}

}  // namespace mivo::scenario
