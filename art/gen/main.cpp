// mivo-artgen OUT [--lame PATH] [--jobs N]: writes the whole placeholder art pack into OUT.
// The output is the same, byte for byte, on every run: fixed seeds, no time stamps.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "Art.h"
#include "ArtContract.h"
#include "Layouts.h"
#include "Particles.h"
#include "Sounds.h"

namespace fs = std::filesystem;
using namespace mivo;

namespace {

// Where a picture named without a folder lives: the "common" search path.
std::string packPath(const std::string& name) {
    // Folder creation and picture writing both go through here, so they agree: "kefu/a.png" stays
    // as it is, "a.png" becomes "common/a.png".
    if (name.find('/') != std::string::npos) return name;
    return "common/" + name;
}

// Runs f(0) to f(n - 1) on `jobs` threads and returns once all are done. Calls overlap in no fixed
// order, so f may write only to its own index's output or to atomics. With jobs below 1 nothing
// would run.
template <class F>
void parallelFor(size_t n, int jobs, F f) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < jobs; ++t)
        pool.emplace_back([&] {
            // fetch_add hands each index to exactly one thread, so a slow item holds up only the
            // thread that drew it. A thread stops at its first index past the end: with n = 3 and
            // 2 jobs, next finishes at 5.
            for (size_t i; (i = next.fetch_add(1)) < n;) f(i);
        });
    for (auto& th : pool) th.join();
}

bool resolvable(const fs::path& root, const std::string& name) {
    if (fs::is_regular_file(root / name)) return true;
    for (const std::string& s : art::searchPaths())
        if (fs::is_regular_file(root / s / name)) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, lame = "lame";
    int jobs = (int)std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--lame") && i + 1 < argc)
            lame = argv[++i];
        else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (argv[i][0] != '-' && out.empty())
            out = argv[i];
        else {
            std::fprintf(stderr, "usage: mivo-artgen OUT [--lame PATH] [--jobs N]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: mivo-artgen OUT [--lame PATH] [--jobs N]\n");
        return 2;
    }
    fs::path root(out);
    std::error_code ec;
    fs::create_directories(root, ec);

    artgen::Registry reg;
    artgen::addFacePictures(reg);
    artgen::addToolPictures(reg);
    artgen::addDressPictures(reg);
    artgen::addUiPictures(reg);
    artgen::addBackgroundPictures(reg);
    artgen::fitCutoutPictures(reg);

    std::set<fs::path> dirs{root / "common", root / "sound", root / "particle", root / "moregames", root / "apps",
                            root / "yinsizhengce_res"};
    for (const auto& j : reg.jobs()) dirs.insert((root / packPath(j.name)).parent_path());
    for (const auto& s : {"yinsizhengce", "yinsizhengcekuang", "rateus", "pingfen_res", "kefu", "printscreen"})
        dirs.insert(root / s);
    for (const auto& d : dirs) fs::create_directories(d, ec);

    std::atomic<int> failures{0};
    const auto& pj = reg.jobs();
    parallelFor(pj.size(), jobs, [&](size_t i) {
        if (!artgen::renderPicture(pj[i], (root / packPath(pj[i].name)).string())) {
            std::fprintf(stderr, "mivo-artgen: cannot write %s\n", pj[i].name.c_str());
            ++failures;
        }
    });
    artgen::writeLayouts(root.string(), reg);
    artgen::writeParticles(root.string());
    std::vector<artgen::SoundJob> sounds = artgen::makeSounds();
    parallelFor(sounds.size(), jobs, [&](size_t i) {
        if (!artgen::encodeMp3(sounds[i], (root / sounds[i].name).string(), lame)) ++failures;
    });

    // The pack must hold every file the game names.
    for (const art::RequiredFile& f : art::requiredFiles())
        if (!resolvable(root, f.name)) {
            std::fprintf(stderr, "mivo-artgen: required file %s was not written\n", f.name.c_str());
            ++failures;
        }
    if (failures) return 1;
    std::printf("mivo-artgen: wrote %zu pictures, %zu sounds into %s\n", pj.size(), sounds.size(), out.c_str());
    return 0;
}
