// Feeds arbitrary bytes to the picture decoder: it must refuse or decode, never crash, and never
// produce a picture beyond the size limits.
#include <cstdlib>

#include "core/Log.h"
#include "render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    auto img = petal::Image::createFromMemory(data, size, "fuzz");
    if (img) {
        if (img->getWidth() > petal::Image::kMaxDimension || img->getHeight() > petal::Image::kMaxDimension ||
            img->getDataLen() != size_t(img->getWidth()) * size_t(img->getHeight()) * 4)
            std::abort();
        // Re-encoding is checked on small pictures only: large ones would slow the run to a crawl.
        if (img->getWidth() * img->getHeight() <= 256 * 256 && img->encodePNG().empty()) std::abort();
    }
    return 0;
}
