/*
 * Collects SDL events in a queue, passes them to WindowInput and steps the director when its
 * interval has gone by. run() keeps the time and calls frame() for each step; when the director is
 * stopped it serves events and host timers itself. The quit hook and the game's exit request both
 * end the loop through its running state or a break. With a recorder set, input waits for frame(),
 * so each one belongs to a definite recorded frame.
 */
#include "WindowLoop.h"

#include <algorithm>
#include <cstdio>

#include "NodeProbe.h"
#include "Recorder.h"
#include "Session.h"
#include "core/Director.h"
#include "core/Node.h"
#include "scenario/Scenario.h"

namespace mivo {

using namespace petal;

namespace {

// Counts from an arbitrary start, so only differences between two readings mean something.
double seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

// Must name the same keys as WindowInput::handle, or a back key would escape the limit of one
// input a frame.
bool isBackKey(SDL_Keycode k) { return k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK; }

// What the game takes as an input (one a frame while recording).
bool isGameInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.button == SDL_BUTTON_LEFT;
        case SDL_MOUSEMOTION: return (e.motion.state & SDL_BUTTON_LMASK) != 0;
        // Key-up is not counted: while recording, the release is sent together with the press.
        case SDL_KEYDOWN: return !e.key.repeat && isBackKey(e.key.keysym.sym);
        default: return false;
    }
}

}  // namespace

// The hooks hold `this` and the session by reference, so the loop must stay where it was built and
// the session must outlive it.
WindowLoop::WindowLoop(Session& session, int logicalW, int logicalH, GameFrame frame, int screenW, int screenH)
    : session_(session),
      frame_(frame),
      input_(logicalW, logicalH, session.host(),
             WindowInput::Hooks{[&session] { session.enterBackground(); }, [&session] { session.enterForeground(); },
                                [this] { running_ = false; }}) {
    input_.setFrame(frame);
    input_.setWindowSize(screenW, screenH);
}

void WindowLoop::record(ScriptRecorder* recorder) {
    recorder_ = recorder;
    // Both observers use recorder_ unchecked, so they are removed along with it. The recorder is
    // not owned and must live until this call.
    if (!recorder) {
        input_.setObserver({});
        session_.setHostEventObserver({});
        return;
    }
    WindowInput::Observer observer;
    observer.touch = [this](WindowInput::Phase phase, float fx, float fy) {
        float wx = 0, wy = 0;
        // The recorder takes positions in the logical window, while the node lookups need the
        // frame's y-up world. The touch has already been dispatched, so names come from the scene
        // as the game left it.
        frame_.toWindow(fx, fy, wx, wy);
        Node* scene = Director::getInstance()->getRunningScene();
        Vec2 world{fx, static_cast<float>(frame_.height) - fy};
        Size size{static_cast<float>(frame_.width), static_cast<float>(frame_.height)};
        switch (phase) {
            case WindowInput::Phase::Down:
                recorder_->touchDown(wx, wy, tapPathAt(scene, world, size), nodeNameAt(scene, world, size));
                break;
            case WindowInput::Phase::Move: recorder_->touchMove(wx, wy); break;
            case WindowInput::Phase::Up: recorder_->touchUp(wx, wy, nodeNameAt(scene, world, size)); break;
        }
    };
    observer.back = [this] { recorder_->backKey(); };
    input_.setObserver(std::move(observer));
    session_.setHostEventObserver(
        [this](scenario::HostEvent event, const std::string& text) { recorder_->hostEvent(event, text); });
}

// While recording, a queue of down, move, move, up takes three frames: the down, the second move,
// then the up.
void WindowLoop::dispatchQueued(bool oneInput) {
    bool taken = false;
    while (!queue_.empty()) {
        SDL_Event e = queue_.front();
        bool input = isGameInput(e);
        // Left at the front of the queue, so the next frame starts with it and the order holds.
        if (input && oneInput && taken) break;
        queue_.pop_front();
        // The moves of one frame: the game gets the last.
        if (oneInput && input && e.type == SDL_MOUSEMOTION)
            while (!queue_.empty() && queue_.front().type == SDL_MOUSEMOTION && isGameInput(queue_.front())) {
                // Another kind of event ends the run of moves, so a move is never carried past a
                // release.
                e = queue_.front();
                queue_.pop_front();
            }
        if (recorder_ && e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F12) {
            recorder_->screenshot();
            continue;
        }
        input_.handle(e);
        taken = taken || input;
    }
}

bool WindowLoop::frame(double now, double dt) {
    if (!running_) return false;
    dispatchQueued(recorder_ != nullptr);
    if (DesktopHost* host = session_.host()) host->update(now);
    // Asked after input and host timers, since either may have led the game to exit; no further
    // frame is stepped then.
    if (session_.exitRequested()) {
        std::printf("mivo: the game asked to exit\n");
        running_ = false;
    }
    if (!running_) return false;
    if (hook_) hook_(now);
    if (recorder_) recorder_->frameStarting();
    Director::getInstance()->stepFrame(static_cast<float>(dt));
    if (recorder_) recorder_->frameStepped(session_.currentScene());
    return true;
}

int WindowLoop::run() {
    Director* director = Director::getInstance();
    double last = seconds();
    const double fixed = 1.0 / scenario::kFramesPerSecond;
    while (running_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) queue_.push_back(e);
        double now = seconds();
        if (!director->isAnimating()) {
            // The frame loop is stopped (in the background): wait for the window to come back.
            dispatchQueued(false);
            if (DesktopHost* host = session_.host()) host->update(now);
            if (session_.exitRequested()) {
                std::printf("mivo: the game asked to exit\n");
                break;
            }
            if (!running_) break;
            // With a null event the waiting one stays in SDL's queue for the next poll. The 100 ms
            // limit keeps host timers running meanwhile.
            SDL_WaitEventTimeout(nullptr, 100);
            // Keeps the time spent stopped out of the first frame afterwards.
            last = seconds();
            continue;
        }
        double interval = std::clamp(director->getAnimationInterval(), 1.0 / 240, 0.25);
        double elapsed = now - last;
        if (elapsed < interval) {
            // Without a recorder, input reaches the game between frames instead of waiting for the
            // next step.
            if (!recorder_) dispatchQueued(false);
            double wait = interval - elapsed;
            // Sleeps about 1 ms short, as SDL_Delay may overrun: a wait of 16.6 ms sleeps 15 ms,
            // and the rest is spent polling.
            if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
            continue;
        }
        // Late time is dropped, not caught up. At an interval of 1/60 s, a stall of 2 s gives one
        // step of 4/60 s.
        last = now;
        // A long stall (a dragged window, a debugger) is not replayed as one huge step; a
        // recording steps the script's fixed frame.
        if (!frame(now, recorder_ ? fixed : std::min(elapsed, 4 * interval))) break;
    }
    return 0;
}

}  // namespace mivo
