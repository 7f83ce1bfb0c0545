// The game module booted headless against a chosen web service (or offline: every request fails at
// once), played through a fixed script of touches; what it saw is recorded frame by frame. Shared by
// the fault tests and the fault benchmark.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace petal {
class Renderer;
}

namespace mivo::faults {

struct FaultRun {
    std::vector<std::string> scenes;   // the scene's name after every frame
    std::vector<bool> touched;         // for every scripted tap, whether its node was on screen
    std::vector<double> frameMs;       // the main thread's time of every frame
    bool policySpinner = false;        // the policy page's spinner turned a second after it opened
    bool appWallSpinner = false;       // the app wall's spinner turned two seconds after it opened
    size_t maxPending = 0;             // the most requests in flight at once
    long residentGrowthKb = 0;         // resident memory at the end minus at the start
};

class FaultGame {
public:
    // An empty URL: offline (a fake transport that fails every request). `sleepMs` of real time
    // pass after every frame, so a real transport gets its turn as on a phone. The window is
    // width x height pixels.
    FaultGame(const std::string& serviceUrl, int sleepMs = 1, int width = 720, int height = 1280);
    ~FaultGame();
    FaultGame(const FaultGame&) = delete;
    FaultGame& operator=(const FaultGame&) = delete;

    // Consent, home, the policy page opened and closed, the app wall opened and closed, the map, face care, back and back again.
    FaultRun play();
    // Plays a scenario script (written for a 720 x 1280 window; its pixel coordinates are refitted
    // to this window), then `thenSeconds` more of game time; screenshot lines are skipped. Fills
    // the frames and scenes of the run; `error` gets the first failed line, if any.
    FaultRun playScript(const std::string& path, double thenSeconds, std::string& error);
    const std::string& dataDir() const { return dataDir_; }

private:
    void frames(int n, FaultRun& run);
    void tapNode(const std::string& path, FaultRun& run);
    void back(FaultRun& run);

    std::unique_ptr<petal::Renderer> renderer_;
    std::string dataDir_;
    int sleepMs_;
    int width_, height_;
};

// Resident memory of this process in KB, and its peak so far (VmHWM).
long residentKb();
long peakResidentKb();

}  // namespace mivo::faults
