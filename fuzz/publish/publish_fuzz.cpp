// Any bytes as mivo-catalogue-publish's inputs: its command line (arguments separated by "\n")
// and, after a NUL each, a list file's type (the part of its name after "applist-"), the list file
// and the policy text. A bad command line is refused with a reason; the catalogue is then published
// (for the given base address when it was accepted, else a fixed one) into a folder of the run's
// own: every file lands inside it, every list answer is JSON whose relative picture paths became
// addresses on the base, or the list is refused with a reason.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Publish.h"

namespace {

namespace fs = std::filesystem;

std::string makeFolder() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/publish-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1) parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

bool isUnder(const fs::path& root, const fs::path& p) {
    auto rel = p.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        static std::string folder = makeFolder();
        std::atexit([] { fs::remove_all(folder); });
        return fs::path(folder);
    }();
    std::vector<std::string> parts = split(std::string(reinterpret_cast<const char*>(data), size), '\0');
    parts.resize(4);
    std::vector<std::string> args = split(parts[0], '\n');
    if (parts[0].empty()) args.clear();

    mivo::PublishOptions options;
    std::string why;
    bool accepted = mivo::parsePublishArgs(args, options, why);
    if (accepted != why.empty()) std::abort();
    if (accepted && (!mivo::isHttpBase(options.baseUrl) || options.baseUrl.back() == '/')) std::abort();
    // Only the base address is taken from the input: the folders are the run's own.
    if (!accepted) options.baseUrl = "https://promo.example.com";
    const fs::path catalogue = root / "data", out = root / "out";
    std::error_code ec;
    fs::remove_all(catalogue, ec);
    fs::remove_all(out, ec);
    fs::create_directories(catalogue / "icons", ec);
    std::string type = parts[1];
    if (type.empty() || type.find('/') != std::string::npos || type.size() > 64) type = "1";
    std::ofstream(catalogue / ("applist-" + type + ".json"), std::ios::binary) << parts[2];
    std::ofstream(catalogue / "policy-1.html", std::ios::binary) << parts[3];
    std::ofstream(catalogue / "icons" / "a.png", std::ios::binary) << "\x89PNG";
    fs::create_symlink("/etc/hostname", catalogue / "icons" / "out.png", ec);
    options.dataDir = catalogue.string();
    options.outDir = out.string();

    why.clear();
    int written = mivo::publishCatalogue(options, why);
    if (written < 0) {
        if (why.empty()) std::abort();
        return 0;
    }
    const fs::path outRoot = fs::weakly_canonical(out, ec);
    for (const auto& entry : fs::recursive_directory_iterator(out, ec)) {
        if (!isUnder(outRoot, fs::weakly_canonical(entry.path(), ec))) std::abort();
        if (entry.path().filename() == "out.png") std::abort();  // a link out of the catalogue was followed
        if (!entry.is_regular_file() || entry.path().parent_path().filename() != "api") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) std::abort();
        if (entry.path().filename().string().rfind("appList-", 0) != 0) continue;
        const auto* apps = doc.contains("data") && doc["data"].is_object() && doc["data"].contains("apps")
                               ? &doc["data"]["apps"]
                               : nullptr;
        if (!apps || !apps->is_array()) continue;
        for (const auto& app : *apps) {
            if (!app.is_object()) continue;
            for (const char* key : {"app_image", "ac_image1", "ac_image2"}) {
                if (!app.contains(key) || !app[key].is_string()) continue;
                const std::string v = app[key].get<std::string>();
                if (!v.empty() && v.find("://") == std::string::npos) std::abort();  // still relative
            }
        }
    }
    return 0;
}
