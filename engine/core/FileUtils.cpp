/*
 * Turns resource names into paths, reads whole files and replaces files in one step. Lookups end
 * in resolve, which reads root_ and searchPaths_ without locking, so its callers take mutex_
 * first. readText builds on readFile and readFile on fullPathFor; the lock is held for the lookup
 * and not during the file reading. The write side uses none of the shared state: it makes the
 * folder, fills and flushes a temporary file, then renames it.
 */
#include "core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Log.h"

namespace petal {
namespace {

// stat follows symbolic links, so a link to a regular file counts. Folders, devices and paths that
// cannot be examined give false.
bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

// "lib/a.png" gives "lib", "a.png" gives "." and "/a.png" gives "/", so the result is never empty.
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Never deleted, so it stays usable while other static objects are being destroyed.
    static FileUtils* instance = new FileUtils();
    return instance;
}

void FileUtils::setResourceRoot(std::string root) {
    // An empty root stays empty; join then returns the name alone, which the system takes against
    // the current folder.
    if (!root.empty() && root[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) root = join(cwd, root);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    root_ = std::move(root);
}

void FileUtils::addSearchPath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Paths are compared as text, so "hd" and "hd/" count as two entries.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) == searchPaths_.end())
        searchPaths_.push_back(std::move(path));
}

void FileUtils::clearSearchPaths() {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    root_.clear();
    searchPaths_.clear();
    reportedMissing_.clear();
}

std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    for (const auto& sp : searchPaths_) {
        // With root "/game" and name "a.png", search path "hd" gives "/game/hd/a.png", while
        // "/mods" gives "/mods/a.png".
        std::string p = sp.size() && sp[0] == '/' ? join(sp, name) : join(join(root_, sp), name);
        if (isRegularFile(p)) return p;
    }
    std::string p = join(root_, name);
    return isRegularFile(p) ? p : "";
}

std::string FileUtils::fullPathFor(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = resolve(name);
    // insert().second is true just for a name not yet in the set, which limits the warning to the
    // first failure until reset().
    if (p.empty() && reportedMissing_.insert(name).second) {
        logWarn("files", "file not found: \"%s\" (resource root \"%s\", %zu search paths)", name.c_str(), root_.c_str(),
                searchPaths_.size());
    }
    return p;
}

bool FileUtils::isFileExist(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return !resolve(name).empty();
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& name) {
    std::string p = fullPathFor(name);
    if (p.empty()) return std::nullopt;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) {
        // fullPathFor has released the lock by now; taking it twice in one thread would be an
        // error, as std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        if (reportedMissing_.insert(name).second)
            logWarn("files", "cannot open \"%s\": %s", p.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, so the error flag must be read before the
    // file is closed.
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        logWarn("files", "cannot read \"%s\"", p.c_str());
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> FileUtils::readText(const std::string& name) {
    auto d = readFile(name);
    if (!d) return std::nullopt;
    return std::string(d->begin(), d->end());
}

bool FileUtils::createDirectories(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = parentOf(path);
    // The result can be ignored: if the parent is still missing, the mkdir below fails too.
    if (parent != path && parent != "." && parent != "/") createDirectories(parent);
    // EEXIST is accepted because another process may have made the folder since the first stat;
    // the last stat rejects a plain file of that name.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string dir = parentOf(path);
    if (!createDirectories(dir)) {
        logError("files", "cannot create folder \"%s\": %s", dir.c_str(), std::strerror(errno));
        return false;
    }
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logError("files", "cannot write \"%s\": %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write may take fewer bytes than asked for, so go on from where it stopped.
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Saved now because close and unlink may overwrite errno before it is logged.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        logError("files", "cannot write \"%s\": %s", path.c_str(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open the folder does not turn the result
    // into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace petal
