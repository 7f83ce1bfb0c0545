// The layout reader: builds a node tree from a layout file (our JSON format, docs/layout-format.md).
// Every screen is loaded through it. Node names and tags are kept exactly, since callers look nodes up
// by them. Problems are logged with the file, the node's name path and the reason; a file that cannot
// be used gives null, a node of unknown kind is left out, a missing picture leaves an empty sprite of
// the declared size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/Node.h"
#include "core/Ref.h"
#include "ui/LayoutDocument.h"
#include "ui/Timeline.h"

namespace petal {

class LayoutReader {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr size_t kMaxFileSize = 16u << 20;
    static constexpr int kMaxDepth = 64;  // nesting of "children"

    // Reads `path` through FileUtils and builds its tree; null (and a log line) on error. If the file
    // holds a timeline, it is kept on the returned root (getTimeline).
    static RefPtr<Node> load(const std::string& path);

    // The same from text in memory; `fileForLogs` names the source in log lines.
    static RefPtr<Node> loadFromString(const std::string& text, const std::string& fileForLogs);

    // The two steps of loading, for tools that check layouts without building nodes.
    static std::optional<LayoutDocument> parse(const std::string& text, const std::string& fileForLogs);
    static RefPtr<Node> build(const LayoutDocument& doc, const std::string& fileForLogs);

    // The timeline of a root returned by load(), or null if its file had none.
    static Timeline* getTimeline(Node* root);
};

}  // namespace petal
