// One run of the game inside the mivo program: the engine set up from the command line, the
// service address, the desktop host and the game module.
// Shared by the window and the headless runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DesktopHost.h"
#include "Options.h"
#include "app/Application.h"
#include "scenario/Scenario.h"

namespace mivo {

class Session {
public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Before the view is made: resource root, settings folder, window size and safe area, the
    // service address, the host channel and the game's start-up hook. False with a message when
    // the command line names something unusable.
    bool prepare(bool window, std::string& error);
    // What the game asks of the GL context (valid after prepare).
    petal::GLContextAttrs glContextAttrs() const;
    // How links are opened in a window (before prepare); the default runs the desktop's browser.
    void setLinkOpener(DesktopHost::LinkOpener opener) { linkOpener_ = std::move(opener); }
    // Told of every callback the desktop host makes to the game (e.g. to record it); may be
    // set at any time, empty for none.
    using HostEventObserver = std::function<void(scenario::HostEvent, const std::string&)>;
    void setHostEventObserver(HostEventObserver observer) { hostObserver_ = std::move(observer); }
    // Reports the installed packages and tells the game it has launched.
    bool launch(std::string& error);

    DesktopHost* host() const { return host_; }
    // "SCENE_…" of the game (SCENE_NONE before the first scene runs).
    std::string currentScene() const;
    // A host callback as the phone's host would make it.
    void hostEvent(scenario::HostEvent event, const std::string& text);
    void enterBackground();
    void enterForeground();
    // True once the game asked to end the program.
    bool exitRequested() const;

    const Options& options() const { return options_; }

private:
    Options options_;
    DesktopHost* host_ = nullptr;  // owned by the installed host channel
    bool started_ = false;
    DesktopHost::LinkOpener linkOpener_;
    HostEventObserver hostObserver_;
};

// The first file that the game's first screens need and the art pack in `dir` lacks ("" when it
// has them all): how a wrong --assets folder (the generator's sources, an empty folder) is told
// from a real pack.
std::string missingArtPackFile(const std::string& dir);

// Checks the --assets folder before anything starts: it must exist and be an art pack. False with one line saying why.
bool checkAssetsOption(const Options& options, std::string& error);

// The assets folder used when --assets is not given.
std::string defaultAssetsDir();

}  // namespace mivo
