// Headless scenario runs: no window, SDL's offscreen video driver with an OpenGL context, a fixed
// 1/60 s step, frames drawn only when a screenshot or a queued render step needs one.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "FrameRenderer.h"
#include "GameFrame.h"
#include "Runs.h"
#include "Session.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "harness/Harness.h"
#include "net/HttpClient.h"
#include "render/Image.h"
#include "render/sdl/SdlRenderer.h"
#include "scenario/Runner.h"
#include "scenario/ScriptFile.h"

namespace mivo {

namespace {

using namespace petal;

constexpr int kTouchId = 0;

class HeadlessDriver : public scenario::Driver {
public:
    // width, height: the window; game: the game's frame in it.
    HeadlessDriver(Session& session, FrameRenderer& frame, int width, int height, GameFrame game, bool live)
        : session_(session), frame_(frame), width_(width), height_(height), game_(game), live_(live) {}

    void stepFrame() override {
        Director* director = Director::getInstance();
        if (live_) waitForNetwork(director);
        director->stepFrame(1.0f / static_cast<float>(scenario::kFramesPerSecond));
        // The game queued work for the next drawn frame (e.g. writing a render texture).
        if (Renderer::pendingRenderSteps() > 0) drawFrame();
    }

    // A press on the bars of a pillarboxed window goes nowhere, nor do its moves and its release.
    void touchDown(float x, float y) override {
        pressed_ = game_.contains(x, y);
        if (pressed_) dispatcher()->dispatchTouchBegan(kTouchId, world(x, y));
    }
    void touchMove(float x, float y) override {
        if (pressed_) dispatcher()->dispatchTouchMoved(kTouchId, world(x, y));
    }
    void touchUp(float x, float y) override {
        if (pressed_) dispatcher()->dispatchTouchEnded(kTouchId, world(x, y));
        pressed_ = false;
    }

    void keyBack() override {
        dispatcher()->dispatchKey(KeyCode::Back, true);
        dispatcher()->dispatchKey(KeyCode::Back, false);
    }

    void hostEvent(scenario::HostEvent event, const std::string& text) override { session_.hostEvent(event, text); }

    bool findVisibleNode(const std::string& path, float& x, float& y) override {
        Node* node = findNodeByPath(Director::getInstance()->getRunningScene(), path);
        if (!node) return false;
        Vec2 c = nodeWorldCenter(node);
        game_.toWindow(c.x, static_cast<float>(game_.height) - c.y, x, y);
        return true;
    }

    NodeState nodeState(const std::string& path) override {
        Node* root = Director::getInstance()->getRunningScene();
        if (findNodeByPath(root, path)) return NodeState::Visible;
        return findAnyNodeByPath(root, path) ? NodeState::Hidden : NodeState::Missing;
    }

    std::string currentScene() override { return session_.currentScene(); }
    int windowWidth() override { return width_; }
    int windowHeight() override { return height_; }

    bool screenshot(const std::string& file, std::string& error) override {
        RefPtr<Image> picture;
        Renderer::queueRenderStep([&picture](Renderer& r) { picture = r.readPixels(); });
        drawFrame();
        if (!picture) {
            Renderer::clearRenderSteps();
            error = "no picture from the renderer";
            return false;
        }
        if (picture->getWidth() != width_ || picture->getHeight() != height_) {
            error = "a picture of " + std::to_string(picture->getWidth()) + "x" + std::to_string(picture->getHeight()) +
                    " pixels instead of the window's";
            return false;
        }
        if (!picture->saveToPNG(file)) {
            error = "the file could not be written";
            return false;
        }
        return true;
    }

    bool exitRequested() override { return session_.exitRequested(); }

private:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // A window point in the game's world (its frame, y up).
    Vec2 world(float x, float y) const {
        float fx = 0, fy = 0;
        game_.toFrame(x, y, fx, fy);
        return Vec2{fx, static_cast<float>(game_.height) - fy};
    }

    void drawFrame() {
        frame_.setSkipping(false);
        Director::getInstance()->drawScene();
        frame_.setSkipping(true);
    }

    // A headless run steps frames far faster than real time, so with a live service a request
    // would span hundreds of game frames where a device sees it answered within one or two. While a
    // request is in flight and no answer is queued yet, a frame waits for one, up to kNetworkWait:
    // answers then land about as many frames later as they would at 60 frames a second.
    void waitForNetwork(Director* director) {
        HttpClient* http = HttpClient::getInstance();
        if (http->getPendingCount() == 0) return;
        auto until = std::chrono::steady_clock::now() + kNetworkWait;
        while (director->getScheduler()->pendingTasks() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    static constexpr std::chrono::milliseconds kNetworkWait{16};

    Session& session_;
    FrameRenderer& frame_;
    int width_, height_;
    GameFrame game_;
    bool live_;
    bool pressed_ = false;
};

}  // namespace

int runHeadless(const Options& options) {
    // The whole script is read and checked before anything starts.
    const std::string& name = options.scriptName.empty() ? options.scriptPath : options.scriptName;
    std::string text, error;
    if (!scenario::readScriptFile(options.scriptPath, text, error)) {
        std::fprintf(stderr, "mivo: cannot read the script %s: %s\n", name.c_str(), error.c_str());
        return 2;
    }
    scenario::ParseOptions window{options.width, options.height};
    scenario::Script script = scenario::parseScript(text, window);
    if (!script.ok()) {
        for (const auto& line : scenario::errorReport(name, script.errors))
            std::fprintf(stderr, "%s\n", line.c_str());
        return 2;
    }
    if (!FileUtils::createDirectories(options.outDir)) {
        std::fprintf(stderr, "mivo: cannot create the --out folder %s\n", options.outDir.c_str());
        return 2;
    }

    // Video and the GL library are started here and never shut down: the GL driver stays loaded
    // until the process ends, like the game's other process-long state (and leak checkers can
    // still name its allocations).
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "mivo: cannot start SDL's offscreen video driver: %s\n", SDL_GetError());
        return 1;
    }
    // Holding a reference to the GL library keeps it from being unloaded with the window.
    if (SDL_GL_LoadLibrary(nullptr) != 0) logWarn("mivo", "cannot load the OpenGL library: %s", SDL_GetError());
    std::unique_ptr<SdlRenderer> real = createHeadlessRenderer(options.width, options.height);
    if (!real) {
        std::fprintf(stderr, "mivo: cannot start the headless renderer (SDL offscreen video driver)\n");
        return 1;
    }
    logInfo("mivo", "headless %dx%d on the %s renderer", options.width, options.height, real->getName());
    int status = 1;
    {
        // A wide window: the game draws into its portrait frame between the bars.
        GameFrame game = GameFrame::forWindow(options.width, options.height);
        if (game.pillarboxed)
            logInfo("mivo", "the game plays in a %dx%d frame at x %d of the window", game.width, game.height, game.x);
        FrameRenderer frame(*real, game, Size{static_cast<float>(options.width), static_cast<float>(options.height)});
        frame.setSkipping(true);
        Director* director = Director::getInstance();
        director->setRenderer(&frame);
        {
            Session session(options);
            if (!session.prepare(false, error)) {
                std::fprintf(stderr, "mivo: %s\n", error.c_str());
                director->setRenderer(nullptr);
                return 2;
            }
            if (!session.launch(error)) {
                std::fprintf(stderr, "mivo: %s\n", error.c_str());
            } else {
                HeadlessDriver driver(session, frame, options.width, options.height, game, !options.offline);
                scenario::RunResult result = scenario::runScript(script, name, options.outDir, driver);
                status = result.status;
                if (status != 0) {
                    std::fprintf(stderr, "%s\n", result.message.c_str());
                } else if (!result.message.empty()) {
                    std::printf("%s\n", result.message.c_str());
                } else {
                    std::printf("%s: %zu commands ran, %d frames, every expectation held\n",
                                name.c_str(), script.commands.size(), result.framesRun);
                }
                std::fflush(stdout);
            }
        }
        director->setRenderer(nullptr);
        Renderer::clearRenderSteps();
    }
    return status;
}

}  // namespace mivo
