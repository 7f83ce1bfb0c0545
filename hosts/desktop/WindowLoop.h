// The frame loop of the game in a window: window events to the game (WindowInput), the desktop
// host's timers, frames paced at the director's animation interval. While it records (--record),
// the game gets at most one input a frame (a press, a release, the last of a frame's moves, the
// back key) and every frame is a fixed 1/60 s step, so the script written replays frame by frame;
// F12 adds a screenshot line.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>

#include "GameFrame.h"
#include "WindowInput.h"

namespace mivo {

class Session;
class ScriptRecorder;

class WindowLoop {
public:
    // logicalW x logicalH: the window in game pixels (frame: the game's part of it);
    // screenW x screenH: the window on the screen.
    WindowLoop(Session& session, int logicalW, int logicalH, GameFrame frame, int screenW, int screenH);

    // Called once a frame before it steps, with the time in seconds (e.g. to watch the art pack).
    void setFrameHook(std::function<void(double)> hook) { hook_ = std::move(hook); }
    // Records what the game gets (null: stop recording).
    void record(ScriptRecorder* recorder);

    // Queues a window event; the loop takes them in order.
    void queue(const SDL_Event& e) { queue_.push_back(e); }
    // Takes the events that are due, lets the host run its timers at `now` (seconds), and steps
    // one frame of `dt` seconds (1/60 while recording). False once the loop has ended.
    bool frame(double now, double dt);
    // Events, timers and frames until the window closes or the game asks to exit; the status.
    int run();

private:
    // Hands queued events to the game: all of them, or (recording) up to the first game input.
    void dispatchQueued(bool oneInput);

    Session& session_;
    GameFrame frame_;
    WindowInput input_;
    ScriptRecorder* recorder_ = nullptr;
    std::deque<SDL_Event> queue_;
    std::function<void(double)> hook_;
    bool running_ = true;
};

}  // namespace mivo
