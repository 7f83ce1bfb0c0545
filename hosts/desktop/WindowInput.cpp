/*
 * Turns SDL window events into one touch, the back key and background or foreground calls for the
 * game. A left press belongs either to the host's overlays or to the game; this is settled at
 * button down and holds for its moves and its release. Positions go from window pixels to logical
 * pixels, then to the frame, and are flipped to y-up just before dispatch. The observer hears of a
 * touch after the dispatcher has had it.
 */
#include "WindowInput.h"

#include <algorithm>

#include "DesktopHost.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"

namespace mivo {

using namespace petal;

namespace {

constexpr int kTouchId = 0;

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

}  // namespace

WindowInput::WindowInput(int logicalWidth, int logicalHeight, DesktopHost* host, Hooks hooks)
    : w_(logicalWidth), h_(logicalHeight), windowW_(logicalWidth), windowH_(logicalHeight), host_(host),
      hooks_(std::move(hooks)) {
    frame_.width = logicalWidth;
    frame_.height = logicalHeight;
}

// Kept at 1 or more, because toLogical divides by both.
void WindowInput::setWindowSize(int width, int height) {
    windowW_ = std::max(width, 1);
    windowH_ = std::max(height, 1);
}

// With a logical width of 720 in a window 360 wide, x = 100 becomes wx = 200 before the frame's
// offset is applied. lx and ly are filled in even when the result is false, which drags rely on.
bool WindowInput::toLogical(int x, int y, float& lx, float& ly) const {
    float wx = static_cast<float>(x) * w_ / windowW_, wy = static_cast<float>(y) * h_ / windowH_;
    frame_.toFrame(wx, wy, lx, ly);
    return frame_.contains(wx, wy);
}

// A cancel carries no position, so the observer gets an Up at the last noted one, and a recorded
// press still has its end.
void WindowInput::endPress() {
    if (gamePress_) {
        dispatcher()->cancelAllTouches();
        if (observer_.touch) observer_.touch(Phase::Up, lastX_, lastY_);
    }
    gamePress_ = false;
    hostPress_ = false;
}

void WindowInput::note(Phase phase, float x, float y) {
    lastX_ = x;
    lastY_ = y;
    if (observer_.touch) observer_.touch(phase, x, y);
}

void WindowInput::handle(const SDL_Event& e) {
    float x = 0, y = 0;
    // Reads x and y by reference, so call it only after toLogical has set them.
    auto world = [&] { return Vec2{x, static_cast<float>(frame_.height) - y}; };
    switch (e.type) {
        case SDL_QUIT:
            if (hooks_.quit) hooks_.quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                setWindowSize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized_) {
                // The flag pairs the two hooks: a window shown for the first time, or minimised
                // twice, triggers nothing.
                minimized_ = true;
                // A press the window will not finish is cancelled for the game.
                endPress();
                if (hooks_.background) hooks_.background();
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       minimized_) {
                minimized_ = false;
                if (hooks_.foreground) hooks_.foreground();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // One press at a time: a second button down is dropped while either side holds the
            // first.
            if (e.button.button != SDL_BUTTON_LEFT || gamePress_ || hostPress_) break;
            if (!toLogical(e.button.x, e.button.y, x, y)) break;  // on a bar
            if (host_ && host_->pointerDown(x, y)) {
                hostPress_ = true;
            } else {
                gamePress_ = true;
                dispatcher()->dispatchTouchBegan(kTouchId, world());
                note(Phase::Down, x, y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (!(e.motion.state & SDL_BUTTON_LMASK)) break;
            // The result is ignored on purpose: a drag that strays onto a bar goes on, at the
            // nearest place inside the frame.
            toLogical(e.motion.x, e.motion.y, x, y);
            if (hostPress_) {
                if (host_) host_->pointerMove(x, y);
            } else if (gamePress_) {
                dispatcher()->dispatchTouchMoved(kTouchId, world());
                note(Phase::Move, x, y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            toLogical(e.button.x, e.button.y, x, y);
            if (hostPress_) {
                hostPress_ = false;
                if (host_) host_->pointerUp(x, y);
            } else if (gamePress_) {
                gamePress_ = false;
                dispatcher()->dispatchTouchEnded(kTouchId, world());
                note(Phase::Up, x, y);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                e.key.keysym.sym == SDLK_AC_BACK) {
                if (!observer_.back) {
                    dispatcher()->dispatchKey(KeyCode::Back, e.type == SDL_KEYDOWN);
                } else if (e.type == SDL_KEYDOWN) {
                    // The real key-up later matches neither branch, so the game still sees one
                    // release for each press.
                    dispatcher()->dispatchKey(KeyCode::Back, true);
                    dispatcher()->dispatchKey(KeyCode::Back, false);
                    observer_.back();
                }
            }
            break;
        default: break;
    }
}

}  // namespace mivo
