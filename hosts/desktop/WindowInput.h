// Window events for the game: the mouse as the one touch (window pixels scaled to the game's
// logical size, y flipped to the world's y-up), presses on the host's overlays kept from the game,
// Escape, Backspace and the AC back key as the back key, and minimising and restoring the window
// as going to the background and coming back.
#pragma once

#include <SDL.h>

#include <functional>

namespace mivo {

class DesktopHost;

class WindowInput {
public:
    struct Hooks {
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> quit;
    };

    // logical: the game's window size; host may be null.
    WindowInput(int logicalWidth, int logicalHeight, DesktopHost* host, Hooks hooks);

    // The window's size in screen pixels (for the scale of mouse positions).
    void setWindowSize(int width, int height);
    void handle(const SDL_Event& e);

    bool isMinimized() const { return minimized_; }

private:
    void toLogical(int x, int y, float& lx, float& ly) const;
    void endPress();

    int w_, h_;
    int windowW_, windowH_;
    DesktopHost* host_;
    Hooks hooks_;
    bool minimized_ = false;
    bool gamePress_ = false;
    bool hostPress_ = false;
};

}  // namespace mivo
