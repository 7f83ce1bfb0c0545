// The cost of the front screens at 1080 x 1920, headless on SDL's OpenGL renderer (Mesa llvmpipe
// without a GPU), with the art pack the build writes:
//  - BM_BuildView/<scene>/cold|warm: building a scene's view as the switch does (the old view
//    removed, then loadingCallBack), cold right after the purge of cached data the switch makes,
//    warm with the cache still full. The switch shows its cover for a fixed 1.0 s before it builds,
//    so a build well under that never shows.
//  - BM_Frame/<scene>: one whole frame (timers, actions, drawing, waiting for the GPU) of a screen
//    at rest; the home, dress-up and show screens run their screen stars (about 55 at a time).
//    BM_Frame/<scene>/no_background: the same without the full-screen stage background.
//  - BM_FaceCarePaint/tick|between: a frame of the face-care stage while a mask brush is dragged
//    round the face, one move a frame: the frame whose 0.05 s paint tick applies the queued stamps
//    and gives the mask its new texture, and a frame between two ticks (only the move's stamps are
//    queued). Manual time: only the frame of the named kind is timed.
//   ./front_bench                         (LP_NUM_THREADS=2 ./front_bench for two rendering threads)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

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
#include "painting/MivoDrawManager.h"
#include "render/sdl/SdlRenderer.h"
#include "stages/facecare/MaskToolView.h"
#include "stages/facecare/MaskView.h"

using namespace petal;

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kFrame = 1.0f / 60.0f;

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
        renderer_ = createHeadlessRenderer(kW, kH);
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
    for (auto _ : state) {
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
        effects += MivoEffectLayer::getInstance()->getChildrenCount();
    }
    MivoBgLayer::getInstance()->setVisible(true);
    state.counters["effect_nodes"] = static_cast<double>(effects) / static_cast<double>(state.iterations());
}

// A mask brush held on the face of the face-care stage: picked up from its tray page, then moved
// round a circle over the face, one step a frame.
class MaskBrush {
public:
    explicit MaskBrush(Game& game) {
        game.show(SCENE_MASK);
        auto* view = dynamic_cast<MaskView*>(MivoMainLayer::getInstance()->getUINode());
        MaskToolView* tray = view ? view->getToolView() : nullptr;
        Node* tool = tray && tray->getUINode() ? tray->getUINode()->getChildByName("tool") : nullptr;
        Node* page = tool ? tool->getChildByName("tool5") : nullptr;
        Node* brush = page ? page->getChildByName("mianmo1") : nullptr;
        Node* mask = view ? view->getFacePart("mianmo") : nullptr;
        if (!brush || !mask) return;
        tray->setCurrentPage(5);
        tray->onInitPage(true);
        game.run(0.3f);
        Rect box = brush->getWorldBoundingBox();
        Vec2 at(box.getMidX(), box.getMidY());
        Rect face = mask->getWorldBoundingBox();
        centre_ = Vec2(face.getMidX(), face.getMidY());
        radius_ = face.size.width * 0.3f;
        events()->dispatchTouchBegan(kTouch, at);
        game.run(kFrame);
        events()->dispatchTouchMoved(kTouch, at + Vec2(0, 200));  // pulled up out of the tray
        game.run(kFrame);
        held_ = true;
    }
    ~MaskBrush() {
        if (held_) events()->dispatchTouchEnded(kTouch, last_);
        Game::get()->run(1.0f);
    }
    bool held() const { return held_; }
    // The next move of the finger: the stamps it queues are painted at the next tick.
    void move() {
        angle_ += 0.12f;
        last_ = centre_ + Vec2(std::cos(angle_), std::sin(angle_)) * radius_;
        events()->dispatchTouchMoved(kTouch, last_);
    }

private:
    static constexpr int kTouch = 77;
    static EventDispatcher* events() { return Director::getInstance()->getEventDispatcher(); }
    Vec2 centre_, last_;
    float radius_ = 0, angle_ = 0;
    bool held_ = false;
};

void BM_FaceCarePaint(benchmark::State& state, bool tick) {
    Game* game = Game::get();
    if (!game) {
        state.SkipWithError("no headless renderer");
        return;
    }
    state.SetLabel(game->renderer().getName());
    MaskBrush brush(*game);
    if (!brush.held()) {
        state.SkipWithError("no mask brush in the art pack");
        return;
    }
    MivoDrawManager* paint = MivoDrawManager::getInstance();
    for (auto _ : state) {
        for (;;) {
            brush.move();
            auto start = std::chrono::steady_clock::now();
            Director::getInstance()->stepFrame(kFrame);
            game->finish();
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (paint->getPending().empty() == tick) {  // the tick empties the queue
                state.SetIterationTime(took.count());
                break;
            }
        }
    }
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
    for (const Screen& s : {kScreens[0], kScreens[1], kScreens[2]})
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name + "/no_background").c_str(), BM_Frame, s.scene, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (bool tick : {true, false})
        benchmark::RegisterBenchmark(tick ? "BM_FaceCarePaint/tick" : "BM_FaceCarePaint/between", BM_FaceCarePaint, tick)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
