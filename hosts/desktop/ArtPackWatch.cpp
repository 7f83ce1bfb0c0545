/*
 * Watches the art pack's folders and rebuilds the scene once edited files have settled and the
 * pack shows no new problems. Repeated update calls drive it: each drains the inotify events into
 * changed_, and after a quiet spell a background lint starts on the whole pack. A later update
 * collects the result and either applies the files to the texture cache and rebuilds, or keeps
 * them in retry_ for the next check. start must succeed first; until the descriptor is open,
 * update does nothing.
 */
#include "ArtPackWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "PackLint.h"
#include "app/AppDelegate.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/TextureCache.h"

namespace mivo {

namespace {

namespace fs = std::filesystem;
using petal::logInfo;
using petal::logWarn;
constexpr const char* kTag = "mivo";
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;

std::string normal(const std::string& path) { return fs::path(path).lexically_normal().string(); }

}  // namespace

ArtPackWatch::ArtPackWatch(Rebuild rebuild) : rebuild_(std::move(rebuild)) {
    // An empty callback falls back to rebuilding the scene through the app.
    if (!rebuild_) rebuild_ = [] { mivoRebuildScene(); };
}

ArtPackWatch::~ArtPackWatch() {
    // A lint still running is waited for, so no worker outlives the watcher.
    if (lint_.valid()) lint_.wait();
    if (fd_ >= 0) ::close(fd_);
}

bool ArtPackWatch::start(const std::string& dir, std::string& error) {
    dir_ = normal(dir);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error = std::string("cannot watch the art pack: ") + std::strerror(errno);
        return false;
    }
    addWatches(dir_);
    // Only a pack with no watched folder at all fails here; a subfolder that cannot be watched is
    // skipped.
    if (folders_.empty()) {
        error = "cannot watch the art pack " + dir_ + ": " + std::strerror(errno);
        return false;
    }
    // Problems present at the start become the baseline: they never hold back a rebuild, only
    // lines missing from this set do.
    std::vector<std::string> problems = lint::lintPack(dir_);
    knownProblems_.insert(problems.begin(), problems.end());
    logInfo(kTag, "watching the art pack %s (%zu folders)", dir_.c_str(), folders_.size());
    return true;
}

// inotify does not watch subfolders, so each gets its own watch. Linked folders are skipped, which
// also rules out endless loops. A folder already watched returns the same descriptor, so after a
// move inside the pack its entry takes the new path.
void ArtPackWatch::addWatches(const std::string& dir) {
    int wd = inotify_add_watch(fd_, dir.c_str(), kEvents);
    if (wd >= 0) folders_[wd] = dir;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) addWatches(it->path().string());
}

void ArtPackWatch::readEvents(double now) {
    alignas(inotify_event) char buf[16 * 1024];
    while (true) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            // Records vary in length: a fixed header, then len bytes of padded name.
            p += sizeof(inotify_event) + e->len;
            auto folder = folders_.find(e->wd);
            // The kernel sends this when a watch has ended, for example because its folder was
            // deleted; the descriptor no longer stands for a path.
            if (e->mask & IN_IGNORED) {
                if (folder != folders_.end()) folders_.erase(folder);
                continue;
            }
            // An event without a name concerns the watched folder itself, not a file in it.
            if (folder == folders_.end() || e->len == 0) continue;
            std::string path = folder->second + "/" + e->name;
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) {
                addWatches(path);
                continue;
            }
            if (e->mask & IN_ISDIR) continue;
            // An editor's temporary files and backups are not the pack's.
            std::string name = e->name;
            if (name[0] == '.' || name.back() == '~' || name.find(".swp") != std::string::npos) continue;
            changed_.insert(path);
            lastChange_ = now;
        }
    }
}

bool ArtPackWatch::update(double now) {
    if (fd_ < 0) return false;
    readEvents(now);
    if (lint_.valid()) {
        // A zero wait only polls, so the caller is not held up by the lint; changes read meanwhile
        // stay in changed_ for the next round.
        if (lint_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
        std::vector<std::string> problems = lint_.get();
        std::vector<std::string> fresh;
        for (const auto& line : problems)
            if (!knownProblems_.count(line)) fresh.push_back(line);
        std::set<std::string> files = std::move(checking_);
        checking_.clear();
        if (!fresh.empty()) {
            // A pack broken mid-edit: say where, keep the last good scene, and look again at the next change.
            for (const auto& line : fresh) logWarn(kTag, "art pack: %s", line.c_str());
            logWarn(kTag, "art pack: %zu new problems; the scene stays as it was until the pack is whole again",
                    fresh.size());
            lastProblems_ = fresh;
            retry_.insert(files.begin(), files.end());
            return false;
        }
        lastProblems_.clear();
        // The baseline is replaced, not extended: a problem that was mended and comes back counts
        // as new.
        knownProblems_ = std::set<std::string>(problems.begin(), problems.end());
        apply(files);
        return true;
    }
    // Every recorded change restarts the quiet time, so a burst of saves leads to one check.
    if (changed_.empty() || now - lastChange_ < kQuietSeconds) return false;
    checking_ = std::move(changed_);
    changed_.clear();
    checking_.insert(retry_.begin(), retry_.end());
    retry_.clear();
    // The worker gets its own copy of the path and touches no member.
    std::string dir = dir_;
    lint_ = std::async(std::launch::async, [dir] { return lint::lintPack(dir); });
    return false;
}

void ArtPackWatch::apply(const std::set<std::string>& files) {
    petal::TextureCache* cache = petal::TextureCache::getInstance();
    petal::FileUtils* fileUtils = petal::FileUtils::getInstance();
    // Textures are keyed by full path. One of the same size is loaded again in place (whatever shows
    // it updates); another is dropped, so the rebuilt scene loads the new picture.
    int reloaded = 0, dropped = 0;
    for (const std::string& key : cache->keys()) {
        if (!files.count(normal(key))) continue;
        if (fileUtils->isFileExist(key) && cache->reloadTexture(key)) {
            ++reloaded;
        } else {
            cache->removeTextureForKey(key);
            ++dropped;
        }
    }
    std::string names;
    std::error_code ec;
    for (const auto& f : files) {
        if (!fs::exists(f, ec)) continue;  // an editor's temporary file, or a file taken away
        // With dir_ "/art", "/art/a/b.png" is logged as "a/b.png".
        std::string rel = f.rfind(dir_ + "/", 0) == 0 ? f.substr(dir_.size() + 1) : f;
        names += (names.empty() ? "" : ", ") + rel;
    }
    logInfo(kTag, "art pack: %s changed; %d textures loaded again, %d dropped; the scene is built again",
            names.empty() ? "files were removed" : names.c_str(), reloaded, dropped);
    rebuild_();
}

}  // namespace mivo
