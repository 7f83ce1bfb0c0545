/*
 * Sets up the process-wide parts the game runs on and passes host and lifecycle events to it.
 * prepare() comes first: it checks the options, configures the file, settings, window and network
 * singletons, installs the host and lets the game module register its application. launch() then
 * starts that application, and glContextAttrs() needs it registered too. Background and foreground
 * calls do nothing until launch() has succeeded. The destructor takes down the network, the
 * embedded service and the host.
 */
#include "Session.h"

#include <sys/stat.h>
#include <unistd.h>

#include "GameFrame.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"
#include "net/curl/CurlTransport.h"

#include "app/AppDelegate.h"
#include "app/MivoConfig.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"
#include "service/ServiceAddress.h"

namespace mivo {

namespace {

constexpr const char* kTag = "mivo";

// stat follows symbolic links, so a link to a folder counts as one; any failure, such as a missing
// path or a denied parent folder, gives false.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The type is checked as well because access() alone would also accept a readable folder.
bool isReadableFile(const std::string& path) { return isRegularFile(path) && access(path.c_str(), R_OK) == 0; }

}  // namespace

// Returns the first file found missing, for use in a message, or "" when the first screens can
// show. An empty result does not mean that the pack is complete.
std::string missingArtPackFile(const std::string& dir) {
    // The first screens cannot show without these: the consent layout, and the logo and loading
    // pictures, which a pack may keep at its root or in one of the search-path folders.
    static const char* const kLayouts[] = {"yinsizhengce_res/yinsi_view_shu.csb"};
    static const char* const kPictures[] = {"logo.png", "logo_bj.png", "logo_cn.png"};
    static const char* const kFolders[] = {"", "common/", "sound/", "particle/"};
    for (const char* layout : kLayouts)
        if (!isRegularFile(dir + "/" + layout)) return layout;
    for (const char* picture : kPictures) {
        bool found = false;
        // For logo.png, a file at common/logo.png is as good as one at the root.
        for (const char* folder : kFolders) found = found || isRegularFile(dir + "/" + folder + picture);
        if (!found) return picture;
    }
    return "";
}

// An empty option passes, because the default folder is held to a looser rule: prepare() only
// warns when it is absent, while a folder the user names has to hold a usable pack.
bool checkAssetsOption(const Options& o, std::string& error) {
    if (o.assetsDir.empty()) return true;
    if (!isDirectory(o.assetsDir)) {
        error = "--assets: no such folder: " + o.assetsDir;
        return false;
    }
    std::string missing = missingArtPackFile(o.assetsDir);
    if (!missing.empty()) {
        error = "--assets: " + o.assetsDir + " is not an art pack (it has no " + missing + ")";
        return false;
    }
    return true;
}

std::string defaultAssetsDir() {
#ifdef MIVO_DEFAULT_ASSETS_DIR
    return MIVO_DEFAULT_ASSETS_DIR;
#else
    return "assets";
#endif
}

Session::Session(const Options& options) : options_(options) {}

Session::~Session() {
    // Stop the network before the process ends: pending callbacks are dropped, worker joined.
    petal::HttpClient::setInstance(nullptr);
    // Stopped after the HTTP client, so that no request is still under way to the service when it
    // goes.
    stopEmbeddedService();
    HostChannel::install(nullptr);
    // host_ is a plain pointer to the host that was handed over to the channel, so it is cleared
    // together with it.
    host_ = nullptr;
}

bool Session::prepare(bool window, std::string& error) {
    const Options& o = options_;

    if (!checkAssetsOption(o, error)) return false;
    if (!o.caFile.empty() && !isReadableFile(o.caFile)) {
        error = "--ca-file: cannot read the file " + o.caFile;
        return false;
    }
    std::string assets = o.assetsDir.empty() ? defaultAssetsDir() : o.assetsDir;
    if (!isDirectory(assets))
        petal::logWarn(kTag, "the art pack %s is missing (build the assets target); pictures will be absent",
                       assets.c_str());
    petal::FileUtils::getInstance()->setResourceRoot(assets);

    petal::Settings* settings = petal::Settings::getInstance();
    settings->setAppName("mivo");
    if (!o.dataDir.empty()) {
        // The folder is tested again after creation, so the data folder is set only to a path that
        // really is a directory.
        if (!petal::FileUtils::createDirectories(o.dataDir) || !isDirectory(o.dataDir)) {
            error = "--data-dir: cannot create the folder " + o.dataDir;
            return false;
        }
        settings->setDataDir(o.dataDir);
    }

    std::string pictures = o.picturesDir;
    // An explicit pictures folder wins. Otherwise a window uses the desktop host's default folder,
    // while a headless run keeps the game's pictures in its own output folder.
    if (pictures.empty()) pictures = window ? DesktopHost::defaultPicturesDir() : o.outDir;

    // The game's window is its frame: the whole window, or the portrait part of a wide one.
    GameFrame frame = GameFrame::forWindow(o.width, o.height);
    petal::Director* director = petal::Director::getInstance();
    float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    director->setWinSize(petal::Size{w, h});
    // The safe area starts at the origin and gives up safeTop units of height: a 720 x 1280 frame
    // with a safeTop of 80 leaves 720 x 1200.
    director->setSafeArea(petal::Rect{petal::Vec2{0, 0}, petal::Size{w, h - static_cast<float>(o.safeTop)}});

    ServiceAddress address = resolveServiceUrl(o.serviceUrl, o.offline);
    // An address error is not fatal: the run goes on with whatever address.url holds.
    if (!address.error.empty())
        petal::logWarn(kTag, "the demo service could not start (%s); playing offline", address.error.c_str());
    petal::logInfo(kTag, "web service: %s (%s)", address.url.c_str(), address.origin.c_str());
    std::string serviceUrl = address.url;

    // Offline is tested first, so it wins over a CA file, which would have no connection to check.
    // With neither option no client is installed here.
    if (o.offline) {
        // Offline runs (headless, in a window or in the page) send nothing: every request fails
        // without a network round trip, and its failure is delivered at the start of the next
        // frame, so headless runs stay reproducible frame by frame.
        auto transport = std::make_unique<petal::FakeTransport>();
        transport->setFallback(petal::FakeReply::failure("connection refused (offline run)"));
        transport->setRecording(false);  // the app lists are asked for again every frame
        petal::HttpClient::setInstance(std::make_unique<petal::HttpClient>(std::move(transport)));
    } else if (!o.caFile.empty()) {
        petal::CurlSettings curl;
        curl.caFile = o.caFile;
        petal::HttpClient::setInstance(std::make_unique<petal::HttpClient>(petal::makeCurlTransport(curl)));
        petal::logInfo(kTag, "https peers are checked against the authorities in %s", o.caFile.c_str());
    }

    // Set before mivoAppInit() below, so the address is in place before any of the game's own
    // start-up code runs.
    MivoConfig::setServiceUrl(serviceUrl);

    DesktopHostConfig config;
    config.window = window;
    config.openLinks = o.openLinks;
    config.width = frame.width;
    config.height = frame.height;
    config.picturesDir = pictures;
    DesktopHostEvents events;
    // Makes one callback for each event. The event is captured by value, as the parameter is gone
    // by the time the callback runs; the session is captured by pointer, so it has to outlive the
    // callbacks.
    auto relay = [this](scenario::HostEvent event) {
        return [this, event] {
            // The observer is told before the game, so it hears of the event ahead of anything the
            // game does in answer to it.
            if (hostObserver_) hostObserver_(event, "");
            hostEvent(event, "");
        };
    };
    events.bannerSuccess = relay(scenario::HostEvent::BannerSuccess);
    events.bannerClose = relay(scenario::HostEvent::BannerClose);
    events.interstitialSuccess = relay(scenario::HostEvent::InterstitialSuccess);
    events.interstitialCloseComplete = relay(scenario::HostEvent::InterstitialClose);
    auto host = std::make_unique<DesktopHost>(config, events, linkOpener_);
    // The pointer is taken before the move below, which leaves the local one empty.
    host_ = host.get();
    HostChannel::install(std::move(host));

    // Registers the game's application, which the check below and both glContextAttrs() and
    // launch() look up. It comes last, when the singletons and the host are set up.
    mivoAppInit();
    if (!petal::Application::getInstance()) {
        error = "the game module registered no application";
        return false;
    }
    return true;
}

// Without a registered application the attributes keep their defaults, so this belongs after
// prepare() and before the GL context is created.
petal::GLContextAttrs Session::glContextAttrs() const {
    petal::GLContextAttrs attrs;
    if (petal::Application* app = petal::Application::getInstance()) app->initGLContextAttrs(attrs);
    return attrs;
}

bool Session::launch(std::string& error) {
    // The app list is handed over before the application starts, so the game's start-up code can
    // already find it.
    if (options_.installed) MivoSDKManager::setAppList(*options_.installed);
    petal::Application* app = petal::Application::getInstance();
    petal::Director::getInstance()->startAnimation();
    if (!app || !app->applicationDidFinishLaunching()) {
        error = "the game failed to start";
        return false;
    }
    // Set only on success, so a game that failed to start gets no background or foreground calls.
    started_ = true;
    return true;
}

// A null name becomes "SCENE_NONE", the same text ScriptRecorder starts from, so a game that shows
// no scene yet compares equal to it there.
std::string Session::currentScene() const {
    const char* name = mivoCurrentSceneName();
    return name ? name : "SCENE_NONE";
}

// Only AppList uses the text; the other events ignore it. There is no default case, so a value not
// listed here does nothing.
void Session::hostEvent(scenario::HostEvent event, const std::string& text) {
    switch (event) {
        case scenario::HostEvent::BannerSuccess: MivoSDKManager::onBannerSuccess(); break;
        case scenario::HostEvent::BannerClose: MivoSDKManager::onBannerClose(); break;
        case scenario::HostEvent::InterstitialSuccess: MivoSDKManager::onInterstitialSuccess(); break;
        case scenario::HostEvent::InterstitialClose: MivoSDKManager::onInterstitialCloseComplete(); break;
        case scenario::HostEvent::AppList: MivoSDKManager::setAppList(text); break;
    }
}

void Session::enterBackground() {
    if (!started_) return;
    // Touches are cancelled before the application is told, because the release of a finger that
    // is down may never arrive once the game is in the background.
    petal::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    if (petal::Application* app = petal::Application::getInstance()) app->applicationDidEnterBackground();
}

void Session::enterForeground() {
    if (!started_) return;
    if (petal::Application* app = petal::Application::getInstance()) app->applicationWillEnterForeground();
}

// The end can be asked for through the host or through the director, and either is enough. host_
// is tested because it is set only late in prepare().
bool Session::exitRequested() const {
    return (host_ && host_->exitRequested()) || petal::Director::getInstance()->isEndRequested();
}

}  // namespace mivo
