/*
 * Reads a publishing command line and lays a catalogue folder out as files on disk.
 * parsePublishArgs comes first: it leaves a checked base address without trailing slashes, and
 * publishCatalogue uses that address without testing it again. publishCatalogue walks the folder,
 * has Catalogue build the answers for top-level list and policy files, and copies other files as
 * they are. A failure stops the walk, and what was written before it stays in the output folder.
 */
#include "Publish.h"

#include <filesystem>
#include <fstream>

#include "Catalogue.h"
#include "service/DemoService.h"

namespace mivo {

namespace fs = std::filesystem;

namespace {

// The error from creating folders is not looked at: if the folder is missing, the stream fails to
// open and the result is false.
bool writeFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Compares whole path components: with root /a/b, the path /a/bc/x gives ../bc/x and is outside.
// Links are not followed here, so both paths must be canonical already.
bool isUnder(const fs::path& root, const fs::path& p) {
    auto rel = p.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

bool isHttpBase(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.compare(0, n, scheme) == 0) return url.size() > n && url[n] != '/';
    }
    return false;
}

bool parsePublishArgs(const std::vector<std::string>& args, PublishOptions& options, std::string& why) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            why = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown option '" + arg + "'";
            return false;
        }
        if (arg == "--base-url") {
            options.baseUrl = value;
        } else if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--data") {
            options.dataDir = value;
        } else {
            why = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Checked after the loop, so options may come in any order and "--out=" counts as missing.
    if (options.baseUrl.empty() || options.outDir.empty()) {
        why = "--base-url and --out are needed";
        return false;
    }
    if (!isHttpBase(options.baseUrl)) {
        why = "--base-url wants an http:// or https:// address, got '" + options.baseUrl + "'";
        return false;
    }
    while (!options.baseUrl.empty() && options.baseUrl.back() == '/') options.baseUrl.pop_back();
    return true;
}

int publishCatalogue(const PublishOptions& options, std::string& why) {
    const std::string data = options.dataDir.empty() ? defaultCatalogueDir() : options.dataDir;
    Catalogue catalogue(data);
    fs::path out = options.outDir;
    std::error_code ec;
    fs::path root = fs::canonical(data, ec);
    if (ec) {
        why = "catalogue folder not found: " + data;
        return -1;
    }
    int written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = entry.path().lexically_relative(root);
        std::string name = rel.string();
        if (name == ".stamp") continue;
        // The list and policy files become the answers to their requests.
        const bool list = name.rfind("applist-", 0) == 0 && rel.extension() == ".json";
        const bool policy = name.rfind("policy-", 0) == 0 && rel.extension() == ".html";
        // The parent test is needed because a file such as applist-a/b.json also has the prefix
        // and the extension, yet is only copied.
        if (!rel.has_parent_path() && (list || policy)) {
            // Cuts the prefix, 8 characters for "applist-" and 7 for "policy-": applist-x.json
            // gives type "x" and is written as appList-x.json.
            std::string type = rel.stem().string().substr(list ? 8 : 7);
            auto body = list ? catalogue.appList(type, options.baseUrl) : catalogue.policy(type);
            if (!body) {
                why = name + (list ? " is not a list file" : " is not a policy file");
                return -1;
            }
            fs::path answer = out / "port/api" / ((list ? "appList-" : "protocal-") + type + ".json");
            if (!writeFile(answer, *body)) {
                why = "cannot write " + answer.string();
                return -1;
            }
        } else {
            fs::path real = fs::canonical(entry.path(), ec);
            if (ec || !isUnder(root, real)) continue;  // links that lead out of the catalogue
            // An error here is overwritten by the copy's own, which fails if the folder is
            // missing.
            fs::create_directories((out / rel).parent_path(), ec);
            fs::copy_file(real, out / rel, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                why = "cannot copy " + name;
                return -1;
            }
        }
        ++written;
    }
    return written;
}

}  // namespace mivo
