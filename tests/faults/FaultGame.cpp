/*
 * Boots the game module without a screen or sound and plays a fixed script on it, recording what
 * happened into a FaultRun. The constructor swaps in test versions of the renderer, audio, host
 * channel and, when offline, the network before it starts the app. After that play() drives
 * everything through frames(), which steps the shared Director and takes the measurements, so each
 * scripted action is measured the same way.
 */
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

FaultGame::FaultGame(const std::string& serviceUrl, int sleepMs) : sleepMs_(sleepMs) {
    resetGameModule();
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array. If it
    // fails, dataDir_ stays empty.
    char pattern[] = "/tmp/mivo-faults-data-XXXXXX";
    if (mkdtemp(pattern)) dataDir_ = pattern;
    setLogSink([](LogLevel, const std::string&, const std::string&) {});
    Director* director = Director::getInstance();
    director->setWinSize(Size(720, 1280));
    director->setSafeArea(Rect(0, 0, 720, 1280));
    renderer_ = createNullRenderer(Size(720, 1280));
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
    // The app starts last, when the renderer, settings, audio, HTTP client and host channel it may
    // reach for are already installed.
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

}  // namespace mivo::faults
