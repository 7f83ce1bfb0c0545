#include "core/Settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/FileUtils.h"
#include "core/Log.h"

namespace petal {
namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kCorruptSuffix = ".corrupt";
constexpr long kMaxFileSize = 4 * 1024 * 1024;

// What reading the store file found.
struct FileRead {
    enum State { Missing, Read, Unreadable, TooBig } state = Missing;
    std::string text;
    int error = 0;  // errno of a failed open or read
};

FileRead readWhole(const std::string& path) {
    FileRead r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.state = errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
        r.error = errno;
        return r;
    }
    r.state = FileRead::Read;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.state = FileRead::Unreadable;  // a folder, an I/O error
            r.error = errno;
            break;
        }
        if (n == 0) break;
        r.text.append(buf, static_cast<size_t>(n));
        if (r.text.size() > static_cast<size_t>(kMaxFileSize)) {
            r.state = FileRead::TooBig;
            break;
        }
    }
    ::close(fd);
    return r;
}

// The process id in a temporary file name "settings.json.tmp<PID>" (see
// FileUtils::writeFileAtomically), or 0 when the name is not one.
pid_t tempFilePid(const char* name) {
    static const std::string prefix = std::string(kFileName) + ".tmp";
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    const char* digits = name + prefix.size();
    // At most nine digits, so the sum below cannot overflow and fits a 32-bit pid_t.
    // "settings.json.tmp4021" gives 4021; "settings.json.tmp" and "settings.json.tmp0421" give 0.
    if (*digits == '\0' || *digits == '0' || std::strlen(digits) > 9) return 0;
    long pid = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        pid = pid * 10 + (*p - '0');
    }
    return static_cast<pid_t>(pid);
}

// A writer killed between writing its temporary file and renaming it leaves the file behind for
// good; remove those whose process is gone. A running writer's file (another instance of the
// program on the same folder) is left alone, and the store file itself was never touched.
void removeStaleTempFiles(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        pid_t pid = tempFilePid(e->d_name);
        // 0 must not reach kill, where it would mean the caller's whole process group.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and just tests whether the process exists. ESRCH means it is
        // gone; EPERM means it runs under another user, so its file stays.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
        if (::unlink((dir + "/" + e->d_name).c_str()) == 0) ++removed;
    }
    ::closedir(d);
    if (removed > 0) logInfo("settings", "removed %d temporary file(s) left by killed writers in \"%s\"", removed, dir.c_str());
}

}  // namespace

Settings* Settings::getInstance() {
    // Never destroyed, so code that runs during static destruction can still use it.
    static Settings* instance = new Settings();
    return instance;
}

void Settings::setAppName(std::string name) {
    // The name becomes one folder component of the path, so a separator or a dot entry would lead
    // to another folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        logWarn("settings", "invalid app name \"%s\" ignored", name.c_str());
        return;
    }
    appName_ = std::move(name);
    // With an explicit folder the name has no part in the path, and the loaded values stay valid.
    if (dataDir_.empty()) reload();
}

void Settings::setDataDir(std::string dir) {
    // Trailing slashes go, because getFilePath adds its own; a lone "/" is kept. An empty dir
    // brings back the folder derived from the environment.
    dataDir_ = std::move(dir);
    while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
    FileUtils::createDirectories(dataDir_);
    reload();
}

std::string Settings::getDataDir() {
    if (!dataDir_.empty()) return dataDir_;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty variable is passed over. XDG_DATA_HOME=/data gives /data/petal with the
    // default name; without a usable HOME either, the folder is relative to the working directory.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName_;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + appName_;
    return "./" + appName_;
}

std::string Settings::getFilePath() { return getDataDir() + "/" + kFileName; }

void Settings::reload() {
    loaded_ = false;
    fileNeedsRepair_ = false;
    keepCorrupt_ = false;
    unreadable_ = false;
    values_.clear();
}

void Settings::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    values_.clear();
    fileNeedsRepair_ = false;
    keepCorrupt_ = false;
    unreadable_ = false;
    removeStaleTempFiles(getDataDir());
    const std::string path = getFilePath();
    FileRead file = readWhole(path);
    if (file.state == FileRead::Missing) return;  // first launch: defaults
    if (file.state == FileRead::Unreadable) {
        // The answers stored there are not lost by playing on: the file is never written while it
        // cannot be read, and read again at the next launch.
        logError("settings",
                 "settings file \"%s\" exists but cannot be read (%s): playing with defaults kept in memory, so "
                 "consent and the other stored answers are asked again while it stays unreadable; it is never "
                 "written over",
                 path.c_str(), std::strerror(file.error));
        unreadable_ = true;
        return;
    }
    nlohmann::json j;
    if (file.state == FileRead::Read) j = nlohmann::json::parse(file.text, nullptr, false);
    if (file.state == FileRead::TooBig || j.is_discarded() || !j.is_object()) {
        logWarn("settings", "settings file \"%s\" is corrupt; using defaults (it is kept as \"%s%s\" when replaced)",
                path.c_str(), path.c_str(), kCorruptSuffix);
        fileNeedsRepair_ = true;
        keepCorrupt_ = true;
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (v.is_boolean()) {
            values_[it.key()] = v.get<bool>();
        } else if (v.is_number_integer()) {
            values_[it.key()] = v.get<int64_t>();
        } else if (v.is_string()) {
            values_[it.key()] = v.get<std::string>();
        } else {
            fileNeedsRepair_ = true;  // an entry we never write: dropped on the next write
        }
    }
}

bool Settings::write() {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) {
        if (auto* b = std::get_if<bool>(&v))
            j[k] = *b;
        else if (auto* i = std::get_if<int64_t>(&v))
            j[k] = *i;
        else
            j[k] = std::get<std::string>(v);
    }
    std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');
    const std::string path = getFilePath();
    if (unreadable_) {
        lastWriteOk_ = false;  // kept in memory only (the file was reported when it was read)
        return false;
    }
    if (keepCorrupt_) {
        // The corrupt file is kept beside the new one (replacing an earlier copy) for whoever wants
        // to look into it; the new file follows at once.
        keepCorrupt_ = false;
        const std::string kept = path + kCorruptSuffix;
        if (::rename(path.c_str(), kept.c_str()) == 0)
            logInfo("settings", "corrupt settings file kept as \"%s\"", kept.c_str());
        else if (errno != ENOENT)
            logWarn("settings", "cannot keep the corrupt settings file as \"%s\": %s", kept.c_str(), std::strerror(errno));
    }
    lastWriteOk_ = FileUtils::writeFileAtomically(path, text.data(), text.size());
    if (lastWriteOk_) fileNeedsRepair_ = false;
    return lastWriteOk_;
}

void Settings::store(const std::string& key, Value v) {
    ensureLoaded();
    auto it = values_.find(key);
    // Variants are equal only when type and value both match: storing the integer 1 over true is a
    // change and is written.
    if (it != values_.end() && it->second == v && !fileNeedsRepair_) return;
    values_[key] = std::move(v);
    write();
}

bool Settings::getBool(const std::string& key, bool def) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    return def;
}

void Settings::setBool(const std::string& key, bool v) { store(key, v); }

int Settings::getInt(const std::string& key, int def) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int64_t>(&it->second)) {
        // A stored 3000000000 gives def instead of wrapping to a negative number.
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return def;
        return static_cast<int>(*i);
    }
    return def;
}

// The cast selects the int64_t alternative, the one getInt looks for.
void Settings::setInt(const std::string& key, int v) { store(key, static_cast<int64_t>(v)); }

std::string Settings::getString(const std::string& key, const std::string& def) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

void Settings::setString(const std::string& key, const std::string& v) { store(key, v); }

bool Settings::hasKey(const std::string& key) {
    ensureLoaded();
    // True for a value of any type, so a getter of another type may still return its default for
    // this key.
    return values_.count(key) != 0;
}

void Settings::removeKey(const std::string& key) {
    ensureLoaded();
    // Removing an absent key costs no disk write, unless the file is waiting to be replaced.
    if (values_.erase(key) == 0 && !fileNeedsRepair_) return;
    write();
}

}  // namespace petal
