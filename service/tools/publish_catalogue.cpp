// mivo-catalogue-publish --base-url URL --out DIR [--data DIR]
// Lays a catalogue out for a static web server: the list answers with absolute picture URLs on
// URL, the policy answers, and the pictures, under the request paths the game uses.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Catalogue.h"
#include "service/DemoService.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because an output stream makes no directories itself. The
// error code is left unread: if a folder could not be made, the open fails, the stream goes into
// its failed state and the result is false.
bool writeFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Works on the path text alone, so both arguments must already be canonical. For root /a/b, the
// path /a/b/c gives "c" and passes, while /a/x gives "../x" and is refused. The root itself gives
// "." and counts as under.
bool isUnder(const fs::path& root, const fs::path& p) {
    auto rel = p.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

bool isHttpBase(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.compare(0, n, scheme) == 0) return url.size() > n && url[n] != '/';
    }
    return false;
}

// Returns 2 so that main can pass it on as the exit status, which keeps a wrong command line apart
// from the 1 used when publishing fails.
int usage(const std::string& why) {
    std::fprintf(stderr, "mivo-catalogue-publish: %s\n", why.c_str());
    std::fprintf(stderr, "usage: mivo-catalogue-publish --base-url URL --out DIR [--data DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string base, outDir, data;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        // Both --out=DIR and --out DIR are accepted. The split is at the first equals sign, so a
        // value may hold more of them; a repeated option keeps its last value.
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return usage(arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown option '" + arg + "'");
        }
        if (arg == "--base-url") base = value;
        else if (arg == "--out") outDir = value;
        else if (arg == "--data") data = value;
        else return usage("unknown option '" + arg + "'");
    }
    if (base.empty() || outDir.empty()) return usage("--base-url and --out are needed");
    // Checked before the trailing slashes are trimmed. It proves that a character other than a
    // slash follows the scheme, so the trimming cannot eat into the scheme.
    if (!isHttpBase(base)) return usage("--base-url wants an http:// or https:// address, got '" + base + "'");
    if (data.empty()) data = mivo::defaultCatalogueDir();
    while (!base.empty() && base.back() == '/') base.pop_back();
    mivo::Catalogue catalogue(data);
    fs::path out = outDir;
    std::error_code ec;
    // Resolved once, so that the link check below compares two canonical paths.
    fs::path root = fs::canonical(data, ec);
    if (ec) {
        std::fprintf(stderr, "mivo-catalogue-publish: catalogue folder not found: %s\n", data.c_str());
        return 1;
    }
    int written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = entry.path().lexically_relative(root);
        std::string name = rel.string();
        // The name is the whole relative path, so this skips the stamp at the top of the catalogue
        // only.
        if (name == ".stamp") continue;
        if (rel.has_parent_path() == false && name.rfind("applist-", 0) == 0 && rel.extension() == ".json") {
            // "applist-" is 8 characters long: applist-x.json has the stem applist-x, which leaves
            // the type x and is written as appList-x.json.
            std::string type = rel.stem().string().substr(8);
            auto body = catalogue.appList(type, base);
            if (!body) {
                std::fprintf(stderr, "mivo-catalogue-publish: %s is not a list file\n", name.c_str());
                return 1;
            }
            if (!writeFile(out / "port/api" / ("appList-" + type + ".json"), *body)) return 1;
        } else if (rel.has_parent_path() == false && name.rfind("policy-", 0) == 0 && rel.extension() == ".html") {
            std::string type = rel.stem().string().substr(7);
            auto body = catalogue.policy(type);
            // The empty answer is tested first, so the body is dereferenced only when there is
            // one.
            if (!body || !writeFile(out / "port/api" / ("protocal-" + type + ".json"), *body)) return 1;
        } else {
            fs::path real = fs::canonical(entry.path(), ec);
            if (ec || !isUnder(root, real)) continue;   // links that lead out of the catalogue
            // An error here is overwritten by the copy below, which fails in turn when the folder
            // is missing.
            fs::create_directories((out / rel).parent_path(), ec);
            fs::copy_file(real, out / rel, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "mivo-catalogue-publish: cannot copy %s\n", name.c_str());
                return 1;
            }
        }
        ++written;
    }
    std::printf("wrote %d files into %s for %s\n", written, out.c_str(), base.c_str());
    return 0;
}
