// mivo-contact-sheet OUT.png [--title TEXT] [--columns N] [--width PX] PICTURE...
// Writes one picture holding every PICTURE shrunk to PX wide (180 by default), N to a row (10),
// each labelled with its file name, under the title. Exit 1 when a picture cannot be read or the
// sheet cannot be written, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ContactSheet.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: mivo-contact-sheet OUT.png [--title TEXT] [--columns N] [--width PX] PICTURE...\n");
    return 2;
}

bool number(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    mivo::sheet::SheetOptions options;
    std::string out;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--title") && more)
            options.title = argv[++i];
        else if (!std::strcmp(argv[i], "--columns") && more) {
            if (!number(argv[++i], 1, 100, options.columns)) return usage();
        } else if (!std::strcmp(argv[i], "--width") && more) {
            if (!number(argv[++i], 16, 2000, options.thumbWidth)) return usage();
        } else if (argv[i][0] == '-' && argv[i][1] == '-')
            return usage();
        else if (out.empty())
            out = argv[i];
        else
            files.push_back(argv[i]);
    }
    if (out.empty() || files.empty()) return usage();

    std::vector<mivo::sheet::SheetPicture> pictures;
    for (const std::string& file : files) {
        std::string error;
        petal::RefPtr<petal::Image> img = mivo::sheet::readPicture(file, error);
        if (!img) {
            std::fprintf(stderr, "mivo-contact-sheet: %s: %s\n", file.c_str(), error.c_str());
            return 1;
        }
        std::string label = file.substr(file.find_last_of('/') + 1);
        if (label.size() > 4 && label.compare(label.size() - 4, 4, ".png") == 0) label.resize(label.size() - 4);
        pictures.push_back({label, img});
    }
    petal::RefPtr<petal::Image> sheet = mivo::sheet::drawSheet(pictures, options);
    if (!sheet || !sheet->saveToPNG(out)) {
        std::fprintf(stderr, "mivo-contact-sheet: %s: cannot write the sheet\n", out.c_str());
        return 1;
    }
    return 0;
}
