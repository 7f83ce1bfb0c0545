// The desktop stand-in for the phone's host: answers the game's calls into the host's helper class.
// In a window it shows a banner strip with a close box, interstitial and splash overlays, opens
// http and https links in the user's browser when allowed, and names screenshot files. In headless
// runs it reports nothing by itself and shows nothing; the scenario script's host lines stand in
// for the host's callbacks.
//
// The host is driven from the main loop: update() with the host's clock (seconds), and the pointer
// functions with window pixels from the top-left corner. Everything runs on the game's thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/HostChannel.h"

namespace mivo {

struct DesktopHostConfig {
    bool window = false;  // false: headless (no callbacks, no overlays)
    bool openLinks = false;
    int width = 720;  // window size in pixels
    int height = 1280;
    std::string picturesDir;  // where getSDPictures names new files
};

// The game's native callbacks, as the host calls them.
struct DesktopHostEvents {
    std::function<void()> bannerSuccess;
    std::function<void()> bannerClose;
    std::function<void()> interstitialSuccess;
    std::function<void()> interstitialCloseComplete;
    std::function<void()> exitRequested;
};

class DesktopHost : public HostChannel {
public:
    // Runs the browser with the link as its only argument (never through a shell).
    using LinkOpener = std::function<bool(const std::string& url)>;

    // How long after "showBanner" the banner reports that it is loaded.
    static constexpr double kBannerLoadSeconds = 0.5;
    // Overlays close by themselves after these times unless tapped away earlier.
    static constexpr double kInterstitialSeconds = 5.0;
    static constexpr double kSplashSeconds = 3.0;

    DesktopHost(DesktopHostConfig config, DesktopHostEvents events, LinkOpener opener = {});
    ~DesktopHost() override;

    bool callStaticVoid(const char* classPath, const char* method, const char* signature) override;
    bool callStaticString(const char* classPath, const char* method, const char* signature,
                          std::string& result) override;
    bool callStaticVoidString(const char* classPath, const char* method, const char* signature,
                              const std::string& arg) override;

    // Window mode: advances the host's clock, fires the callbacks that are due and closes timed
    // overlays. Does nothing to the game in headless mode.
    void update(double now);
    // Window mode: a pointer press, drag and release. Returns true when the host took the pointer
    // (an overlay or the banner is under it); then the game must not see that press or its moves.
    bool pointerDown(float x, float y);
    bool pointerMove(float x, float y);
    bool pointerUp(float x, float y);

    // What the window draws over the game.
    enum class Overlay { None, Interstitial, Splash };
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;  // top-left origin window pixels
        bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    };
    bool bannerShown() const;
    Rect bannerRect() const;
    Rect bannerCloseBox() const;
    Overlay overlay() const;

    // The banner height the host reports: 50 density-independent pixels of a 360-wide screen.
    int bannerHeight() const;
    bool exitRequested() const { return exitRequested_; }
    // The file most recently named by "getSDPictures" ("" if none).
    const std::string& lastPicture() const { return lastPicture_; }

    // True for http and https links without control characters, which may be opened.
    static bool isOpenableLink(const std::string& link);
    // The link as a log-safe text: control bytes and invalid UTF-8 as \xNN.
    static std::string printable(const std::string& text);
    // The default opener: fork and exec "xdg-open URL"; the child is reaped by update().
    static bool spawnBrowser(const std::string& url);
    // The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, else ~/Pictures.
    static std::string defaultPicturesDir();

private:
    bool knownClass(const char* classPath) const;
    void showBanner();
    void hideBanner();
    void showOverlay(Overlay kind);
    void closeOverlay();
    void openLink(const char* what, const std::string& link);
    std::string newPictureName();

    struct Pending {
        double due;
        std::function<void()> fire;
    };

    DesktopHostConfig config_;
    DesktopHostEvents events_;
    LinkOpener opener_;
    double now_ = 0;
    bool bannerVisible_ = false;
    bool bannerLoaded_ = false;
    bool bannerLoading_ = false;
    std::vector<Overlay> overlays_;  // the last one is on top
    double overlayDeadline_ = 0;
    bool pointerTaken_ = false;
    bool pressOnClose_ = false;
    std::vector<Pending> pending_;
    bool exitRequested_ = false;
    int pictureCounter_ = 0;
    std::string lastPicture_;
};

}  // namespace mivo
