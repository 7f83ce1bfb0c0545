// Window events for the game: the mouse as the one touch (window pixels scaled to the window's
// logical size, then into the game's frame, y flipped to the world's y-up; presses on the bars of a
// pillarboxed window go nowhere), presses on the host's overlays kept from the game,
// Escape, Backspace and the AC back key as the back key, and minimising and restoring the window
// as going to the background and coming back.
#pragma once

#include <SDL.h>

#include <functional>

#include "GameFrame.h"

namespace mivo {

class DesktopHost;

class WindowInput {
public:
    struct Hooks {
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> quit;
    };

    // logical: the window's size in game pixels (the game's frame is all of it unless setFrame
    // says otherwise); host may be null.
    WindowInput(int logicalWidth, int logicalHeight, DesktopHost* host, Hooks hooks);

    // The game's frame inside the logical window (GameFrame::forWindow of its size).
    void setFrame(GameFrame frame) { frame_ = frame; }

    // What the game got, for a recording: touch phases in frame pixels (top-left origin) and the
    // back key. While recording, the back key is pressed and released at once (as a script's
    // "key back"), so what the game got is what the script replays.
    enum class Phase { Down, Move, Up };
    struct Observer {
        std::function<void(Phase, float fx, float fy)> touch;
        std::function<void()> back;
    };
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // The window's size in screen pixels (for the scale of mouse positions).
    void setWindowSize(int width, int height);
    void handle(const SDL_Event& e);

    bool isMinimized() const { return minimized_; }

private:
    // A window position in frame pixels (top-left origin), held inside the frame; false when it
    // lies on the bars.
    bool toLogical(int x, int y, float& lx, float& ly) const;
    void endPress();
    void note(Phase phase, float x, float y);

    int w_, h_;
    GameFrame frame_;
    int windowW_, windowH_;
    DesktopHost* host_;
    Hooks hooks_;
    Observer observer_;
    float lastX_ = 0, lastY_ = 0;  // the game's press, in frame pixels
    bool minimized_ = false;
    bool gamePress_ = false;
    bool hostPress_ = false;
};

}  // namespace mivo
