// Writes what is played in a window as a scenario script, as it happens (--record FILE), so a
// played session replays headless as a regression test: taps on named nodes as tap-node with the
// shortest name path that finds the node, other presses and every drag as down, one move a frame
// and up (with the nodes at the drag's ends in a comment), the time between as wait, the back key,
// the host's callbacks, every scene change as expect-scene, and a screenshot line on request.
//
// The window feeds the game one input a frame at a fixed 1/60 s step while it records, so the
// script's frames are the window's frames. This class only writes: the window tells it what the
// game got before each frame and what the frame changed.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace mivo {

class ScriptRecorder {
public:
    struct Start {
        int width = 720, height = 1280, safeTop = 0;  // the window (script coordinates)
        bool offline = false;
        std::optional<std::string> installed;
        bool firstLaunch = true;  // the data folder held no consent when the game started
        std::string stem = "shot";  // names screenshots STEM-01.png, ...
    };

    // Writes to `out` (not owned), flushed after every finished action.
    ScriptRecorder(std::FILE* out, const Start& start);

    // What the game got before the next frame, in window pixels (top-left origin). `tapPath`: the
    // tap-node path that finds the node under the press ("" when none does); `node`: the name
    // path of the named node there, for comments ("" when none).
    void touchDown(float x, float y, const std::string& tapPath, const std::string& node);
    void touchMove(float x, float y);
    void touchUp(float x, float y, const std::string& node);
    void backKey();
    void hostEvent(scenario::HostEvent event, const std::string& text = "");
    // A screenshot line at this point (the F12 key).
    void screenshot();
    // Around each frame: a host callback made while the frame steps (the game asked the host
    // something) comes after that frame in the script. Then the scene the game shows now.
    void frameStarting() { stepping_ = true; }
    void frameStepped(const std::string& scene);
    // Writes what is still open (a press without its release ends where it is).
    void finish();

    int frames() const { return frame_; }

    // The longest press without moves that is still written as a tap (in frames).
    static constexpr int kLongestTap = 30;

private:
    struct Item {
        int frame;      // the frame it comes before (after, for a scene: the frame that follows)
        bool consumes;  // the command steps that frame
        std::string text;
    };
    void emit(const Item& item);
    void emitWaitTo(int frame);
    void flushGesture(float x, float y, const std::string& node);
    void line(const std::string& text);

    std::FILE* out_;
    Start start_;
    int frame_ = 0;  // the next frame to step
    int next_ = 0;   // frames before this one are written (or waiting to be, in pendingWait_)
    int pendingWait_ = 0;
    std::string scene_ = "SCENE_NONE";
    int shots_ = 0;

    bool pressed_ = false;
    int downFrame_ = 0;
    float downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
    bool stepping_ = false;
    std::string downTapPath_, downNode_;
    bool moved_ = false;
    std::vector<Item> gesture_;  // the press's lines, written when it ends
    bool finished_ = false;
};

// A coordinate or time for a script line: whole numbers without decimals, else up to two.
std::string scriptNumber(double v);

}  // namespace mivo
