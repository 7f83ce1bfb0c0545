// Feeds arbitrary bytes to the layout reader: parsing, building the node tree and playing its
// timeline. Names of pictures and particle files stay in the input and are looked up in a small
// pack of this folder (a picture "a.png", a particle file "fx.plist" that uses it), so the fuzzer
// reaches loading as well as the refusal of names that would leave the pack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "ui/LayoutReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    // Every input starts from the same lookup state: the names reported missing are forgotten, so
    // a long run does not gather them.
    petal::FileUtils* files = petal::FileUtils::getInstance();
    files->reset();
    files->setResourceRoot(LAYOUT_FUZZ_PACK);
    std::string text(reinterpret_cast<const char*>(data), size);
    auto doc = petal::LayoutReader::parse(text, "fuzz.csb");
    if (!doc) return 0;
    petal::RefPtr<petal::Node> root = petal::LayoutReader::build(*doc, "fuzz.csb");
    if (root) {
        if (petal::Timeline* tl = petal::LayoutReader::getTimeline(root.get())) {
            tl->playOnce();
            tl->stop();
        }
    }
    return 0;
}
