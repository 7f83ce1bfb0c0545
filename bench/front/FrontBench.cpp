// The cost of the front screens at 1080 x 1920, headless on SDL's OpenGL renderer (Mesa llvmpipe
// without a GPU), with the art pack the build writes:
//  - BM_BuildView/<scene>/cold|warm: building a scene's view as the switch does (the old view
//    removed, then loadingCallBack), cold right after the purge of cached data the switch makes,
//    warm with the cache still full. The switch shows its cover for a fixed 1.0 s before it builds,
//    so a build well under that never shows.
//  - BM_Frame/<scene>: one whole frame (timers, actions, drawing, waiting for the GPU) of a screen
//    at rest; the home, dress-up and show screens run their screen stars (about 55 at a time).
//    BM_Frame/<scene>/no_background: the same without the full-screen stage background.
//    Every frame redraws the whole window: the renderer draws its kept copy of the draws that did
//    not change (see SdlRenderer) and the changed draws over it.
//    FRONT_BENCH_KEEP_DRAWS=0 turns the kept copy off (every draw drawn again every frame).
//    process_cpu_ms: CPU time of all the process's threads (the rendering threads too) per frame.
//   ./front_bench                         (LP_NUM_THREADS=2 ./front_bench for two rendering threads)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/MivoMain.h"
#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "host/HostChannel.h"
#include "host/RecordingHostChannel.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"
#include "render/sdl/SdlRenderer.h"

using namespace petal;

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kFrame = 1.0f / 60.0f;

// CPU time of every thread of the process (the renderer's threads included).
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The module's scene and layers on a headless OpenGL renderer, built once for every benchmark.
class Game {
public:
    static Game* get() {
        static Game* game = new Game();  // lives for the process, like the module's singletons
        return game->renderer_ ? game : nullptr;
    }

    SdlRenderer& renderer() { return *renderer_; }

    // Steps game time without drawing (the cover of a switch, stars filling the screen).
    void run(float seconds) {
        Director* d = Director::getInstance();
        d->setRenderer(nullptr);
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) d->stepFrame(kFrame);
        d->setRenderer(renderer_.get());
    }

    // Switches as the game does and waits until the cover has gone.
    void show(CURRENTSCENE scene) {
        MivoScreenManager::getInstance()->changeScene(scene);
        run(3.0f);
    }

    // Waits for the GPU: reading one pixel back completes every queued draw.
    void finish() {
        uint8_t px[4];
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer_->getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4);
    }

private:
    Game() {
        setLogLevel(LogLevel::Warn);
        SdlRendererOptions options;
        const char* keep = std::getenv("FRONT_BENCH_KEEP_DRAWS");
        options.keepDraws = !(keep && std::string(keep) == "0");
        renderer_ = createHeadlessRenderer(kW, kH, options);
        if (!renderer_) return;
        Director* d = Director::getInstance();
        d->setWinSize(Size(kW, kH));
        d->setRenderer(renderer_.get());
        FileUtils::getInstance()->setResourceRoot(MIVO_BENCH_ASSETS);
        HostChannel::install(std::make_unique<RecordingHostChannel>());
        HttpClient::setInstance(std::make_unique<HttpClient>(std::make_unique<FakeTransport>()));
        MivoMain().onRun();
    }

    std::unique_ptr<SdlRenderer> renderer_;
};

void BM_BuildView(benchmark::State& state, CURRENTSCENE scene, bool cold) {
    Game* game = Game::get();
    if (!game) {
        state.SkipWithError("no headless renderer");
        return;
    }
    state.SetLabel(game->renderer().getName());
    game->show(scene);  // the scene is current and its pictures are cached
    MivoScreenManager* screens = MivoScreenManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // What the switch does before it builds: the old view goes at 0.2 s, the purge at 0.5 s.
        MivoMainLayer::getInstance()->removeAllChildren();
        MivoMainLayer::getInstance()->setUINode(nullptr);
        MivoBgLayer::getInstance()->removeAllChildren();
        if (cold) Director::getInstance()->purgeCachedData();
        state.ResumeTiming();
        screens->loadingCallBack();
    }
    // Leave the screen as the switch would: built, drawn once.
    game->run(0.1f);
}

// `background` false hides the full-screen stage background: what the rest of the screen costs.
void BM_Frame(benchmark::State& state, CURRENTSCENE scene, bool background) {
    Game* game = Game::get();
    if (!game) {
        state.SkipWithError("no headless renderer");
        return;
    }
    state.SetLabel(game->renderer().getName());
    game->show(scene);
    MivoBgLayer::getInstance()->setVisible(background);
    size_t effects = 0;
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
        effects += MivoEffectLayer::getInstance()->getChildrenCount();
    }
    // The rendering threads' work too: steadier than wall time on a machine shared with others.
    state.counters["process_cpu_ms"] = (processCpuSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
    MivoBgLayer::getInstance()->setVisible(true);
    state.counters["effect_nodes"] = static_cast<double>(effects) / static_cast<double>(state.iterations());
}

struct Screen {
    const char* name;
    CURRENTSCENE scene;
};
const Screen kScreens[] = {{"home", SCENE_HOME}, {"map", SCENE_MAP},   {"facecare", SCENE_MASK},
                           {"makeup", SCENE_MAKEUP}, {"dressup", SCENE_DRESS}, {"show", SCENE_SHOW}};

[[maybe_unused]] const bool registered = [] {
    for (const Screen& s : kScreens) {
        for (bool cold : {true, false})
            benchmark::RegisterBenchmark((std::string("BM_BuildView/") + s.name + (cold ? "/cold" : "/warm")).c_str(),
                                         BM_BuildView, s.scene, cold)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name).c_str(), BM_Frame, s.scene, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const Screen& s : {kScreens[0], kScreens[1]})
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name + "/no_background").c_str(), BM_Frame, s.scene, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
