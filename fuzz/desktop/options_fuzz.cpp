// Any bytes as the mivo program's command line (arguments separated by NUL bytes): parsing gives an
// error or options within their limits, and every path option comes out absolute.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    mivo::OptionsResult r = mivo::parseOptions(args);
    if (!r.ok() || r.options.help) return 0;
    mivo::Options& o = r.options;
    if (o.width < 64 || o.width > 4096 || o.height < 64 || o.height > 4096) std::abort();
    if (o.safeTop < 0 || o.safeTop * 2 > o.height) std::abort();
    if (o.serviceUrl && o.offline) std::abort();
    if (o.headless != !o.scriptPath.empty() || o.headless != !o.outDir.empty()) std::abort();
    std::string error;
    if (!mivo::makePathsAbsolute(o, error)) std::abort();
    for (const std::string* p : {&o.dataDir, &o.assetsDir, &o.picturesDir, &o.scriptPath, &o.outDir})
        if (!p->empty() && (*p)[0] != '/') std::abort();
    return 0;
}
