// Any bytes as one file of an art pack, read by mivo-asset-lint's readers: the first byte picks the
// kind (layout, particle file, picture, sound), the second which of the contract's files of that
// kind it is, the rest is the file. The layout reader and the picture loader read it directly, then
// the whole pack is checked: problems come back as lines, never as a crash or a sanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ArtContract.h"
#include "PackLint.h"

namespace {

namespace fs = std::filesystem;

std::string makeFolder() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/asset-lint-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

// Visits every node of a layout the reader built, as the lint's checks do.
void walk(const mivo::lint::Pack& pack, const mivo::lint::LNode& n, int depth) {
    (void)mivo::lint::contentSize(pack, n);
    if (depth > 64) return;
    for (const auto& c : n.children) walk(pack, c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using mivo::art::FileKind;
    static const std::string dir = [] {
        static std::string folder = makeFolder();
        std::atexit([] { fs::remove_all(folder); });
        return folder;
    }();
    static const std::map<FileKind, std::vector<std::string>> byKind = [] {
        std::map<FileKind, std::vector<std::string>> m;
        for (const auto& f : mivo::art::requiredFiles()) m[f.kind].push_back(f.name);
        return m;
    }();
    static std::string previous;
    if (size < 2) return 0;
    const FileKind kinds[] = {FileKind::Layout, FileKind::Particle, FileKind::Picture, FileKind::Sound};
    const FileKind kind = kinds[data[0] % 4];
    auto it = byKind.find(kind);
    if (it == byKind.end() || it->second.empty()) return 0;
    const std::string& name = it->second[data[1] % it->second.size()];

    std::error_code ec;
    if (!previous.empty()) fs::remove(fs::path(dir) / previous, ec);
    fs::path path = fs::path(dir) / name;
    fs::create_directories(path.parent_path(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    previous = name;

    mivo::lint::Pack pack(dir);
    if (kind == FileKind::Layout) {
        std::vector<std::string> problems;
        if (auto layout = pack.layout(name, problems)) {
            walk(pack, layout->root, 0);
            (void)mivo::lint::findPath(layout->root, "a/b/c");
        } else if (problems.empty()) {
            std::abort();  // a layout refused without a word
        }
    } else if (kind == FileKind::Picture) {
        if (auto picture = mivo::lint::loadPicture(path.string())) {
            if (picture->w < 0 || picture->h < 0 || picture->rgba.size() != size_t(picture->w) * size_t(picture->h) * 4)
                std::abort();
            (void)mivo::lint::edgesClear(*picture);
        }
    }
    for (const std::string& line : mivo::lint::lintPack(dir))
        if (line.empty()) std::abort();
    return 0;
}
