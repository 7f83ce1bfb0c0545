/*
 * Reads the "# name: value" lines of a script and splits text into words much as a shell does.
 * readDirectives checks each value as it meets it and gathers errors with their line numbers, so
 * one bad line doesn't hide the next. splitShellWords works on its own and stops at its first
 * error.
 */
#include "scenario/Directives.h"

namespace mivo::scenario {

namespace {

// A newline is not blank here, so splitShellWords would keep one as part of a word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into the same text, which must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A script named by another one, or a picture: a plain file name (scripts named are in the same
// folder; pictures are in the run's folder).
bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and count as control
    // characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

Directives readDirectives(std::string_view text) {
    Directives out;
    forEachLine(text, [&](int line, std::string_view content) {
        if (content.empty() || content[0] != '#') return;
        std::string_view rest = content.substr(1);
        while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
        // Only the first colon divides: "# args: a:b" has the value "a:b". Without a colon the
        // name is empty and the line is a plain comment, as is one with an unknown name.
        size_t colon = rest.find(':');
        std::string_view name = colon == std::string_view::npos ? std::string_view{} : rest.substr(0, colon);
        std::string value(colon == std::string_view::npos ? std::string_view{} : trim(rest.substr(colon + 1)));
        auto fail = [&](std::string reason) { out.errors.push_back({line, std::move(reason)}); };
        auto once = [&](std::optional<Directive>& slot, const char* what) {
            // The first line wins; a repeat is reported and its value dropped.
            if (slot)
                fail(std::string("a second '# ") + what + ":' line (the first is line " + std::to_string(slot->line) +
                     ")");
            else
                slot = Directive{line, value};
        };
        if (name == "args") {
            out.args.push_back({line, value});
        } else if (name == "service") {
            // Checked before the slot is filled, so a bad value doesn't make a later good line a
            // repeat.
            if (value != "live" && value != "offline")
                fail("'# service: " + value + "': expected live or offline");
            else
                once(out.service, "service");
        } else if (name == "after" || name == "then") {
            if (!isPlainName(value))
                fail("'# " + std::string(name) + ": " + value + "': expected the file name of a script in the same folder");
            else
                once(name == "after" ? out.after : out.then, name == "after" ? "after" : "then");
        } else if (name == "expect-picture") {
            if (!isPlainName(value))
                fail("'# expect-picture: " + value + "': expected a plain file name");
            else
                out.pictures.push_back({line, value});
        }
    });
    return out;
}

bool splitShellWords(std::string_view text, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string word;
        while (i < text.size() && !isBlank(text[i])) {
            char c = text[i];
            if (c == '\'' || c == '"') {
                size_t close = text.find(c, i + 1);
                if (close == std::string_view::npos) {
                    error = std::string("an open ") + (c == '\'' ? "single" : "double") + " quote";
                    return false;
                }
                // Quoted text is taken as it stands, backslashes included, and joins the word
                // around it.
                word.append(text.substr(i + 1, close - i - 1));
                i = close + 1;
            } else if (c == '\\' && i + 1 < text.size()) {
                word += text[i + 1];
                i += 2;
            } else {
                // Also takes a backslash at the very end, which has nothing to escape.
                word += c;
                ++i;
            }
        }
        // Pushed even when empty, so '' gives an empty word.
        words.push_back(std::move(word));
    }
    return true;
}

}  // namespace mivo::scenario
