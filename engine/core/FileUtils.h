// Resource files: a resource root plus ordered search paths.
//
// A name resolves as: an absolute path as it is; else, for each search path in order,
// root/searchPath/name; then root/name. A name that resolves nowhere gives "" / false / nullopt
// and one log line naming it the first time it is asked for.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace petal {

class FileUtils {
public:
    static FileUtils* getInstance();

    // A relative root is taken against the current folder once, here, so every path this
    // returns is absolute and can be handed back in (or to another library) unchanged.
    void setResourceRoot(std::string root);
    const std::string& getResourceRoot() const { return root_; }
    // Relative to the root (or absolute). Adding a path twice keeps the first.
    void addSearchPath(std::string path);
    void clearSearchPaths();
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of an existing file, or "" (logged once per name).
    std::string fullPathFor(const std::string& name);
    bool isFileExist(const std::string& name);
    std::optional<std::vector<uint8_t>> readFile(const std::string& name);
    std::optional<std::string> readText(const std::string& name);

    // Writes durably: a temporary file beside the target, flushed to disk, renamed over it.
    // Creates missing parent folders. False (logged) on failure, the old file left intact.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    // mkdir -p; true if the folder exists afterwards.
    static bool createDirectories(const std::string& path);

    // Back to no root, no search paths, nothing reported yet (tests).
    void reset();

private:
    FileUtils() = default;
    std::string resolve(const std::string& name) const;

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::unordered_set<std::string> reportedMissing_;
    mutable std::mutex mutex_;
};

}  // namespace petal
