#include "FaultGame.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/AppDelegate.h"
#include "app/MivoConfig.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "app/Application.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "harness/Harness.h"
#include "host/RecordingHostChannel.h"
#include "net/HttpClient.h"
#include "net/curl/CurlTransport.h"
#include "net/fake/FakeTransport.h"
#include "render/Renderer.h"
#include "render/null/NullRenderer.h"
#include "host/MivoSDKManager.h"
#include "scenario/Runner.h"
#include "scenario/ScriptFile.h"
#include "support/GameFixture.h"

using namespace petal;

namespace mivo::faults {

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    // statm counts in pages, size first and resident second. With 4096-byte pages the factor is 4,
    // so 25000 pages give 100000 KB. If the file cannot be read the result is 0.
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

FaultGame::FaultGame(const std::string& serviceUrl, int sleepMs, int width, int height)
    : sleepMs_(sleepMs), width_(width), height_(height) {
    resetGameModule();
    char pattern[] = "/tmp/mivo-faults-data-XXXXXX";
    if (mkdtemp(pattern)) dataDir_ = pattern;
    setLogSink([](LogLevel, const std::string&, const std::string&) {});
    Director* director = Director::getInstance();
    const Size size(static_cast<float>(width), static_cast<float>(height));
    director->setWinSize(size);
    director->setSafeArea(Rect(0, 0, size.width, size.height));
    renderer_ = createNullRenderer(size);
    director->setRenderer(renderer_.get());
    FileUtils::getInstance()->reset();
    FileUtils::getInstance()->setResourceRoot(MIVO_TEST_ASSETS);
    Settings::getInstance()->setDataDir(dataDir_);
    AudioEngine::set(std::make_unique<RecordingAudioEngine>());
    if (serviceUrl.empty()) {
        auto fake = std::make_unique<FakeTransport>();
        fake->setRecording(false);
        HttpClient::setInstance(std::make_unique<HttpClient>(std::move(fake)));
        MivoConfig::setServiceUrl("http://service.test");
    } else {
        HttpClient::setInstance(std::make_unique<HttpClient>(makeCurlTransport()));
        MivoConfig::setServiceUrl(serviceUrl);
    }
    HostChannel::install(std::make_unique<RecordingHostChannel>());
    mivoAppInit();
    petal::Application::getInstance()->applicationDidFinishLaunching();
}

FaultGame::~FaultGame() {
    // The game is taken down first, while the renderer that the Director was given as a raw
    // pointer still exists. The silent log sink stays until the end, so shutdown is quiet too.
    resetGameModule();
    renderer_.reset();
    setLogSink(nullptr);
}

void FaultGame::frames(int n, FaultRun& run) {
    for (int i = 0; i < n; ++i) {
        auto start = std::chrono::steady_clock::now();
        // The timing covers the step alone; the bookkeeping and the sleep below are left out. The
        // pending count is read once per frame, so a peak that comes and goes within a step is not
        // seen.
        Director::getInstance()->stepFrame(Harness::kStep);
        run.frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        run.scenes.push_back(mivoCurrentSceneName());
        run.maxPending = std::max(run.maxPending, HttpClient::getInstance()->getPendingCount());
        if (sleepMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
    }
}

// A missing node is recorded as false and costs no frames; a found one takes two. The position is
// read before the first step and the node is not used after it, so that step may delete the node.
void FaultGame::tapNode(const std::string& path, FaultRun& run) {
    Node* node = findNodeByPath(Director::getInstance()->getRunningScene(), path);
    run.touched.push_back(node != nullptr);
    if (!node) return;
    Vec2 at = nodeWorldCenter(node);
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // Static, so touch ids keep rising across taps and across FaultGame objects in one process.
    static int id = 0;
    ++id;
    events->dispatchTouchBegan(id, at);
    frames(1, run);
    events->dispatchTouchEnded(id, at);
    frames(1, run);
}

void FaultGame::back(FaultRun& run) {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->dispatchKey(KeyCode::Back, true);
    events->dispatchKey(KeyCode::Back, false);
    frames(1, run);
}

// With every node found, the script makes 7 taps and 3 back presses and runs 1377 frames: 1360 of
// waiting, 14 for the taps and 3 for the back presses.
FaultRun FaultGame::play() {
    FaultRun run;
    long before = residentKb();
    frames(40, run);
    tapNode("di/agree", run);
    frames(240, run);   // the logo, then home with its cover gone
    tapNode("yinsizhengce/policy_shu", run);
    frames(60, run);    // the policy page asks for its text
    // Looked up before the page is closed, as the search covers just the scene running now.
    run.policySpinner = findNodeByPath(Director::getInstance()->getRunningScene(), "video_loading") != nullptr;
    tapNode("close", run);
    frames(30, run);
    tapNode("moregames/moregames", run);
    frames(120, run);   // the app wall asks for its lists and icons
    run.appWallSpinner = findNodeByPath(Director::getInstance()->getRunningScene(), "apps_shu/app_loading") != nullptr;
    tapNode("apps_shu_close/close", run);
    frames(60, run);
    tapNode("start", run);
    frames(210, run);
    tapNode("mask", run);
    frames(210, run);
    back(run);
    frames(210, run);
    back(run);
    frames(120, run);   // the exit wall on home
    back(run);
    frames(60, run);
    // The growth includes the vectors recorded in run, and it can be negative if memory was given
    // back.
    run.residentGrowthKb = residentKb() - before;
    return run;
}

namespace {

// Runs a scenario on the game this process booted: touches and keys straight into the event
// dispatcher, every frame timed; screenshots are not taken (the null renderer draws nothing).
class InProcessDriver : public scenario::Driver {
public:
    InProcessDriver(std::function<void()> step, int width, int height) : step_(std::move(step)), width_(width), height_(height) {}
    void stepFrame() override { step_(); }
    void touchDown(float x, float y) override { events()->dispatchTouchBegan(kTouch, world(x, y)); }
    void touchMove(float x, float y) override { events()->dispatchTouchMoved(kTouch, world(x, y)); }
    void touchUp(float x, float y) override { events()->dispatchTouchEnded(kTouch, world(x, y)); }
    void keyBack() override {
        events()->dispatchKey(KeyCode::Back, true);
        events()->dispatchKey(KeyCode::Back, false);
    }
    void hostEvent(scenario::HostEvent event, const std::string& text) override {
        switch (event) {
            case scenario::HostEvent::BannerSuccess: MivoSDKManager::onBannerSuccess(); break;
            case scenario::HostEvent::BannerClose: MivoSDKManager::onBannerClose(); break;
            case scenario::HostEvent::InterstitialSuccess: MivoSDKManager::onInterstitialSuccess(); break;
            case scenario::HostEvent::InterstitialClose: MivoSDKManager::onInterstitialCloseComplete(); break;
            case scenario::HostEvent::AppList: MivoSDKManager::setAppList(text); break;
        }
    }
    bool findVisibleNode(const std::string& path, float& x, float& y) override {
        Node* node = findNodeByPath(Director::getInstance()->getRunningScene(), path);
        if (!node) return false;
        Vec2 c = nodeWorldCenter(node);
        x = c.x;
        y = static_cast<float>(height_) - c.y;
        return true;
    }
    NodeState nodeState(const std::string& path) override {
        Node* root = Director::getInstance()->getRunningScene();
        if (findNodeByPath(root, path)) return NodeState::Visible;
        return findAnyNodeByPath(root, path) ? NodeState::Hidden : NodeState::Missing;
    }
    std::string currentScene() override { return mivoCurrentSceneName(); }
    int windowWidth() override { return width_; }
    int windowHeight() override { return height_; }
    bool screenshot(const std::string&, std::string&) override { return true; }
    bool exitRequested() override { return Director::getInstance()->isEndRequested(); }

private:
    static constexpr int kTouch = 1;
    static EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    Vec2 world(float x, float y) const { return Vec2(x, static_cast<float>(height_) - y); }
    std::function<void()> step_;
    int width_, height_;
};

}  // namespace

FaultRun FaultGame::playScript(const std::string& path, double thenSeconds, std::string& error) {
    FaultRun run;
    std::string text;
    if (!scenario::readScriptFile(path, text, error)) return run;
    scenario::Script script = scenario::parseScript(text);
    if (!script.ok()) {
        error = scenario::formatError(path, script.errors.front());
        return run;
    }
    // Refit the 720 x 1280 script to this window, as the program's --size does.
    const float sx = static_cast<float>(width_) / 720.0f, sy = static_cast<float>(height_) / 1280.0f;
    for (scenario::Command& c : script.commands) {
        c.x1 *= sx, c.x2 *= sx;
        c.y1 *= sy, c.y2 *= sy;
    }
    scenario::Command rest;
    rest.kind = scenario::CommandKind::Wait;
    rest.frames = scenario::framesForSeconds(thenSeconds);
    script.commands.push_back(rest);
    long before = residentKb();
    InProcessDriver driver([this, &run] { frames(1, run); }, width_, height_);
    scenario::RunResult result = scenario::runScript(script, path, "", driver);
    if (result.status != 0) error = result.message;
    run.residentGrowthKb = residentKb() - before;
    return run;
}

}  // namespace mivo::faults

