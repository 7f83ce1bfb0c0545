/*
 * Answers requests for lists, policy texts and pictures from files in one folder. A list or policy
 * request passes its type through the digit check, becomes a file name, is read with a size limit
 * and leaves as JSON text; list texts also get their picture paths rewritten. Picture requests go
 * through file(), which checks the path as text and then again after links are resolved. Nothing
 * is cached, so an edited file shows up in the next answer, and each kind of refusal ends in the
 * same nullopt.
 */
#include "Catalogue.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace mivo {
namespace fs = std::filesystem;

namespace {

// Catalogue files are small; anything bigger is refused rather than read into memory.
constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;

// Nullopt covers a missing file, a folder or other special file, and one above the limit. An empty
// file is not a failure: it comes back as an empty string.
std::optional<std::string> readSmallFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return out.str();
}

// The extension is lowercased first, so "A.PNG" also becomes image/png. The cast to unsigned char
// is needed because std::tolower is undefined for negative char values.
std::string contentTypeFor(const fs::path& path) {
    std::string ext = path.extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

bool isAbsoluteUrl(const std::string& s) { return s.find("://") != std::string::npos; }

}  // namespace

// The type becomes part of a file name, so allowing digits alone keeps separators and dots out of
// it. An empty type fails here too.
bool isCatalogueType(const std::string& type) {
    if (type.empty() || type.size() > 3) return false;
    for (char c : type)
        if (c < '0' || c > '9') return false;
    return true;
}

// Works byte by byte: a space (0x20) has high half 2 and low half 0 and becomes "%20". A "%" is
// encoded as well, so a path that is already encoded would be encoded twice. The loop variable
// must be unsigned, or bytes above 127 would give negative indexes into hex.
std::string encodeUrlPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> absoluteListUrls(const std::string& listText, const std::string& baseUrl) {
    // The ordered variant keeps the keys in the order of the file. With exceptions turned off, a
    // syntax error gives a discarded value instead of a throw.
    auto doc = nlohmann::ordered_json::parse(listText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto data = doc.find("data");
    if (data == doc.end() || !data->is_object()) return std::nullopt;
    auto apps = data->find("apps");
    if (apps == data->end() || !apps->is_array()) return std::nullopt;
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    for (auto& app : *apps) {
        if (!app.is_object()) continue;
        for (const char* key : {"app_image", "ac_image1", "ac_image2"}) {
            auto it = app.find(key);
            if (it == app.end() || !it->is_string()) continue;
            std::string value = it->get<std::string>();
            if (value.empty() || isAbsoluteUrl(value)) continue;
            while (!value.empty() && value.front() == '/') value.erase(value.begin());
            *it = base + "/" + encodeUrlPath(value);
        }
    }
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<std::string> Catalogue::appList(const std::string& type, const std::string& baseUrl) const {
    if (!isCatalogueType(type)) return std::nullopt;
    auto text = readSmallFile(fs::path(dir_) / ("applist-" + type + ".json"));
    if (!text) return std::nullopt;
    return absoluteListUrls(*text, baseUrl);
}

std::optional<std::string> Catalogue::policy(const std::string& type) const {
    if (!isCatalogueType(type)) return std::nullopt;
    auto text = readSmallFile(fs::path(dir_) / ("policy-" + type + ".html"));
    if (!text) return std::nullopt;
    nlohmann::ordered_json doc;
    doc["data"]["p_content"] = *text;
    // The policy file may hold bytes that are not valid UTF-8. The replace handler writes a
    // substitute character for them, where the default handler would throw.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<CatalogueFile> Catalogue::file(const std::string& urlPath) const {
    // Only plain names joined by "/": no empty, "." or ".." parts, no back slashes or NUL bytes.
    std::vector<std::string> parts;
    std::string part;
    std::string rest = urlPath;
    // Only one leading slash is dropped, so "//a.png" leaves an empty first part and is refused
    // below.
    if (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    if (rest.empty()) return std::nullopt;
    std::istringstream split(rest);
    while (std::getline(split, part, '/')) {
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return std::nullopt;
        parts.push_back(part);
    }
    // getline gives no empty last part for "icons/", so the trailing slash needs this check of its
    // own.
    if (rest.back() == '/') return std::nullopt;

    std::error_code ec;
    // The root is resolved as well, because the comparison below needs both paths free of links;
    // the catalogue folder may itself be a link.
    fs::path root = fs::canonical(dir_, ec);
    if (ec) return std::nullopt;
    fs::path target = root;
    for (auto& p : parts) target /= p;
    // Symbolic links may not lead out of the catalogue either.
    fs::path real = fs::canonical(target, ec);
    if (ec) return std::nullopt;
    // Compares whole path components: for root /x/cat, the file /x/cat2/a gives "../cat2/a" and is
    // refused, while a plain text prefix test would accept it.
    auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;

    auto bytes = readSmallFile(real);
    if (!bytes) return std::nullopt;
    return CatalogueFile{contentTypeFor(real), std::move(*bytes)};
}

}  // namespace mivo
