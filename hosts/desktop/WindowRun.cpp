// The game in a window: a phone-sized logical resolution scaled to fit the monitor (a wide one shows
// the game pillarboxed in its portrait frame, see GameFrame.h), the mouse as
// the touch, Escape and Backspace as the back key, minimising as going to the background, and
// frames paced at the director's animation interval.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FrameRenderer.h"
#include "GameFrame.h"
#include "Overlays.h"
#include "QuietStart.h"
#include "Runs.h"
#include "Session.h"
#include "WindowInput.h"
#include "audio/AudioEngine.h"
#include "audio/sdl/SdlAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "render/sdl/SdlRenderer.h"

namespace mivo {

namespace {

using namespace petal;

void printNoDisplay(const char* why) {
    std::fprintf(stderr,
                 "mivo: no display to open a window on (%s).\n"
                 "To run without a window: mivo --headless --script FILE --out DIR [other options]\n",
                 why);
}

// A null name means that no driver was chosen, which counts as having windows, so an unset
// SDL_VIDEODRIVER passes. The names listed belong to SDL drivers that start without error yet show
// nothing, so a successful SDL start alone does not prove there is a screen.
bool isWindowlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// SDL reads these attributes when the window and its GL context are created, so this has to run
// before SDL_CreateWindow; set later, they would not change that window.
void applyGlAttributes(const GLContextAttrs& a) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    // The first attribute is an on/off switch and the second a sample count: multisampling 4 gives
    // 1 and 4, multisampling 0 gives 0 and 0.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisampling > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisampling);
}

// The largest scale not above 1 at which the window fits the usable part of the display.
double fitScale(int w, int h) {
    SDL_Rect usable{0, 0, 0, 0};
    // If the bounds of display 0 cannot be read or are empty, the window keeps its full logical
    // size, and the divisions below never work with a meaningless area.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1.0;
    // The height kept free for the title bar, which the window system adds outside the size that
    // SDL_CreateWindow is given.
    const double titleBar = 40;
    // The tighter side decides. A 720x1280 game on a usable area of 1920x1040 gives min(2.67, 1000
    // / 1280) = 0.78, so the window is about 1000 pixels high.
    double s = std::min(static_cast<double>(usable.w) / w, (usable.h - titleBar) / h);
    // The lower bound also catches a usable height under 40, where the scale would come out
    // negative.
    return std::clamp(s, 0.1, 1.0);
}

// Only differences between two readings mean anything, as the counter starts at an arbitrary
// point.
double seconds() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }

// Runs the game until it asks to exit or the quit hook clears running_. The hooks hold the session
// and this object by reference, so the loop must not be copied or moved, and the session must
// outlive it.
class WindowLoop {
public:
    WindowLoop(Session& session, SDL_Window* window, int w, int h, GameFrame frame)
        : session_(session),
          input_(w, h, session.host(),
                 WindowInput::Hooks{[&session] { session.enterBackground(); },
                                    [&session] { session.enterForeground(); }, [this] { running_ = false; }}) {
        input_.setFrame(frame);
        // The window may be smaller than the logical w x h after scaling, so its real size is
        // asked for and passed on separately. The starting values are only placeholders for SDL to
        // overwrite.
        int ww = w, wh = h;
        SDL_GetWindowSize(window, &ww, &wh);
        input_.setWindowSize(ww, wh);
    }

    int run() {
        Director* director = Director::getInstance();
        double last = seconds();
        while (running_) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) input_.handle(e);
            double now = seconds();
            // This comes before the animation check, so the host keeps being updated while the
            // game is in the background.
            if (DesktopHost* host = session_.host()) host->update(now);
            if (session_.exitRequested()) {
                std::printf("mivo: the game asked to exit\n");
                break;
            }
            // The quit hook may have fired while the events above were handled; leaving here
            // avoids one more wait or frame.
            if (!running_) break;
            // With a null event SDL leaves what arrived in the queue, so the poll at the top of
            // the loop still handles it. The 100 ms limit keeps the host updates coming when no
            // event does.
            if (!director->isAnimating()) {
                // The frame loop is stopped (in the background): wait for the window to come back.
                SDL_WaitEventTimeout(nullptr, 100);
                // Without this reset, the whole time in the background would count as elapsed when
                // the animation starts again.
                last = seconds();
                continue;
            }
            // Bounds the pace to between 4 and 240 frames a second, whatever interval the game
            // sets.
            double interval = std::clamp(director->getAnimationInterval(), 1.0 / 240, 0.25);
            double elapsed = now - last;
            if (elapsed < interval) {
                double wait = interval - elapsed;
                // SDL_Delay may oversleep, so the sleep ends about 1 ms early and the loop polls
                // through the rest. With 11.7 ms left it sleeps 10 ms; with 2 ms or less it does
                // not sleep.
                if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000));
                continue;
            }
            // The next frame is timed from this one, so a late frame is not followed by a burst of
            // catch-up frames. At an interval of 1/60 s, a two second stall advances the game by
            // 4/60 s.
            last = now;
            // A long stall (a dragged window, a debugger) is not replayed as one huge step.
            director->stepFrame(static_cast<float>(std::min(elapsed, 4 * interval)));
        }
        return 0;
    }

private:
    Session& session_;
    bool running_ = true;
    WindowInput input_;
};

}  // namespace

// Returns 2 when there is no usable display or the session cannot be prepared, 1 when the window,
// the renderer or the launch fails, and the loop's status otherwise.
int runWindow(const Options& options) {
    silenceAlsaMessages();
    skipUnreachableWayland();
    const char* envDriver = SDL_getenv("SDL_VIDEODRIVER");
    if (isWindowlessDriver(envDriver)) {
        printNoDisplay("SDL_VIDEODRIVER selects a driver without windows");
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        printNoDisplay(SDL_GetError());
        return 2;
    }
    // SDL may have picked a windowless driver by itself, without the environment variable, so the
    // driver in use is checked again after the start.
    if (isWindowlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        printNoDisplay("only a driver without windows is available");
        return 2;
    }

    int status = 0;
    {
        Session session(options);
        std::string error;
        if (!session.prepare(true, error)) {
            std::fprintf(stderr, "mivo: %s\n", error.c_str());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return 2;
        }
        // Comes after prepare(), once the session is ready to give its attributes, and before the
        // window is created.
        applyGlAttributes(session.glContextAttrs());

        double scale = fitScale(options.width, options.height);
        int ww = std::max(1, static_cast<int>(std::lround(options.width * scale)));
        int wh = std::max(1, static_cast<int>(std::lround(options.height * scale)));
        SDL_Window* window = SDL_CreateWindow("Mivo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                              SDL_WINDOW_SHOWN);
        if (!window) {
            std::fprintf(stderr, "mivo: cannot open a window: %s\n", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return 1;
        }
        std::unique_ptr<SdlRenderer> real = createSdlRenderer(window);
        if (!real) {
            std::fprintf(stderr, "mivo: cannot draw in the window: %s\n", SDL_GetError());
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return 1;
        }
        GameFrame game = GameFrame::forWindow(options.width, options.height);
        logInfo("mivo", "window %dx%d (game %dx%d%s) on the %s renderer", ww, wh, game.width, game.height,
                game.pillarboxed ? ", pillarboxed" : "", real->getName());
        {
            FrameRenderer frame(*real, game, Size{static_cast<float>(options.width), static_cast<float>(options.height)});
            HostOverlays overlays(game.width, game.height, options.safeTop);
            frame.setOverlay([&overlays, &session](Renderer& r) {
                // There may be no host, and then nothing is drawn over the game.
                if (session.host()) overlays.draw(r, *session.host());
            });
            Director* director = Director::getInstance();
            // The renderer and the audio engine are in place before launch(), so the game can
            // already use them while it starts.
            director->setRenderer(&frame);
            AudioEngine::set(SdlAudioEngine::create());

            if (!session.launch(error)) {
                std::fprintf(stderr, "mivo: %s\n", error.c_str());
                // A failed launch does not return here, so the teardown below still runs.
                status = 1;
            } else {
                status = WindowLoop(session, window, options.width, options.height, game).run();
            }
            AudioEngine::set(nullptr);
            // The director holds a plain pointer to frame, which dies at the end of this block, so
            // it must let go first.
            director->setRenderer(nullptr);
            Renderer::clearRenderSteps();
        }
        // The renderer draws into the window, so it goes before the window does.
        real.reset();
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return status;
}

}  // namespace mivo
