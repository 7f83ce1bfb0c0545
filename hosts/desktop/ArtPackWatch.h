// --watch: the art pack rebuilt into the running game while an artist replaces its files. The
// kernel's file notifications (inotify) on the pack's folder and its subfolders are read without
// waiting, once a frame; after a change and kQuietSeconds without another, the pack is checked by
// the asset lint on a worker thread. When the check finds a problem the pack did not have before
// (a file half written, a broken layout), its lines are logged and the scene stays as it was;
// otherwise the textures of the changed pictures are loaded again in place and the current scene
// is built again from the new files, the game state kept.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mivo {

class ArtPackWatch {
public:
    using Rebuild = std::function<void()>;

    // `rebuild` builds the current scene again (the game's entry point by default).
    explicit ArtPackWatch(Rebuild rebuild = {});
    ~ArtPackWatch();
    ArtPackWatch(const ArtPackWatch&) = delete;
    ArtPackWatch& operator=(const ArtPackWatch&) = delete;

    // Watches the pack in `dir`; false with a reason when the kernel refuses.
    bool start(const std::string& dir, std::string& error);

    // Once a frame, `now` in seconds of real time. True when the scene was built again.
    bool update(double now);

    // The problem lines of the last check that kept the scene ("" none).
    const std::vector<std::string>& lastProblems() const { return lastProblems_; }

    static constexpr double kQuietSeconds = 0.15;

private:
    void readEvents(double now);
    void addWatches(const std::string& dir);
    // Loads the changed pictures again and rebuilds the scene.
    void apply(const std::set<std::string>& files);

    Rebuild rebuild_;
    std::string dir_;
    int fd_ = -1;
    std::map<int, std::string> folders_;  // watch descriptor -> folder
    std::set<std::string> changed_;
    double lastChange_ = 0;
    std::future<std::vector<std::string>> lint_;
    std::set<std::string> checking_;      // the files the running check is for
    std::set<std::string> retry_;         // files of a check that failed: checked again with the next change
    std::set<std::string> knownProblems_;  // what the pack had when the watch started or last reloaded
    std::vector<std::string> lastProblems_;
};

}  // namespace mivo
