// mivo-asset-lint DIR: one line per problem of the art pack in DIR; exit 1 if there is any.
// Warnings (lines starting "warning: ") follow and never change the exit status.
// mivo-asset-lint --render OUT DIR: also renders every layout at 720 x 1280 into OUT.
#include <cstdio>
#include <cstring>
#include <string>

#include "PackLint.h"

int main(int argc, char** argv) {
    std::string render, dir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--render") && i + 1 < argc)
            render = argv[++i];
        else if (argv[i][0] != '-' && dir.empty())
            dir = argv[i];
        else
            dir.clear(), i = argc;
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: mivo-asset-lint [--render OUT] DIR\n");
        return 2;
    }
    std::vector<std::string> problems = mivo::lint::lintPack(dir);
    if (!render.empty())
        for (const std::string& p : mivo::lint::renderPack(dir, render, 720, 1280)) problems.push_back(p);
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    // Warnings are printed after the problems and leave the exit status alone.
    for (const std::string& w : mivo::lint::lintWarnings(dir)) std::printf("%s\n", w.c_str());
    return problems.empty() ? 0 : 1;
}
