// Reading the catalogue folder: list files, policy texts and pictures, and turning them into the
// answers of the web service.
#pragma once

#include <optional>
#include <string>

namespace mivo {

struct CatalogueFile {
    std::string contentType;
    std::string bytes;
};

class Catalogue {
public:
    explicit Catalogue(std::string dir) : dir_(std::move(dir)) {}

    // The app list of one type ("1", "2", "5", …) with icon paths made absolute on baseUrl.
    std::optional<std::string> appList(const std::string& type, const std::string& baseUrl) const;
    // The policy answer of one type: {"data":{"p_content": text of policy-TYPE.html}}.
    std::optional<std::string> policy(const std::string& type) const;
    // A file inside the catalogue folder by its URL path ("/icons/a.png"); nothing outside it.
    std::optional<CatalogueFile> file(const std::string& urlPath) const;

    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Rewrites the icon and picture URLs of a list file that are relative paths into absolute URLs on
// baseUrl. Nullopt when the text is not a list file (an object with "data"."apps" as an array).
std::optional<std::string> absoluteListUrls(const std::string& listText, const std::string& baseUrl);

// A list-type or policy-type value is 1 to 3 decimal digits.
bool isCatalogueType(const std::string& type);

// Percent-encodes a relative path for use in a URL (keeps "/" and unreserved characters).
std::string encodeUrlPath(const std::string& path);

}  // namespace mivo
