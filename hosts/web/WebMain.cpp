// The game in a web page: the desktop host's session, overlays and input on the page's canvas,
// driven by the browser's per-frame callback. The page (shell.html, page.js) passes the command
// line in Module.arguments: the game size (the canvas in device pixels), the service address (the
// page's origin by default), the data folder (kept in IndexedDB) and the pictures folder.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "FrameRenderer.h"
#include "Options.h"
#include "Overlays.h"
#include "Session.h"
#include "WindowInput.h"
#include "app/MivoScreenManager.h"
#include "audio/AudioEngine.h"
#include "audio/sdl/SdlAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/WorkQueue.h"
#include "harness/Harness.h"
#include "render/sdl/SdlRenderer.h"
#include "text/Label.h"

namespace mivo {
namespace {

using namespace petal;

// clang-format off
EM_JS(void, mivo_page_open_link, (const char* url), {
    Module.mivoPage.openLink(UTF8ToString(url));
});
EM_JS(void, mivo_page_download, (const char* path), {
    Module.mivoPage.download(UTF8ToString(path));
});
EM_JS(void, mivo_page_status, (const char* text), {
    Module.mivoPage.status(UTF8ToString(text));
});
EM_JS(void, mivo_page_frame, (double now, int drawn), {
    Module.mivoPage.frame(now, drawn !== 0);
});
// clang-format on

bool fileReady(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

double seconds() { return emscripten_get_now() / 1000.0; }

// The art packages fetched after start-up (hosts/web/packages.txt): each brings a mark file, written
// with the rest of its files in one go when its data has arrived.
bool packageReady(const Options& o, const char* name) { return fileReady(o.assetsDir + "/packages/" + name); }

// The package each scene's files are in: home and the map in the front one, the stages in the last.
bool sceneReady(const Options& o, CURRENTSCENE scene) {
    switch (scene) {
        case SCENE_HOME:
        case SCENE_MAP: return packageReady(o, "mivo-front");
        case SCENE_MASK:
        case SCENE_MAKEUP:
        case SCENE_DRESS:
        case SCENE_SHOW: return packageReady(o, "mivo-front") && packageReady(o, "mivo-stages");
        default: return true;
    }
}

// Everything one page keeps alive between frames.
struct Page {
    explicit Page(const Options& o) : session(o) {}
    Session session;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> real;
    std::unique_ptr<FrameRenderer> frame;
    std::unique_ptr<HostOverlays> overlays;
    std::unique_ptr<WindowInput> input;
    double last = 0;
    bool hidden = false;
    bool ended = false;
    bool fullFont = false;  // the full font has arrived and new texts use it
    std::string offered;  // the screenshot last offered as a download
};

Page* thePage = nullptr;

void endPage(Page& p, const char* why) {
    p.ended = true;
    emscripten_cancel_main_loop();
    AudioEngine::set(nullptr);
    mivo_page_status(why);
}

// Offers a screenshot once the game has written it.
void offerPicture(Page& p) {
    DesktopHost* host = p.session.host();
    if (!host || host->lastPicture().empty() || host->lastPicture() == p.offered) return;
    if (!fileReady(host->lastPicture())) return;
    p.offered = host->lastPicture();
    mivo_page_download(p.offered.c_str());
}

void frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    if (p.ended) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) p.input->handle(e);
    double now = seconds();
    if (DesktopHost* host = p.session.host()) host->update(now);
    if (p.session.exitRequested()) {
        endPage(p, "The game has ended. Reload the page to play again.");
        return;
    }
    offerPicture(p);
    if (!p.fullFont && packageReady(p.session.options(), "mivo-stages")) {
        p.fullFont = true;
        Label::setDefaultFontPath(p.session.options().assetsDir + "/fonts/mivo-cjk.ttf");
    }
    Director* director = Director::getInstance();
    if (p.hidden || !director->isAnimating()) {
        p.last = now;
        mivo_page_frame(now, 0);
        return;
    }
    double interval = std::clamp(director->getAnimationInterval(), 1.0 / 240, 0.25);
    double elapsed = now - p.last;
    // The browser calls at the display's rate; a faster display than the game's rate skips calls.
    if (elapsed < interval * 0.9) {
        mivo_page_frame(now, 0);
        return;
    }
    p.last = now;
    director->stepFrame(static_cast<float>(std::min(elapsed, 4 * interval)));
    mivo_page_frame(now, 1);
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    Page& p = *static_cast<Page*>(arg);
    bool hidden = e->hidden != 0;
    if (hidden == p.hidden || p.ended) return EM_FALSE;
    p.hidden = hidden;
    if (hidden)
        p.session.enterBackground();
    else
        p.session.enterForeground();
    return EM_FALSE;
}

int start(const Options& options) {
    // Keys reach the game on the canvas, which the page keeps focused (Escape is the back key).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "mivo: cannot start the video: %s\n", SDL_GetError());
        return 1;
    }
    auto* p = new Page(options);  // lives as long as the page
    thePage = p;
    // The page is built without threads: slow jobs (writing a screenshot) run where they are posted.
    WorkQueue::setThreadsAvailable(false);
    p->session.setLinkOpener([](const std::string& url) {
        if (!DesktopHost::isOpenableLink(url)) return false;
        mivo_page_open_link(url.c_str());
        return true;
    });
    std::string error;
    if (!p->session.prepare(true, error)) {
        std::fprintf(stderr, "mivo: %s\n", error.c_str());
        mivo_page_status(("The game cannot start: " + error).c_str());
        return 2;
    }
    // The page ships its own font (the system one of the desktop is not there): the small one of the
    // first package until the full one arrives with the last.
    Label::setDefaultFontPath(options.assetsDir + "/fonts/mivo-cjk-first.ttf");
    // Home, the map and the stages wait on their loading cover until their package has arrived.
    MivoScreenManager::setViewGate([p](CURRENTSCENE scene) { return sceneReady(p->session.options(), scene); });
    p->window = SDL_CreateWindow("Mivo", 0, 0, options.width, options.height, SDL_WINDOW_SHOWN);
    if (p->window) p->real = createSdlRenderer(p->window);
    if (!p->real) {
        std::fprintf(stderr, "mivo: cannot draw on the canvas: %s\n", SDL_GetError());
        mivo_page_status("This browser cannot draw the game (WebGL is off or missing).");
        return 1;
    }
    logInfo("mivo", "canvas %dx%d on the %s renderer", options.width, options.height, p->real->getName());
    Size size{static_cast<float>(options.width), static_cast<float>(options.height)};
    p->frame = std::make_unique<FrameRenderer>(*p->real, size);
    p->overlays = std::make_unique<HostOverlays>(options.width, options.height, options.safeTop);
    p->frame->setOverlay([p](Renderer& r) {
        if (p->session.host()) p->overlays->draw(r, *p->session.host());
    });
    Director::getInstance()->setRenderer(p->frame.get());
    // Browsers start sound only after the first tap; SDL resumes its audio context on that tap.
    AudioEngine::set(SdlAudioEngine::create());
    p->input = std::make_unique<WindowInput>(
        options.width, options.height, p->session.host(),
        WindowInput::Hooks{[p] { p->session.enterBackground(); }, [p] { p->session.enterForeground(); },
                           [p] { endPage(*p, "The game has ended. Reload the page to play again."); }});
    p->input->setWindowSize(options.width, options.height);
    if (!p->session.launch(error)) {
        std::fprintf(stderr, "mivo: %s\n", error.c_str());
        mivo_page_status(("The game cannot start: " + error).c_str());
        return 1;
    }
    emscripten_set_visibilitychange_callback(p, EM_FALSE, visibilityChanged);
    p->last = seconds();
    mivo_page_status("");
    // The browser's per-frame callback drives the game; main returns at once.
    emscripten_set_main_loop_arg(frame, p, 0, 0);
    return 0;
}

}  // namespace
}  // namespace mivo

// The browser's back button, as the page reports it: the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void mivoBack() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// The scene the game shows ("SCENE_…"), for the page and its tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mivoScene() {
    static std::string scene;
    scene = mivo::thePage ? mivo::thePage->session.currentScene() : "SCENE_NONE";
    return scene.c_str();
}

// What the host shows over the game: 0 nothing, 1 an interstitial, 2 the splash (for the page's tests).
extern "C" EMSCRIPTEN_KEEPALIVE int mivoOverlay() {
    mivo::DesktopHost* host = mivo::thePage ? mivo::thePage->session.host() : nullptr;
    if (!host) return 0;
    switch (host->overlay()) {
        case mivo::DesktopHost::Overlay::Interstitial: return 1;
        case mivo::DesktopHost::Overlay::Splash: return 2;
        default: return 0;
    }
}

// The centre of the first visible node whose name path ends with `path`, as "X Y" in canvas pixels
// from the top-left corner, or "" (for the page's tests).
extern "C" EMSCRIPTEN_KEEPALIVE const char* mivoNodeCenter(const char* path) {
    static std::string answer;
    answer.clear();
    petal::Node* node = petal::findNodeByPath(petal::Director::getInstance()->getRunningScene(), path);
    if (node) {
        petal::Vec2 c = petal::nodeWorldCenter(node);
        float h = petal::Director::getInstance()->getWinSize().height;
        answer = std::to_string(c.x) + " " + std::to_string(h - c.y);
    }
    return answer.c_str();
}

int main(int argc, char** argv) {
    mivo::OptionsResult parsed = mivo::parseOptions(argc, argv);
    if (!parsed.ok()) {
        std::fprintf(stderr, "mivo: %s\n", parsed.error.c_str());
        return 2;
    }
    return mivo::start(parsed.options);
}
