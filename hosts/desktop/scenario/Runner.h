// Runs a parsed scenario script against a driver that owns the game: what each command means in
// frames, touches and checks. The driver hides the engine, so the runner's timing can be tested
// with a fake one.
#pragma once

#include <string>

#include "scenario/Scenario.h"

namespace mivo::scenario {

class Driver {
public:
    virtual ~Driver() = default;

    // Steps the game by one fixed frame (1 / kFramesPerSecond s).
    virtual void stepFrame() = 0;
    // One touch phase at window pixels from the top-left corner.
    virtual void touchDown(float x, float y) = 0;
    virtual void touchMove(float x, float y) = 0;
    virtual void touchUp(float x, float y) = 0;
    // The back key, pressed and released.
    virtual void keyBack() = 0;
    // A host callback.
    virtual void hostEvent(HostEvent event, const std::string& text) = 0;

    // The centre (top-left origin window pixels) of the bounding box of the first visible node, in
    // drawing order from the top, whose name path ends with `path`. False when there is none.
    virtual bool findVisibleNode(const std::string& path, float& x, float& y) = 0;
    enum class NodeState { Missing, Visible, Hidden };
    // Visible when some node whose name path ends with `path` is visible with all its ancestors;
    // Hidden when such nodes exist and none is.
    virtual NodeState nodeState(const std::string& path) = 0;
    virtual std::string currentScene() = 0;
    // The window's size in pixels: a node is reachable by a finger only if its centre lies inside.
    virtual int windowWidth() = 0;
    virtual int windowHeight() = 0;

    // Writes the current frame to a PNG file of the window's size.
    virtual bool screenshot(const std::string& file, std::string& error) = 0;

    // True once the game has asked the host to end the program.
    virtual bool exitRequested() = 0;

    // A note on why the game shows `found` where the script expects `expected` (e.g. the data
    // folder holds an earlier launch's answers); "" when there is nothing to say.
    virtual std::string sceneHint(const std::string& expected, const std::string& found) {
        (void)expected;
        (void)found;
        return "";
    }
};

struct RunResult {
    int status = 0;        // 0: every line ran and held (or the game asked to exit); 1: a failure
    std::string message;   // "FILE:LINE: expected ..., found ..." or the exit note; "" otherwise
    bool exited = false;   // the game asked to exit
    int framesRun = 0;
};

// Runs the commands in order. `file` names the script in messages; screenshots go to outDir.
RunResult runScript(const Script& script, const std::string& file, const std::string& outDir, Driver& driver);

}  // namespace mivo::scenario
