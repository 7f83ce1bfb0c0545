/*
 * Dispatches the game's calls by method name and turns them into state that the main loop
 * advances. Banner loads and overlay deadlines are measured from now_, the clock last given to
 * update(), which fires due callbacks and closes the shown overlay in time. An overlay or the
 * banner claims a pointer press before the game sees it, and the claim holds until the release.
 * Links are checked, logged in escaped form and passed to an opener, by default one that spawns a
 * browser process and collects its exit later.
 */
#include "DesktopHost.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/Log.h"

extern char** environ;

namespace mivo {

namespace {

constexpr const char* kTag = "host";

// Process ids of started browsers that are not yet collected. All hosts in the program share the
// list, because spawnBrowser is static.
std::vector<pid_t>& browserChildren() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapBrowsers() {
    auto& pids = browserChildren();
    for (size_t i = 0; i < pids.size();) {
        int status = 0;
        pid_t r = waitpid(pids[i], &status, WNOHANG);
        // waitpid gives 0 while the browser still runs, and its entry is kept. ECHILD means there
        // is no such child left to collect, so the entry is dropped too. WNOHANG keeps the game
        // loop from waiting.
        if (r == pids[i] || (r < 0 && errno == ECHILD)) {
            pids.erase(pids.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// Creates the missing folders from the left: "/a/b" makes "/a", then "/a/b", and the empty piece
// before the first slash is skipped. EEXIST is accepted even for a plain file, so the final stat
// decides whether the path is a folder.
bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        pos = slash + 1;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostConfig config, DesktopHostEvents events, LinkOpener opener)
    : config_(std::move(config)), events_(std::move(events)), opener_(std::move(opener)) {
    if (!opener_) opener_ = &DesktopHost::spawnBrowser;
}

// Collects browsers that have ended without waiting for running ones, which may outlive the game.
DesktopHost::~DesktopHost() { reapBrowsers(); }

bool DesktopHost::knownClass(const char* classPath) const {
    return classPath && std::strcmp(classPath, kMivoHostHelperClass) == 0;
}

// Returns true when class, signature and method name all match, even if there is no window to show
// anything in. False means that no method matched; a known name with another signature is refused
// as well.
bool DesktopHost::callStaticVoid(const char* classPath, const char* method, const char* signature) {
    if (!knownClass(classPath) || !method || !signature || std::strcmp(signature, kSigVoid) != 0) return false;
    std::string m = method;
    if (m == "showBanner") {
        showBanner();
    } else if (m == "hideBanner") {
        hideBanner();
    } else if (m == "showInterstitial") {
        petal::logInfo(kTag, "showInterstitial");
        if (config_.window) {
            showOverlay(Overlay::Interstitial);
            // The desktop always has an interstitial to show.
            if (events_.interstitialSuccess) events_.interstitialSuccess();
        }
    } else if (m == "showSplash") {
        petal::logInfo(kTag, "showSplash");
        if (config_.window) showOverlay(Overlay::Splash);
    } else if (m == "onAllInit") {
        petal::logInfo(kTag, "onAllInit");
    } else if (m == "onCommon") {
        petal::logInfo(kTag, "onCommon: the rating page (none on the desktop)");
    } else if (m == "onMore") {
        petal::logInfo(kTag, "onMore: the more-games page (none on the desktop)");
    } else if (m == "onExit") {
        petal::logInfo(kTag, "onExit: the game asked to end the program");
        exitRequested_ = true;
        if (events_.exitRequested) events_.exitRequested();
    } else if (m == "savePrintScreen") {
        if (lastPicture_.empty())
            petal::logInfo(kTag, "savePrintScreen: no screenshot file was named");
        else
            petal::logInfo(kTag, "savePrintScreen: the screenshot is %s%s", lastPicture_.c_str(),
                           fileExists(lastPicture_) ? "" : " (not written)");
    } else if (m == "sendEmailPrintScreen") {
        if (lastPicture_.empty())
            petal::logInfo(kTag, "sendEmailPrintScreen: no screenshot file was named");
        else
            petal::logInfo(kTag, "sendEmailPrintScreen: would e-mail %s%s", lastPicture_.c_str(),
                           fileExists(lastPicture_) ? "" : " (not written)");
    } else {
        return false;
    }
    return true;
}

bool DesktopHost::callStaticString(const char* classPath, const char* method, const char* signature,
                                   std::string& result) {
    if (!knownClass(classPath) || !method || !signature || std::strcmp(signature, kSigString) != 0) return false;
    std::string m = method;
    if (m == "getBannerHeight") {
        result = std::to_string(bannerHeight());
    } else if (m == "getSDPictures") {
        result = newPictureName();
        // Stored even when empty, so after a failure savePrintScreen reports that no file was
        // named instead of pointing to an older one.
        lastPicture_ = result;
        petal::logInfo(kTag, "getSDPictures: %s", result.empty() ? "(no pictures folder)" : result.c_str());
    } else {
        return false;
    }
    return true;
}

bool DesktopHost::callStaticVoidString(const char* classPath, const char* method, const char* signature,
                                       const std::string& arg) {
    if (!knownClass(classPath) || !method || !signature || std::strcmp(signature, kSigVoidString) != 0)
        return false;
    if (std::strcmp(method, "onApp") != 0) return false;
    // True means that the method exists, not that the link was opened; openLink merely logs a
    // refusal.
    openLink("onApp", arg);
    return true;
}

void DesktopHost::openLink(const char* what, const std::string& link) {
    std::string shown = printable(link);
    if (!isOpenableLink(link)) {
        petal::logInfo(kTag, "%s: %s (not opened: only http and https links are opened)", what, shown.c_str());
        return;
    }
    if (!config_.openLinks || !config_.window) {
        petal::logInfo(kTag, "%s: %s (not opened: run with --open-links in a window to open it)", what,
                       shown.c_str());
        return;
    }
    if (opener_(link))
        petal::logInfo(kTag, "%s: %s (opened in the browser)", what, shown.c_str());
    else
        petal::logWarn(kTag, "%s: %s (the browser could not be started)", what, shown.c_str());
}

void DesktopHost::showBanner() {
    petal::logInfo(kTag, "showBanner");
    if (!config_.window) return;
    // Set even while the load is running; the banner appears once bannerLoaded_ is true as well. A
    // hideBanner during the load does not cancel it, and it still reports success.
    bannerVisible_ = true;
    // One load per banner: a loaded banner is simply shown again without a second report.
    if (bannerLoaded_ || bannerLoading_) return;
    bannerLoading_ = true;
    // With the clock at 10.0 the report is due at 10.5 and fires in the first update() at or after
    // that time.
    pending_.push_back({now_ + kBannerLoadSeconds, [this] {
                            bannerLoading_ = false;
                            bannerLoaded_ = true;
                            if (events_.bannerSuccess) events_.bannerSuccess();
                        }});
}

void DesktopHost::hideBanner() {
    petal::logInfo(kTag, "hideBanner");
    bannerVisible_ = false;
}

void DesktopHost::showOverlay(Overlay kind) {
    // The front overlay is the one shown and timed; later ones wait behind it. A splash shown at
    // 10.0 is due to close at 13.0, and an interstitial queued at 11.0 gets its full five seconds
    // from the moment the splash closes.
    if (overlays_.empty()) overlayDeadline_ = now_ + (kind == Overlay::Splash ? kSplashSeconds : kInterstitialSeconds);
    overlays_.push_back(kind);
}

void DesktopHost::closeOverlay() {
    if (overlays_.empty()) return;
    Overlay closed = overlays_.front();
    // The overlay is removed and the next deadline set before the callback runs, so the callback
    // can ask for another overlay and find the queue consistent. A splash closes without a report.
    overlays_.erase(overlays_.begin());
    if (!overlays_.empty())
        overlayDeadline_ = now_ + (overlays_.front() == Overlay::Splash ? kSplashSeconds : kInterstitialSeconds);
    if (closed == Overlay::Interstitial && events_.interstitialCloseComplete) events_.interstitialCloseComplete();
}

void DesktopHost::update(double now) {
    now_ = now;
    reapBrowsers();
    if (!config_.window) return;
    // Fire what is due; a callback may queue more (e.g. the game asks for the banner again).
    std::vector<Pending> due;
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].due <= now_) {
            // Moved out of pending_ before firing, because a callback may add to pending_ and so
            // relocate its elements. What it adds waits for a later update().
            due.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (auto& p : due) p.fire();
    if (!overlays_.empty() && now_ >= overlayDeadline_) closeOverlay();
}

bool DesktopHost::pointerDown(float x, float y) {
    pointerTaken_ = false;
    pressOnClose_ = false;
    if (!config_.window) return false;
    if (!overlays_.empty()) {
        pointerTaken_ = true;
    } else if (bannerShown() && bannerRect().contains(x, y)) {
        pointerTaken_ = true;
        pressOnClose_ = bannerCloseBox().contains(x, y);
    }
    return pointerTaken_;
}

bool DesktopHost::pointerMove(float x, float y) {
    (void)x;
    (void)y;
    return pointerTaken_;
}

bool DesktopHost::pointerUp(float x, float y) {
    if (!pointerTaken_) return false;
    pointerTaken_ = false;
    // The release closes the front overlay wherever it lands, even if that overlay came up during
    // a press on the banner. A press that went to the game leaves it open, because the test above
    // has already returned.
    if (!overlays_.empty()) {
        closeOverlay();
    } else if (pressOnClose_ && bannerShown() && bannerCloseBox().contains(x, y)) {
        petal::logInfo(kTag, "banner closed by the player");
        bannerVisible_ = false;
        // Unlike hideBanner, this forgets the load, so the next showBanner loads and reports
        // again.
        bannerLoaded_ = false;
        if (events_.bannerClose) events_.bannerClose();
    }
    pressOnClose_ = false;
    return true;
}

bool DesktopHost::bannerShown() const { return config_.window && bannerVisible_ && bannerLoaded_; }

DesktopHost::Rect DesktopHost::bannerRect() const {
    float h = static_cast<float>(bannerHeight());
    return {0, static_cast<float>(config_.height) - h, static_cast<float>(config_.width), h};
}

DesktopHost::Rect DesktopHost::bannerCloseBox() const {
    Rect banner = bannerRect();
    // In a window of 720 by 1280 the banner is 100 high, so the box is 40 square with its top left
    // corner at (680, 1180).
    float side = std::round(banner.h * 0.4f);
    return {banner.x + banner.w - side, banner.y, side, side};
}

DesktopHost::Overlay DesktopHost::overlay() const { return overlays_.empty() ? Overlay::None : overlays_.front(); }

int DesktopHost::bannerHeight() const {
    // A phone's banner is 50 dp, and its density follows the short side (360 dp across a portrait
    // phone), not the orientation: a landscape window must not get a banner a quarter of its height.
    int shortSide = std::min(config_.width, config_.height);
    // Gives 100 for a window of 720 by 1280 and the same for 1280 by 720.
    return static_cast<int>(std::lround(50.0 * shortSide / 360.0));
}

// Picks a name without creating the file. Two calls in a row therefore rely on the counter, which
// in an empty folder gives mivo-0001.png and then mivo-0002.png.
std::string DesktopHost::newPictureName() {
    if (!makeDirs(config_.picturesDir)) {
        petal::logWarn(kTag, "getSDPictures: cannot use the pictures folder %s",
                       printable(config_.picturesDir).c_str());
        return "";
    }
    std::string dir = config_.picturesDir;
    if (dir.back() != '/') dir += '/';
    // A name not used before in this run and not already on disk.
    while (true) {
        char name[32];
        std::snprintf(name, sizeof name, "mivo-%04d.png", ++pictureCounter_);
        std::string path = dir + name;
        if (!fileExists(path)) return path;
    }
}

bool DesktopHost::isOpenableLink(const std::string& link) {
    if (!startsWithNoCase(link, "http://") && !startsWithNoCase(link, "https://")) return false;
    size_t hostStart = link.find("://") + 3;
    if (hostStart >= link.size()) return false;
    for (unsigned char c : link)
        if (c < 0x21 || c == 0x7f) return false;
    return true;
}

std::string DesktopHost::printable(const std::string& text) {
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        // The backslash is escaped too, so that a literal \x0a in the text can be told from an
        // escaped line break: it comes out as \x5cx0a.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            escape(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Keep well-formed UTF-8 sequences (no overlongs, no surrogates), escape the rest.
        size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        bool good = len > 0 && i + len <= n;
        for (size_t k = 1; good && k < len; ++k) good = (s[i + k] & 0xC0) == 0x80;
        if (good && len == 3) {
            unsigned char c1 = s[i + 1];
            // E0 with a second byte below A0 would be an overlong form, and ED with one from A0 up
            // a surrogate.
            good = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        }
        if (good && len == 4) {
            unsigned char c1 = s[i + 1];
            good = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (!good) {
            // One byte is escaped and the scan goes on with the next, so a good character right
            // after a bad byte is kept.
            escape(c);
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

bool DesktopHost::spawnBrowser(const std::string& url) {
    reapBrowsers();
    // posix_spawn rather than fork: the program has other threads (HTTP worker, demo service),
    // and a forked child of a threaded process may only make async-signal-safe calls before exec.
    // The link is the only argument; no shell sees it.
    std::string program = "xdg-open";
    // argv needs pointers to writable characters, so the link is copied; both strings must live
    // until the spawn call has returned.
    std::string link = url;
    char* const argv[] = {program.data(), link.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The browser keeps none of the game's files or sockets (e.g. the demo service's listening port).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t pid = 0;
    // The error number is the return value and is not read from errno. Zero means that the process
    // was started; a later failure of xdg-open goes unnoticed here.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        petal::logWarn(kTag, "cannot run xdg-open: %s", std::strerror(rc));
        return false;
    }
    browserChildren().push_back(pid);
    return true;
}

namespace {

// The value of a user-dirs.dirs line `XDG_PICTURES_DIR="…"` (backslash escapes undone, "$HOME"
// at the start replaced), or "" when the line is not one or its value is no usable absolute path
// (a NUL or another control byte inside, no closing quote, text after it).
std::string picturesDirFromLine(const std::string& line, const std::string& homeDir) {
    static const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0) return "";
    std::string value;
    size_t i = key.size();
    for (; i < line.size() && line[i] != '"'; ++i) {
        // Stepping over the backslash adds the next character without testing it as the closing
        // quote, so an escaped quote becomes part of the value.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        if (static_cast<unsigned char>(line[i]) < 0x20 || line[i] == 0x7f) return "";
        value += line[i];
    }
    if (i >= line.size() || line.find_first_not_of(" \t\r", i + 1) != std::string::npos) return "";
    // With a home of /home/u, "$HOME/Pics" becomes /home/u/Pics and "$HOME" alone /home/u.
    // "$HOMER" is left as it is and then refused, because it does not start with a slash.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) value = homeDir + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : "";
}

}  // namespace

std::string DesktopHost::defaultPicturesDir() {
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "/tmp";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dirsFile = (config && *config ? std::string(config) : homeDir + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirsFile);
    std::string line;
    // The first usable line wins. If the file cannot be opened the loop ends at once and the
    // fallback is used, which is /tmp/Pictures when HOME is unset or empty.
    while (std::getline(in, line)) {
        std::string value = picturesDirFromLine(line, homeDir);
        if (!value.empty()) return value;
    }
    return homeDir + "/Pictures";
}

}  // namespace mivo
