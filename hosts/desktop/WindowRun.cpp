// The game in a window: a phone-sized logical resolution scaled to fit the monitor (a wide one shows
// the game pillarboxed in its portrait frame, see GameFrame.h), the mouse as
// the touch, Escape and Backspace as the back key, minimising as going to the background, and
// frames paced at the director's animation interval.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "ArtPackWatch.h"
#include "FrameRenderer.h"
#include "GameFrame.h"
#include "Overlays.h"
#include "QuietStart.h"
#include "Recorder.h"
#include "Runs.h"
#include "Session.h"
#include "WindowLoop.h"
#include "audio/AudioEngine.h"
#include "audio/sdl/SdlAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Log.h"
#include "core/Settings.h"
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

// Null, meaning no variable set or no current driver, counts as not windowless.
bool isWindowlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

// SDL reads these when it creates a GL window and its context, so they must be set before
// SDL_CreateWindow.
void applyGlAttributes(const GLContextAttrs& a) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    // The one number gives both settings: 4 asks for one multisample buffer with 4 samples, 0
    // turns both off.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisampling > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisampling);
}

// The largest scale not above 1 at which the window fits the usable part of the display.
double fitScale(int w, int h) {
    // A 720x1280 window on a usable area of 1920x1040 gets min(2.67, 1000 / 1280), about 0.78. If
    // the display can't be measured the window keeps its full size.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1.0;
    // An allowance for the window's title bar, which SDL's window size leaves out.
    const double titleBar = 40;
    double s = std::min(static_cast<double>(usable.w) / w, (usable.h - titleBar) / h);
    return std::clamp(s, 0.1, 1.0);
}

// The screenshot names of a recording: its file's stem, in letters, digits, '-' and '_'.
std::string shotStem(const std::string& path) {
    // "takes/-my run 2.txt" has the stem "-my run 2", which becomes "-myrun2" and then "myrun2". A
    // name with no usable characters gives "shot".
    std::string stem = std::filesystem::path(path).stem().string(), out;
    for (char c : stem)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') out += c;
    while (!out.empty() && out[0] == '-') out.erase(0, 1);
    return out.empty() ? "shot" : out;
}

}  // namespace

// Returns 2 when the run can't begin as asked (no display, unusable options, a recording that
// can't be written), 1 when the window, its renderer or the game's launch fails, and otherwise the
// loop's status.
int runWindow(const Options& options) {
    silenceAlsaMessages();
    skipUnreachableWayland();
    // The variable is checked before SDL starts, so that a driver chosen by hand gets its own
    // message.
    const char* envDriver = SDL_getenv("SDL_VIDEODRIVER");
    if (isWindowlessDriver(envDriver)) {
        printNoDisplay("SDL_VIDEODRIVER selects a driver without windows");
        return 2;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        printNoDisplay(SDL_GetError());
        return 2;
    }
    // With no driver named, SDL may still settle on one without windows, and only the started
    // subsystem can tell.
    if (isWindowlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        printNoDisplay("only a driver without windows is available");
        return 2;
    }

    int status = 0;
    {
        Session session(options);
        std::string error;
        // Comes before all that follows: the GL attributes are valid only after it, and the
        // settings folder it sets up is read below for the recording.
        if (!session.prepare(true, error)) {
            std::fprintf(stderr, "mivo: %s\n", error.c_str());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return 2;
        }
        // The recording is opened before the window, so a path that cannot be written is said at once.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordFile(nullptr, std::fclose);
        // Declared after recordFile, so it is destroyed first, while the file it writes to is
        // still open.
        std::unique_ptr<ScriptRecorder> recorder;
        if (!options.recordPath.empty()) {
            recordFile.reset(std::fopen(options.recordPath.c_str(), "w"));
            if (!recordFile) {
                std::fprintf(stderr, "mivo: --record: cannot write %s: %s\n", options.recordPath.c_str(),
                             std::strerror(errno));
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                return 2;
            }
            ScriptRecorder::Start start;
            start.width = options.width;
            start.height = options.height;
            start.safeTop = options.safeTop;
            start.offline = options.offline;
            start.installed = options.installed;
            // Read before the game launches, so it tells how this run found the setting, not what
            // the player does during it.
            start.firstLaunch = !Settings::getInstance()->getBool("yinsi_agree");
            start.stem = shotStem(options.recordPath);
            recorder = std::make_unique<ScriptRecorder>(recordFile.get(), start);
        }
        applyGlAttributes(session.glContextAttrs());

        double scale = fitScale(options.width, options.height);
        // Only the size on the screen is scaled; the game keeps options.width x options.height. At
        // a scale of 0.78125, 720x1280 opens as 563x1000.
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
        // Worked out from the logical size, not the scaled one, to match the coordinates that
        // WindowLoop and FrameRenderer are given.
        GameFrame game = GameFrame::forWindow(options.width, options.height);
        logInfo("mivo", "window %dx%d (game %dx%d%s) on the %s renderer", ww, wh, game.width, game.height,
                game.pillarboxed ? ", pillarboxed" : "", real->getName());
        {
            // What draws through `real` lives in this inner block, so it is gone before the
            // renderer and the window are.
            FrameRenderer frame(*real, game, Size{static_cast<float>(options.width), static_cast<float>(options.height)});
            HostOverlays overlays(game.width, game.height, options.safeTop);
            // Holds overlays and session by reference, and asks for the host at each draw, so
            // nothing may be drawn after this block.
            frame.setOverlay([&overlays, &session](Renderer& r) {
                if (session.host()) overlays.draw(r, *session.host());
            });
            Director* director = Director::getInstance();
            director->setRenderer(&frame);
            AudioEngine::set(SdlAudioEngine::create());

            // The window system may give another size than the one asked for, and mouse positions
            // are scaled by the real one.
            int sw = ww, sh = wh;
            SDL_GetWindowSize(window, &sw, &sh);
            WindowLoop loop(session, options.width, options.height, game, sw, sh);
            // Null without --record, which leaves the loop in its normal pacing.
            loop.record(recorder.get());
            std::unique_ptr<ArtPackWatch> watch;
            if (options.watch) {
                watch = std::make_unique<ArtPackWatch>();
                std::string assets = options.assetsDir.empty() ? defaultAssetsDir() : options.assetsDir;
                if (watch->start(assets, error)) {
                    // The hook keeps a bare pointer. The watch goes before the loop does, but the
                    // hook is called only from frame(), which has finished by then.
                    ArtPackWatch* w = watch.get();
                    loop.setFrameHook([w](double now) { w->update(now); });
                    std::printf("mivo: watching the art pack %s: a changed file rebuilds the scene\n", assets.c_str());
                } else {
                    // A watch that can't start costs only the watching; the game still runs.
                    logWarn("mivo", "%s; --watch is off", error.c_str());
                }
            }
            // Launched last, so the renderer, the audio engine and the recording observers are in
            // place for whatever the game does as it starts.
            if (!session.launch(error)) {
                std::fprintf(stderr, "mivo: %s\n", error.c_str());
                status = 1;
            } else {
                if (recorder) std::printf("mivo: recording what is played into %s (F12 adds a screenshot)\n",
                                          options.recordPath.c_str());
                status = loop.run();
            }
            // Also reached when the launch failed. The observers are taken off the loop before the
            // recorder is destroyed.
            if (recorder) {
                recorder->finish();
                loop.record(nullptr);
                std::printf("mivo: %d frames recorded in %s\n", recorder->frames(), options.recordPath.c_str());
            }
            AudioEngine::set(nullptr);
            // The director holds a plain pointer to the local `frame`, so it is cleared while that
            // object still exists.
            director->setRenderer(nullptr);
            Renderer::clearRenderSteps();
        }
        // Reset by hand because its own scope ends after SDL_DestroyWindow, and an SDL renderer
        // has to go before its window.
        real.reset();
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return status;
}

}  // namespace mivo
