// mivo-catalogue-publish --base-url URL --out DIR [--data DIR]
// Lays a catalogue out for a static web server: the list answers with absolute picture URLs on
// URL, the policy answers, and the pictures, under the request paths the game uses.
#include <cstdio>
#include <string>
#include <vector>

#include "Publish.h"

int main(int argc, char** argv) {
    mivo::PublishOptions options;
    std::string why;
    if (!mivo::parsePublishArgs(std::vector<std::string>(argv + 1, argv + argc), options, why)) {
        std::fprintf(stderr, "mivo-catalogue-publish: %s\n", why.c_str());
        std::fprintf(stderr, "usage: mivo-catalogue-publish --base-url URL --out DIR [--data DIR]\n");
        return 2;
    }
    int written = mivo::publishCatalogue(options, why);
    if (written < 0) {
        std::fprintf(stderr, "mivo-catalogue-publish: %s\n", why.c_str());
        return 1;
    }
    std::printf("wrote %d files into %s for %s\n", written, options.outDir.c_str(), options.baseUrl.c_str());
    return 0;
}
