// Feeds arbitrary bytes to the layout reader: parsing, building the node tree and playing its
// timeline. Pictures and particle files are dropped before building so that a run touches no files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Log.h"
#include "ui/LayoutReader.h"

namespace {

void dropFiles(petal::LayoutNodeDesc& d) {
    d.picture.clear();
    d.file.clear();
    for (auto& c : d.children) dropFiles(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto doc = petal::LayoutReader::parse(text, "fuzz.csb");
    if (!doc) return 0;
    dropFiles(doc->root);
    petal::RefPtr<petal::Node> root = petal::LayoutReader::build(*doc, "fuzz.csb");
    if (root) {
        if (petal::Timeline* tl = petal::LayoutReader::getTimeline(root.get())) {
            tl->playOnce();
            tl->stop();
        }
    }
    return 0;
}
