// The screens and pop-ups front_bench leaves out, at 1080 x 1920 headless on SDL's OpenGL renderer
// (Mesa llvmpipe without a GPU), with the art pack the build writes and the demo catalogue's app
// lists and icons answered through the game's own requests. Together with front_bench (the six
// scenes' builds and frames, the walls' cold builds and frames, the policy page's scroll, the photo
// pop-up's opening and saving) every scene, wall and pop-up of the game has a cold build, a warm
// build and a whole frame (docs/benchmarks.md lists which case measures what).
//  - BM_Screen/<screen>/build_cold: making the screen and attaching it as the game does, plus the
//    first frame that shows it (its pictures uploaded: the hitch a player sees when it opens), right
//    after the purge of cached data a scene switch makes; /build_warm the same with the cache full.
//  - BM_Screen/<screen>/first_frame: only the first frame that shows the screen, made (and its
//    pictures loaded) untimed right before it, over the scene drawn without it (app_wall).
//  - BM_Screen/<screen>/frame: one whole frame (timers, actions, drawing every draw of the window,
//    waiting for the GPU) with the screen open and settled. process_cpu_ms: the CPU time of every
//    thread of the process (llvmpipe's rendering threads too) per frame, steadier than wall time on
//    a shared machine.
// Screens: "logo" (the logo scene, held before it hands over), "consent" (the first launch's
// dialog on the empty scene), "policy_page" (the demo policy over home), "rating_prompt" (over the
// map), "service_panel" (over home), "more_games" (the home screen's more-games button with its
// add-more panel of three apps; its frame is the home screen with the panel filled), "photo_popup"
// (the screenshot pop-up over dress-up), "exit_wall" (over home), "app_wall" (the complete wall),
// "guess_you_like" (over the show, pausing it), "loading_cover" (a switch's cover faded in over
// home). The walls' cold builds and frames are front_bench's BM_Wall cases, the photo pop-up's warm
// build its BM_Photo/open; here they get the others.
//  - BM_Screen/loading_cover/fading: the frames of the cover's fade-out in tiles that ends every
//    scene switch (1.5 s), over and over.
//   ./screens_bench                      (LP_NUM_THREADS=2 ./screens_bench for two rendering threads)
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "FrameCounters.h"
#include "app/LoadingView.h"
#include "app/LogoView.h"
#include "app/MivoMain.h"
#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "front/HomeView.h"
#include "front/KeFuView.h"
#include "front/PingFenView.h"
#include "front/YinSiView.h"
#include "front/YinSiZhengCeKuangView.h"
#include "front/YinSiZhengCeManager.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"
#include "host/RecordingHostChannel.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "layers/MivoUiLayer.h"
#include "net/HttpClient.h"
#include "net/fake/FakeTransport.h"
#include "photo/PrintScreenView.h"
#include "promo/AppManager.h"
#include "promo/AppView.h"
#include "promo/CaiNiXiHuanView.h"
#include "promo/MoreGamesView.h"
#include "promo/TuiChuView.h"
#include "render/sdl/SdlRenderer.h"

using namespace petal;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSettleFrames = 10;  // pictures uploaded, kept draws primed

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game module on its scene and layers, made once for the process like the module's singletons.
class Rig {
public:
    static Rig* instance() {
        static Rig* rig = new Rig();
        return rig->gl_ ? rig : nullptr;
    }

    // Game time without drawing.
    void idle(float seconds) {
        Director* d = Director::getInstance();
        d->setRenderer(nullptr);
        for (int n = static_cast<int>(seconds / kStep + 0.5f); n > 0; --n) d->stepFrame(kStep);
        d->setRenderer(gl_.get());
    }
    // One drawn frame, the GPU's work done.
    void frame() {
        Director::getInstance()->stepFrame(kStep);
        gl_->finish();
    }
    // The scene under a screen, reached as the game reaches it, with nothing left over it.
    void enter(CURRENTSCENE scene) {
        MivoUiLayer::getInstance()->removeAllChildren();
        MivoScreenManager::getInstance()->changeScene(scene);
        idle(3.0f);
        MivoUiLayer::getInstance()->removeAllChildren();  // the rating prompt of a third map entry
    }
    const char* rendererName() const { return gl_->getName(); }
    const SdlRenderer& renderer() const { return *gl_; }

private:
    Rig() {
        setLogLevel(LogLevel::Warn);
        // The comparisons front_bench offers: FRONT_BENCH_KEEP_DRAWS=0 draws every frame whole,
        // FRONT_BENCH_NO_TRIM=1 draws pictures over their transparent margins too and
        // FRONT_BENCH_NO_OCCLUDE=1 draws what later opaque draws hide.
        SdlRendererOptions options;
        const char* keep = std::getenv("FRONT_BENCH_KEEP_DRAWS");
        options.keepDraws = !(keep && std::string(keep) == "0");
        if (std::getenv("FRONT_BENCH_NO_TRIM")) options.trimTransparent = false;
        if (std::getenv("FRONT_BENCH_NO_OCCLUDE")) options.occlude = false;
        bench_frames::windowPassSeconds(1080, 1920);  // before the game's renderer, on a renderer of its own
        gl_ = createHeadlessRenderer(1080, 1920, options);
        if (!gl_) return;
        Director* d = Director::getInstance();
        d->setWinSize(Size(1080, 1920));
        d->setRenderer(gl_.get());
        FileUtils::getInstance()->setResourceRoot(MIVO_BENCH_ASSETS);
        HostChannel::install(std::make_unique<RecordingHostChannel>());
        // The demo catalogue's three lists, and one of the art pack's pictures for every icon.
        auto net = std::make_unique<FakeTransport>();
        net->setRecording(false);
        const std::string demo = MIVO_BENCH_DEMO;
        net->answerTag("http_tuichu_app", FakeReply::ok(fileText(demo + "/applist-1.json")));
        net->answerTag("http_xin_app", FakeReply::ok(fileText(demo + "/applist-2.json")));
        net->answerTag("http_huobao_app", FakeReply::ok(fileText(demo + "/applist-5.json")));
        net->answerTag("http_yinsizhengce", FakeReply::failure("the policy is decoded below"));
        net->setFallback(FakeReply::ok(fileText(std::string(MIVO_BENCH_ASSETS) + "/" + MIVO_BENCH_ICON)));
        HttpClient::setInstance(std::make_unique<HttpClient>(std::move(net)));
        MivoMain().onRun();
        AppManager* apps = AppManager::getInstance();
        apps->addXinAppHttp();
        apps->addHuoBaoAppHttp();
        apps->addTuiChuAppHttp();
        YinSiZhengCeManager::getInstance()->decodeNeiRong(fileText(MIVO_BENCH_POLICY));
        idle(3.0f);  // the lists in, every icon fetched
    }

    std::unique_ptr<SdlRenderer> gl_;
};

template <class T>
T* childOf(Node* parent) {
    if (!parent) return nullptr;
    for (const auto& child : parent->getChildren())
        if (auto* view = dynamic_cast<T*>(child.get())) return view;
    return nullptr;
}

Node* runningScene() { return Director::getInstance()->getRunningScene(); }

// The logo and the consent dialog stand alone in the main layer, as on launch.
void clearStage() {
    MivoMainLayer::getInstance()->removeAllChildren();
    MivoMainLayer::getInstance()->setUINode(nullptr);
    MivoBgLayer::getInstance()->removeAllChildren();
}

RefPtr<Node> openLogo() {
    clearStage();
    MivoScreenManager::getInstance()->changeScene(SCENE_LOGO);
    RefPtr<Node> logo(childOf<LogoView>(MivoMainLayer::getInstance()));
    if (logo) logo->stopAllActions();  // held: no hand-over to home
    return logo;
}

RefPtr<Node> openConsent() {
    clearStage();
    auto dialog = YinSiView::create();
    MivoMainLayer::getInstance()->addUINode(dialog);
    return dialog;
}

RefPtr<Node> openPolicyPage() {
    MivoSDKManager::onYinSiZhengCe();
    return RefPtr<Node>(childOf<YinSiZhengCeKuangView>(runningScene()));
}

RefPtr<Node> openRatingPrompt() {
    auto prompt = PingFenView::create();
    if (prompt) MivoUiLayer::getInstance()->addChild(prompt.get());
    return prompt;
}

RefPtr<Node> openServicePanel() {
    auto panel = KeFuView::create();
    if (panel) MivoUiLayer::getInstance()->addSUINode(panel.get(), ADD_UI_POP);
    return panel;
}

// A second button beside the home screen's own (the frame case uses the home screen's).
RefPtr<Node> openMoreGames() {
    Node* home = MivoMainLayer::getInstance()->getUINode();
    auto button = MoreGamesView::create();
    if (button && home) home->addChild(button.get());
    return button;
}

RefPtr<Node> openPhotoPopup() {
    MivoEffectLayer::getInstance()->addPrintScreen();
    return RefPtr<Node>(childOf<PrintScreenView>(MivoEffectLayer::getInstance()));
}

RefPtr<Node> openExitWall() {
    auto wall = TuiChuView::create();
    if (wall) {
        wall->setName("tuichu_view");
        runningScene()->addChild(wall.get());
    }
    return wall;
}

RefPtr<Node> openAppWall() {
    auto wall = AppView::create();
    if (wall) runningScene()->addChild(wall.get());
    return wall;
}

RefPtr<Node> openGuessYouLike() {
    auto wall = CaiNiXiHuanView::create();
    if (wall) MivoUiLayer::getInstance()->addChild(wall.get());
    return wall;
}

// The cover of a scene switch, faded in over home.
RefPtr<Node> openCover() {
    auto cover = LoadingView::create();
    if (cover) MivoEffectLayer::getInstance()->addChild(cover.get());
    return cover;
}

void closeGuessYouLike(Node* wall) {
    CaiNiXiHuanView::game_resume(static_cast<CaiNiXiHuanView*>(wall)->getPausedNode());
    wall->removeFromParent();
}

enum Cases : unsigned { kCold = 1, kWarm = 2, kFrame = 4, kAll = 7, kFirstFrame = 8 };

struct Screen {
    const char* name;
    CURRENTSCENE under;
    RefPtr<Node> (*open)();
    void (*close)(Node*);  // null: removed from its parent
    unsigned cases;        // the ones front_bench does not have
    bool frameOnScene;     // the frame shows the scene as it stands (the home screen's own button)
};

const Screen kScreensToMeasure[] = {
    {"logo", SCENE_HOME, openLogo, nullptr, kAll, false},
    {"consent", SCENE_HOME, openConsent, nullptr, kAll, false},
    {"policy_page", SCENE_HOME, openPolicyPage, nullptr, kAll, false},
    {"rating_prompt", SCENE_MAP, openRatingPrompt, nullptr, kAll, false},
    {"service_panel", SCENE_HOME, openServicePanel, nullptr, kAll, false},
    {"more_games", SCENE_HOME, openMoreGames, nullptr, kAll, true},
    {"photo_popup", SCENE_DRESS, openPhotoPopup, nullptr, kCold | kFrame, false},
    {"exit_wall", SCENE_HOME, openExitWall, nullptr, kWarm, false},
    {"app_wall", SCENE_HOME, openAppWall, nullptr, kWarm | kFirstFrame, false},
    {"guess_you_like", SCENE_SHOW, openGuessYouLike, closeGuessYouLike, kWarm, false},
    {"loading_cover", SCENE_HOME, openCover, nullptr, kAll, false},
};

void shut(const Screen& s, RefPtr<Node>& view) {
    if (!view) return;
    if (s.close)
        s.close(view.get());
    else
        view->removeFromParent();
    view = nullptr;
}

void BM_ScreenBuild(benchmark::State& state, const Screen& s, bool cold) {
    Rig* rig = Rig::instance();
    if (!rig) return state.SkipWithError("no headless renderer");
    state.SetLabel(rig->rendererName());
    rig->enter(s.under);
    AppManager::getInstance()->setisFirst(false);  // walls after the first fill at once
    RefPtr<Node> view;
    for (auto _ : state) {
        state.PauseTiming();
        shut(s, view);
        if (cold) Director::getInstance()->purgeCachedData();
        state.ResumeTiming();
        view = s.open();
        rig->frame();
        if (!view) return state.SkipWithError("the screen was not made");
    }
    shut(s, view);
}

// The build outside the timing: the scene drawn without the screen, the screen made, then its
// first frame timed and counted.
void BM_ScreenFirstFrame(benchmark::State& state, const Screen& s) {
    Rig* rig = Rig::instance();
    if (!rig) return state.SkipWithError("no headless renderer");
    state.SetLabel(rig->rendererName());
    rig->enter(s.under);
    AppManager::getInstance()->setisFirst(false);
    RefPtr<Node> view;
    bench_frames::FrameCounters counters(rig->renderer(), 1080, 1920);
    for (auto _ : state) {
        state.PauseTiming();
        counters.untimed([&] {
            shut(s, view);
            rig->frame();
            view = s.open();
        });
        state.ResumeTiming();
        if (!view) return state.SkipWithError("the screen was not made");
        rig->frame();
    }
    counters.report(state);
    shut(s, view);
}

void BM_ScreenFrame(benchmark::State& state, const Screen& s) {
    Rig* rig = Rig::instance();
    if (!rig) return state.SkipWithError("no headless renderer");
    state.SetLabel(rig->rendererName());
    rig->enter(s.under);
    AppManager::getInstance()->setisFirst(false);
    RefPtr<Node> view = s.frameOnScene ? nullptr : s.open();
    if (!s.frameOnScene && !view) return state.SkipWithError("the screen was not made");
    rig->idle(2.0f);  // popped in, filled
    for (int i = 0; i < kSettleFrames; ++i) rig->frame();
    const double cpu0 = cpuSeconds();
    bench_frames::FrameCounters counters(rig->renderer(), 1080, 1920);
    for (auto _ : state) rig->frame();
    counters.report(state);
    state.counters["process_cpu_ms"] = (cpuSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    shut(s, view);
}

// Frames of the cover's fade-out in tiles (1.5 s, as every switch ends), over and over: faded in
// for 0.5 s untimed, then every frame of the fade timed.
void BM_CoverFading(benchmark::State& state) {
    Rig* rig = Rig::instance();
    if (!rig) return state.SkipWithError("no headless renderer");
    state.SetLabel(rig->rendererName());
    rig->enter(SCENE_HOME);
    constexpr int kFadeFrames = 90;
    RefPtr<Node> cover;
    int frame = kFadeFrames;
    bench_frames::FrameCounters counters(rig->renderer(), 1080, 1920);
    for (auto _ : state) {
        if (frame == kFadeFrames) {
            state.PauseTiming();
            counters.untimed([&] {
                if (cover) cover->removeFromParent();
                cover = openCover();
                rig->idle(0.5f);
                if (cover) static_cast<LoadingView*>(cover.get())->onClear();
            });
            frame = 0;
            state.ResumeTiming();
        }
        rig->frame();
        ++frame;
    }
    counters.report(state);
    if (cover) cover->removeFromParent();
}

[[maybe_unused]] const bool registered = [] {
    for (const Screen& s : kScreensToMeasure) {
        std::string base = std::string("BM_Screen/") + s.name;
        if (s.cases & kCold)
            benchmark::RegisterBenchmark((base + "/build_cold").c_str(), BM_ScreenBuild, s, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        if (s.cases & kWarm)
            benchmark::RegisterBenchmark((base + "/build_warm").c_str(), BM_ScreenBuild, s, false)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        if (s.cases & kFirstFrame)
            benchmark::RegisterBenchmark((base + "/first_frame").c_str(), BM_ScreenFirstFrame, s)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        if (s.cases & kFrame)
            benchmark::RegisterBenchmark((base + "/frame").c_str(), BM_ScreenFrame, s)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_Screen/loading_cover/fading", BM_CoverFading)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
