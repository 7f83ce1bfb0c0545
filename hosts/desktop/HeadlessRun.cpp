// Headless scenario runs: no window, SDL's offscreen video driver with an OpenGL context, a fixed
// 1/60 s step, frames drawn only when a screenshot or a queued render step needs one.
#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "ArtPackWatch.h"
#include "FrameRenderer.h"
#include "GameFrame.h"
#include "Runs.h"
#include "ScreenshotWriter.h"
#include "ScriptLaunch.h"
#include "Session.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Scheduler.h"
#include "core/Settings.h"
#include "harness/Harness.h"
#include "net/HttpClient.h"
#include "render/Image.h"
#include "render/sdl/SdlRenderer.h"
#include "scenario/Runner.h"

namespace mivo {

namespace {

using namespace petal;

constexpr int kTouchId = 0;

class HeadlessDriver : public scenario::Driver {
public:
    // width, height: the window; game: the game's frame in it.
    HeadlessDriver(Session& session, FrameRenderer& frame, int width, int height, GameFrame game, bool live)
        : session_(session), frame_(frame), width_(width), height_(height), game_(game), live_(live) {}

    // With --watch the frames run at real time, so a file changed during a "wait" shows after it.
    void setWatch(ArtPackWatch* watch) {
        watch_ = watch;
        nextFrame_ = std::chrono::steady_clock::now();
    }

    void stepFrame() override {
        Director* director = Director::getInstance();
        if (watch_) {
            nextFrame_ += std::chrono::microseconds(1000000 / scenario::kFramesPerSecond);
            auto now = std::chrono::steady_clock::now();
            if (nextFrame_ > now)
                std::this_thread::sleep_until(nextFrame_);
            else if (now - nextFrame_ > std::chrono::milliseconds(250))
                nextFrame_ = now;  // a stall is not made up for by running fast afterwards
            watch_->update(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
        }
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

    // The frame is drawn and read back now; a worker thread encodes and writes it. The buffer is
    // taken once the frame is drawn, so the drawing overlaps the encoding of the screenshot
    // before, which holds the buffer until then.
    bool screenshot(const std::string& file, std::string& error) override {
        if (width_ <= 0 || height_ <= 0) {
            error = "no picture from the renderer";
            return false;
        }
        ScreenshotWriter::Buffer* buffer = nullptr;
        bool read = false;
        Size got;
        Renderer::queueRenderStep([&](Renderer& r) {
            got = r.getTargetSize();
            if (int(got.width) != width_ || int(got.height) != height_) return;
            r.finish();
            buffer = shots_.take(width_, height_);
            read = buffer && r.readPixelsAsHeld(buffer->pixels(), buffer->pitch(), buffer->fromBottom);
        });
        drawFrame();
        if (!read) {
            Renderer::clearRenderSteps();
            shots_.release(buffer);
            if (got.width > 0 && (int(got.width) != width_ || int(got.height) != height_))
                error = "a picture of " + std::to_string(int(got.width)) + "x" + std::to_string(int(got.height)) +
                        " pixels instead of the window's";
            else
                error = "no picture from the renderer";
            return false;
        }
        return shots_.submit(buffer, file, error);
    }

    // Waits for the screenshots still being written; their failures, one line each ("" when none).
    std::string finishScreenshots() { return shots_.finish(); }

    bool exitRequested() override { return session_.exitRequested(); }

    // What the settings store held when the game started: a first-launch script on a folder that
    // holds the consent (or a later launch's script on a fresh one) fails at its first scene.
    void setStoredConsent(bool consent, std::string dataDir) {
        consent_ = consent;
        dataDir_ = std::move(dataDir);
    }
    std::string sceneHint(const std::string& expected, const std::string& found) override {
        if (expected == "SCENE_NONE" && consent_)
            return "the data folder " + dataDir_ +
                   " holds the consent answer of an earlier run; a fresh --data-dir starts a first launch";
        if (found == "SCENE_NONE" && !consent_ && (expected == "SCENE_LOGO" || expected == "SCENE_HOME"))
            return "the data folder " + dataDir_ +
                   " holds no consent answer, so this is a first launch and the consent dialog waits; a later "
                   "launch runs with the --data-dir of the first one";
        return "";
    }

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
    ScreenshotWriter shots_;
    bool consent_ = false;
    std::string dataDir_;
    ArtPackWatch* watch_ = nullptr;
    std::chrono::steady_clock::time_point nextFrame_;
};

namespace fs = std::filesystem;

constexpr const char* kLaunchVariable = "MIVO_SCRIPT_LAUNCH";  // the launch's number in a "# then:" chain

int launchNumber() {
    const char* v = std::getenv(kLaunchVariable);
    int n = v ? std::atoi(v) : 1;
    return n >= 1 ? n : 1;
}

// The launches that follow through "# then:" lines are checked before the first one runs, so a
// bad line in the last of them is reported before the game starts.
bool checkFollowingLaunches(const std::vector<std::string>& commandLine, const ScriptLaunch& first) {
    std::set<std::string> seen;
    std::error_code ec;
    seen.insert(fs::weakly_canonical(first.options.scriptPath, ec).string());
    const ScriptLaunch* current = &first;
    ScriptLaunch next;
    for (int number = 2; !current->thenName.empty(); ++number) {
        const std::string& where = current->thenWhere;
        std::string file = fs::path(current->thenPath).filename().string();
        if (number > kMaxLaunches) {
            std::fprintf(stderr, "%smore than %d launches chained with '# then:'\n", where.c_str(), kMaxLaunches);
            return false;
        }
        if (!fs::exists(current->thenPath, ec)) {
            std::fprintf(stderr, "%s'# then: %s': the script's folder has no %s\n", where.c_str(), file.c_str(),
                         file.c_str());
            return false;
        }
        if (!seen.insert(fs::weakly_canonical(current->thenPath, ec).string()).second) {
            std::fprintf(stderr, "%s'# then: %s' closes a loop of launches\n", where.c_str(), file.c_str());
            return false;
        }
        next = prepareScriptLaunch(withScript(commandLine, current->thenName));
        if (!next.ok()) {
            for (const auto& line : next.errors) std::fprintf(stderr, "%s\n", line.c_str());
            return false;
        }
        current = &next;
    }
    return true;
}

// Runs the next launch as a fresh process of this program (the game's singletons live for a
// process) with the same options and data folder; its status is the run's.
int runNextLaunch(const std::vector<std::string>& commandLine, const ScriptLaunch& launch, int number) {
    std::printf("mivo: launch %d: %s, with the same options and data folder\n", number + 1, launch.thenName.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<std::string> args = withScript(commandLine, launch.thenName);
    args.insert(args.begin(), "mivo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(std::string(kLaunchVariable) + "=", 0) != 0) env.emplace_back(*e);
    env.push_back(std::string(kLaunchVariable) + "=" + std::to_string(number + 1));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        std::fprintf(stderr, "mivo: cannot start launch %d: %s\n", number + 1, std::strerror(rc));
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    std::fprintf(stderr, "mivo: launch %d (%s) ended by signal %d\n", number + 1, launch.thenName.c_str(),
                 WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return 1;
}

// The width and height of a PNG file; false when it is not one.
bool pngSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    w = be32(16);
    h = be32(20);
    return true;
}

std::string picturesFolder(const Options& o) { return o.picturesDir.empty() ? o.outDir : o.picturesDir; }

// The pictures a run must leave: each a PNG of the game's size. "" when all are there.
std::string checkPictures(const ScriptLaunch& launch, GameFrame game) {
    std::string folder = picturesFolder(launch.options);
    for (const auto& p : launch.pictures) {
        std::string path = folder + "/" + p.file;
        std::string where = p.script + ":" + std::to_string(p.line) + ": ";
        std::string expected = "expected a picture " + p.file + " of the game's " + std::to_string(game.width) + "x" +
                               std::to_string(game.height) + " pixels in " + folder + ", found ";
        int w = 0, h = 0;
        std::error_code ec;
        if (!fs::exists(path, ec)) return where + expected + "none (the run saved no such picture)";
        if (!pngSize(path, w, h)) return where + expected + "a file that is not a PNG";
        if (w != game.width || h != game.height)
            return where + expected + "one of " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    }
    return "";
}

}  // namespace

int runHeadless(const std::vector<std::string>& commandLine) {
    // The whole journey is read and checked before anything starts, with the launches after it.
    ScriptLaunch launch = prepareScriptLaunch(commandLine);
    if (!launch.ok()) {
        for (const auto& line : launch.errors) std::fprintf(stderr, "%s\n", line.c_str());
        return 2;
    }
    int number = launchNumber();
    if (number == 1 && !checkFollowingLaunches(commandLine, launch)) return 2;
    const Options& options = launch.options;
    showLogOnTerminal(options);
    const std::string& name = options.scriptName;
    if (launch.commandCount() == 0) {
        std::printf("%s: nothing to run: the script has no commands\n", name.c_str());
        return 0;
    }
    std::string error;
    if (!checkAssetsOption(options, error)) {
        std::fprintf(stderr, "mivo: %s\n", error.c_str());
        return 2;
    }
    if (!FileUtils::createDirectories(options.outDir)) {
        std::fprintf(stderr, "mivo: cannot create the --out folder %s\n", options.outDir.c_str());
        return 2;
    }
    // The host never saves over a file, so a picture left by an earlier run would make this run's
    // picture take another name.
    for (const auto& p : launch.pictures) {
        std::string path = picturesFolder(options) + "/" + p.file;
        std::error_code ec;
        if (fs::exists(path, ec)) {
            std::fprintf(stderr,
                         "%s:%d: %s is already there (from an earlier run?): the game would save its picture under "
                         "another name; use a fresh --out folder\n",
                         p.script.c_str(), p.line, path.c_str());
            return 2;
        }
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
    // A wide window: the game draws into its portrait frame between the bars.
    GameFrame game = GameFrame::forWindow(options.width, options.height);
    {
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
            Settings* settings = Settings::getInstance();
            bool consent = settings->getBool("yinsi_agree");
            std::string dataDir = settings->getDataDir();
            if (!session.launch(error)) {
                std::fprintf(stderr, "mivo: %s\n", error.c_str());
            } else {
                HeadlessDriver driver(session, frame, options.width, options.height, game, !options.offline);
                driver.setStoredConsent(consent, dataDir);
                std::unique_ptr<ArtPackWatch> watch;
                if (options.watch) {
                    watch = std::make_unique<ArtPackWatch>();
                    std::string assets = options.assetsDir.empty() ? defaultAssetsDir() : options.assetsDir;
                    if (watch->start(assets, error))
                        driver.setWatch(watch.get());
                    else
                        logWarn("mivo", "%s; --watch is off", error.c_str());
                }
                scenario::RunResult result;
                for (const ScriptPart& part : launch.parts) {
                    int before = result.framesRun;
                    result = scenario::runScript(part.script, part.name, options.outDir, driver);
                    result.framesRun += before;
                    if (result.status != 0 || result.exited) break;
                }
                status = result.status;
                const std::string unwritten = driver.finishScreenshots();
                if (status == 0 && !unwritten.empty()) {
                    result.message = unwritten.substr(0, unwritten.size() - 1);
                    status = 1;
                }
                if (status == 0) {
                    std::string missing = checkPictures(launch, game);
                    if (!missing.empty()) {
                        result.message = missing;
                        status = 1;
                    }
                }
                if (status != 0) {
                    std::fprintf(stderr, "%s\n", result.message.c_str());
                } else if (!result.message.empty()) {
                    std::printf("%s\n", result.message.c_str());
                } else {
                    std::printf("%s: %zu commands ran, %d frames, every expectation held\n", name.c_str(),
                                launch.commandCount(), result.framesRun);
                }
                std::fflush(stdout);
            }
        }
        director->setRenderer(nullptr);
        Renderer::clearRenderSteps();
    }
    if (status == 0 && !launch.thenName.empty()) return runNextLaunch(commandLine, launch, number);
    return status;
}

}  // namespace mivo
