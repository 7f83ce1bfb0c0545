// Names that the files of an art pack give for other files of the same pack (a layout's pictures
// and particle files, a particle file's picture). Such a name must stay inside the pack: the
// readers refuse it before anything is looked up. Paths that the engine or a host gives (a font,
// the pack's own folder, a file named on the command line) are not pack names and are not checked.
// Header only, so that tools which check packs without the engine apply the same rule.
#pragma once

#include <string_view>

namespace petal {

// Why `name` cannot name a file inside the pack, or null when it can. An empty name (no file given)
// is not a problem here. Refused: an absolute name, a backslash, and an empty, "." or ".." part.
inline const char* packNameProblem(std::string_view name) {
    if (name.empty()) return nullptr;
    if (name.front() == '/') return "is absolute";
    if (name.find('\\') != std::string_view::npos) return "holds a backslash";
    for (size_t start = 0;;) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty()) return "holds an empty part";
        if (part == ".") return "holds a \".\" part";
        if (part == "..") return "holds a \"..\" part";
        if (slash == std::string_view::npos) return nullptr;
        start = slash + 1;
    }
}

}  // namespace petal
