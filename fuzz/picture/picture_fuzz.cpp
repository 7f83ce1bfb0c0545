// Feeds arbitrary bytes to the picture decoder: it must refuse or decode, never crash, and never
// produce a picture beyond the size limits. The seed corpus (corpus/: a PNG with alpha, an indexed
// PNG, a JPEG) and the dictionary let mutations get past the header checks into the PNG and JPEG
// decoders; with MIVO_FUZZ_STATS set, the run ends by saying how many inputs reached them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Log.h"
#include "render/Image.h"

namespace {

struct Stats {
    long inputs = 0, refusedEarly = 0, decoderFailed = 0, decoded = 0;
};

Stats& stats() {
    static Stats s;
    return s;
}

// The refusals that come before the decoder is called (see Image::decode).
bool isEarlyRefusal(const std::string& line) {
    for (const char* part : {": no data", "exceed the limit", "not a PNG or JPEG picture", "exceeds the limit"})
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool earlyRefusal = false;
    static bool quiet = [] {
        petal::setLogSink([](petal::LogLevel, const std::string&, const std::string& line) {
            if (isEarlyRefusal(line)) earlyRefusal = true;
        });
        if (std::getenv("MIVO_FUZZ_STATS")) {
            std::atexit([] {
                const Stats& s = stats();
                std::fprintf(stderr, "picture_fuzz: %ld inputs: %ld refused before decoding, %ld reached the decoder "
                             "(%ld decoded, %ld refused by it)\n",
                             s.inputs, s.refusedEarly, s.decoded + s.decoderFailed, s.decoded, s.decoderFailed);
            });
        }
        return true;
    }();
    (void)quiet;
    earlyRefusal = false;
    ++stats().inputs;
    auto img = petal::Image::createFromMemory(data, size, "fuzz");
    if (img) {
        ++stats().decoded;
        if (img->getWidth() > petal::Image::kMaxDimension || img->getHeight() > petal::Image::kMaxDimension ||
            img->getDataLen() != size_t(img->getWidth()) * size_t(img->getHeight()) * 4)
            std::abort();
        // Re-encoding is checked on small pictures only: large ones would slow the run to a crawl.
        if (img->getWidth() * img->getHeight() <= 256 * 256 && img->encodePNG().empty()) std::abort();
    } else if (earlyRefusal) {
        ++stats().refusedEarly;
    } else {
        ++stats().decoderFailed;
    }
    return 0;
}
