// The cost of the front screens at 1080 x 1920, headless on SDL's OpenGL renderer (Mesa llvmpipe
// without a GPU), with the art pack the build writes:
//  - BM_BuildView/<scene>/cold|warm: building a scene's view as the switch does (the old view
//    removed, then loadingCallBack), cold right after the purge of cached data the switch makes,
//    warm with the cache still full. The switch shows its cover for a fixed 1.0 s before it builds,
//    so a build well under that never shows.
//  - BM_Frame/<scene>: one whole frame (timers, actions, drawing, waiting for the GPU) of a screen
//    at rest; the home, dress-up and show screens run their screen stars (about 55 at a time).
//    BM_Frame/<scene>/no_background: the same without the full-screen stage background.
//    The renderer redraws only where this frame's draws differ from the last frame's (see
//    SdlRenderer); FRONT_BENCH_KEEP_DRAWS=0 draws every frame whole (what a screen's first frame
//    costs), FRONT_BENCH_NO_TRIM=1 draws pictures over their transparent margins too and
//    FRONT_BENCH_NO_OCCLUDE=1 draws what later opaque draws hide (both for comparisons);
//    FRONT_BENCH_NO_SCROLL_TARGETS=1 draws the app wall's scroll view whole every frame instead of
//    keeping its content in a target of its own (FRONT_BENCH_KEEP_DRAWS=0 does too), and
//    FRONT_BENCH_KEEP_POLICY=1 keeps the policy page's text so (it is drawn whole by default).
//    process_cpu_ms: CPU time of all the process's threads (the rendering threads too) per frame.
//  - BM_MakeUp/<case>: frames of the makeup stage at work: "strip" a frame while a strip of 12
//    swatches slides in and scrolls from its end to its start (rebuilt every 0.5 s, the rebuild
//    frames included); "paint" a frame with a painting tick on the lips (one finger move per frame);
//    "capture" the frame in which the face is captured as the stage is left.
//  - BM_Dress/tray: a frame of the dress-up stage while the shoe strip (12 icons) slides in and
//    scrolls and the tray slides away, then comes back (a 1 s cycle, the rebuild frames included).
//  - BM_Show/bursts: a frame of the show with its screen stars and a burst started every second
//    (three times the stage's own rate, so bursts always overlap).
//  - BM_Photo/open: the frame in which the screenshot pop-up opens and draws the screen into the
//    screenshot texture, over the stage as the last frame showed it (the pop-up closed and the
//    stage drawn again untimed before each opening); BM_Photo/save: the frame after a press of the photo button, in which the
//    picture is read back and written as a PNG file.
//  - BM_FaceCarePaint/tick|between: a frame of the face-care stage while a mask brush is dragged
//    round the face, one move a frame: the frame whose 0.05 s paint tick applies the queued stamps
//    and gives the mask its new texture, and a frame between two ticks (only the move's stamps are
//    queued). Manual time: only the frame of the named kind is timed.
//  - BM_PolicyPageScroll: one frame of the policy page over the home screen with the demo
//    service's policy (about 19,000 characters, some 60 pictures of text in all) while it scrolls
//    from top to bottom and back at 3000 pixels a second (a quick fling). /process_cpu: the CPU
//    time of the whole process per frame, llvmpipe's rendering threads included (a steadier
//    figure than wall time on a busy machine).
//  - BM_Wall/<case>: the promotion walls with the lists of a publisher (12 exit, 12 new and 20
//    popular apps, every icon in): "app_wall/build_cold" creates an app wall right after the purge of
//    cached data and draws its first frame (the top section filled at once, as on every wall but
//    the first); "app_wall/filling" a frame while the first wall of the process fills icon by icon
//    with its fades and the "more" rows come in (reopened every 2.5 s); "app_wall/scrolling" a frame
//    of the complete wall scrolling top to bottom and back at 3000 pixels a second; "exit_wall" and
//    "guess_you_like" a frame with the exit wall over the home screen and the guess-you-like wall
//    over the show, "/build" creating them and drawing their first frame. /process_cpu: the CPU time
//    of the whole process (llvmpipe's threads included), steadier than wall time on a busy machine.
//   ./front_bench                         (LP_NUM_THREADS=2 ./front_bench for two rendering threads)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FrameCounters.h"
#include "app/MivoMain.h"
#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "front/YinSiZhengCeKuangView.h"
#include "front/YinSiZhengCeManager.h"
#include "host/HostChannel.h"
#include "host/MivoSDKManager.h"
#include "host/RecordingHostChannel.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "net/fake/FakeTransport.h"
#include "net/HttpClient.h"
#include "painting/MivoDrawManager.h"
#include "render/RenderTexture.h"
#include "render/sdl/SdlRenderer.h"
#include "text/Label.h"
#include "photo/MivoPrintScreenManager.h"
#include "promo/AppManager.h"
#include "promo/AppView.h"
#include "promo/CaiNiXiHuanView.h"
#include "promo/TuiChuView.h"
#include "render/Image.h"
#include "photo/PrintScreenView.h"
#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressToolView.h"
#include "stages/dressup/DressView.h"
#include "stages/facecare/MaskToolView.h"
#include "stages/facecare/MaskView.h"
#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpView.h"
#include "layers/MivoUiLayer.h"
#include "state/MivoData.h"
#include "ui/ScrollView.h"

using namespace petal;

namespace {

constexpr int kW = 1080, kH = 1920;
constexpr float kFrame = 1.0f / 60.0f;

// Moves a scroll view one frame's step between its ends, turning back at each.
void scrollOneFrame(ScrollView* scroll, float& y, float& step, float low, float high) {
    y += step;
    if (y > high || y < low) {
        step = -step;
        y += 2 * step;
    }
    scroll->setContentOffset(Vec2(0, y));
}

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
        // Pop-ups of the screen before (the show's guess-you-like wall) would pile up under the
        // next one: a player cannot leave a screen while one of them is open.
        MivoUiLayer::getInstance()->removeAllChildren();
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
        if (std::getenv("FRONT_BENCH_NO_TRIM")) options.trimTransparent = false;
        if (std::getenv("FRONT_BENCH_NO_OCCLUDE")) options.occlude = false;
        if (std::getenv("FRONT_BENCH_NO_SCROLL_TARGETS")) options.keepScrollContent = false;
        bench_frames::windowPassSeconds(kW, kH);  // before the game's renderer, on a renderer of its own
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

// The headless game for one case, labelled with its renderer; null (the case skipped) without one.
Game* gameFor(benchmark::State& state) {
    Game* game = Game::get();
    if (!game) {
        state.SkipWithError("no headless renderer");
        return nullptr;
    }
    state.SetLabel(game->renderer().getName());
    return game;
}

void BM_BuildView(benchmark::State& state, CURRENTSCENE scene, bool cold) {
    Game* game = gameFor(state);
    if (!game) return;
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
constexpr int kWarmUpFrames = 10;
constexpr int kMaxFramesPerPaintCase = 100;

void BM_Frame(benchmark::State& state, CURRENTSCENE scene, bool background) {
    Game* game = gameFor(state);
    if (!game) return;
    game->show(scene);
    MivoBgLayer::getInstance()->setVisible(background);
    // The first frames after a switch upload the screen's pictures and prime the renderer's kept
    // draws: they belong to building the screen, not to a frame at rest.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
    }
    size_t effects = 0;
    const double cpu0 = processCpuSeconds();
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
        effects += MivoEffectLayer::getInstance()->getChildrenCount();
    }
    counters.report(state);
    // The rendering threads' work too: steadier than wall time on a machine shared with others.
    state.counters["process_cpu_ms"] = (processCpuSeconds() - cpu0) * 1e3 / static_cast<double>(state.iterations());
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
    Game* game = gameFor(state);
    if (!game) return;
    MaskBrush brush(*game);
    if (!brush.held()) {
        state.SkipWithError("no mask brush in the art pack");
        return;
    }
    MivoDrawManager* paint = MivoDrawManager::getInstance();
    for (auto _ : state) {
        for (int tries = 0;; ++tries) {
            if (tries == kMaxFramesPerPaintCase) {  // the stroke ended: never wait for it for ever
                state.SkipWithError("no frame of this kind within 100 frames");
                return;
            }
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

enum class MakeUpCase { Strip, Paint, Capture };

void BM_MakeUp(benchmark::State& state, MakeUpCase which) {
    Game* game = gameFor(state);
    if (!game) return;
    game->show(SCENE_MAKEUP);
    auto* stage = dynamic_cast<MakeUpView*>(MivoMainLayer::getInstance()->getUINode());
    Node* face = stage && stage->getUINode() ? stage->getUINode()->getChildByName("face") : nullptr;
    auto* lips = face ? dynamic_cast<Sprite*>(face->getChildByName("mouth")) : nullptr;
    if (!lips) {
        state.SkipWithError("no makeup stage");
        return;
    }
    Director* d = Director::getInstance();
    MivoDrawManager* painter = MivoDrawManager::getInstance();
    Vec2 centre = lips->getParent()->convertToWorldSpace(lips->getPosition());
    if (which == MakeUpCase::Paint) {
        painter->addDrawImage(lips, "4/Z_00001_1.png", "4/Z_00004_1.png", DRAW_COPY, 25, true);
        painter->onDrawBegan(centre);
    }
    int frame = 0;
    for (auto _ : state) {
        switch (which) {
            case MakeUpCase::Strip:
                // Two categories of 12 swatches in turn: each opening rebuilds, slides and scrolls.
                if (frame % 30 == 0) stage->onAddList(frame % 60 == 0 ? MAKEUP_YANJING : MAKEUP_YANXIAN);
                d->stepFrame(kFrame);
                break;
            case MakeUpCase::Paint: {
                // A finger sweeping across the lips, one move per frame, and the tick that paints it.
                float x = static_cast<float>((frame * 16) % 240) - 120.0f;
                painter->onDrawMoved(centre + Vec2(x, (frame % 2) ? 20.0f : -20.0f));
                painter->update(MivoDrawManager::kTickInterval);
                d->stepFrame(kFrame);
                break;
            }
            case MakeUpCase::Capture:
                stage->onSaveFace();
                d->stepFrame(kFrame);
                break;
        }
        game->finish();
        ++frame;
        if (which == MakeUpCase::Capture) {
            state.PauseTiming();
            // The capture is a child of the stage view until the switch removes the view.
            if (Node* capture = MivoData::getInstance()->getSaveFace()) capture->removeFromParent();
            state.ResumeTiming();
        }
    }
    if (which == MakeUpCase::Paint) painter->onDrawEnd();
    game->run(0.6f);
}

void BM_DressTray(benchmark::State& state) {
    Game* game = gameFor(state);
    if (!game) return;
    game->show(SCENE_DRESS);
    auto* stage = dynamic_cast<DressView*>(MivoMainLayer::getInstance()->getUINode());
    DressToolView* tray = stage ? stage->getDressToolView() : nullptr;
    Node* ui = tray ? tray->getUINode() : nullptr;
    Node* pages = ui ? ui->getChildByName("tool") : nullptr;
    Node* shoe = pages && pages->getChildByName("tool2") ? pages->getChildByName("tool2")->getChildByName("shoe") : nullptr;
    Node* up = ui ? ui->getChildByName("Up_Button") : nullptr;
    if (!shoe || !up) {
        state.SkipWithError("no dress-up tray");
        return;
    }
    Director* d = Director::getInstance();
    int frame = 0;
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        // The taps as the tray receives them: the shoe button, then half a second later the up button.
        if (frame % 60 == 0 || frame % 60 == 30) {
            tray->setClickNode(frame % 60 == 0 ? shoe : up);
            tray->onToolClick(nullptr);
        }
        d->stepFrame(kFrame);
        game->finish();
        ++frame;
    }
    counters.report(state);
    game->run(1.6f);
}

void BM_ShowBursts(benchmark::State& state) {
    Game* game = gameFor(state);
    if (!game) return;
    game->show(SCENE_SHOW);
    game->run(2.0f);  // the stars fill the screen
    Director* d = Director::getInstance();
    Size win = d->getWinSize();
    int frame = 0;
    size_t effects = 0;
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        if (frame % 60 == 0)
            MivoEffectLayer::getInstance()->addParticle(kDressBurst, Vec2(win.width * 0.3f + static_cast<float>(frame % 7) * 60.0f,
                                                                          win.height * 0.5f), false);
        d->stepFrame(kFrame);
        game->finish();
        effects += MivoEffectLayer::getInstance()->getChildrenCount();
        ++frame;
    }
    counters.report(state);
    state.counters["effect_nodes"] = static_cast<double>(effects) / static_cast<double>(state.iterations());
}

enum class PhotoCase { Open, Save };

void BM_Photo(benchmark::State& state, PhotoCase which) {
    Game* game = gameFor(state);
    if (!game) return;
    auto* host = dynamic_cast<RecordingHostChannel*>(HostChannel::get());
    char dir[] = "/tmp/mivo-photo-bench-XXXXXX";
    if (!host || !mkdtemp(dir)) {
        state.SkipWithError("no host or no folder for the pictures");
        return;
    }
    std::string picture = std::string(dir) + "/shot.png";
    host->setAnswer("getSDPictures", picture);
    game->show(SCENE_DRESS);
    game->run(2.0f);
    Director* d = Director::getInstance();
    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    auto closePopups = [effects] {
        std::vector<Node*> popups;
        for (const auto& child : effects->getChildren())
            if (dynamic_cast<PrintScreenView*>(child.get())) popups.push_back(child.get());
        for (Node* popup : popups) popup->removeFromParent();
    };
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        if (which == PhotoCase::Save) {
            state.PauseTiming();
            counters.untimed([&] {
                effects->addPrintScreen();
                d->stepFrame(kFrame);
                game->finish();
            });
            state.ResumeTiming();
            MivoPrintScreenManager::getInstance()->savePrintScreen();  // the write runs after this frame's drawing
        } else {
            effects->addPrintScreen();
        }
        d->stepFrame(kFrame);
        game->finish();
        state.PauseTiming();
        // The stage drawn again without the pop-up: each opening starts from the screen a player sees.
        counters.untimed([&] {
            closePopups();
            d->stepFrame(kFrame);
            game->finish();
        });
        state.ResumeTiming();
    }
    counters.report(state);
    game->run(0.3f);  // the host calls
    std::remove(picture.c_str());
    rmdir(dir);
}

void BM_PolicyPageScroll(benchmark::State& state) {
    Game* game = Game::get();
    if (!game) {
        state.SkipWithError("no headless renderer");
        return;
    }
    std::ifstream in(MIVO_BENCH_POLICY, std::ios::binary);
    std::stringstream markup;
    markup << in.rdbuf();
    if (markup.str().empty()) {
        state.SkipWithError("no demo policy");
        return;
    }
    state.SetLabel(game->renderer().getName());
    game->show(SCENE_HOME);
    YinSiZhengCeManager::getInstance()->decodeNeiRong(markup.str());
    MivoSDKManager::onYinSiZhengCe();
    Node* scene = Director::getInstance()->getRunningScene();
    ScrollView* scroll = nullptr;
    Label* text = nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* page = dynamic_cast<YinSiZhengCeKuangView*>(child.get())) {
            scroll = dynamic_cast<ScrollView*>(page->getChildByName("scroll_view"));
            if (Node* ui = page->getUINode()) text = dynamic_cast<Label*>(ui->getChildByName("info"));
        }
    if (!scroll || !text) {
        state.SkipWithError("no policy page");
        return;
    }
    // FRONT_BENCH_KEEP_POLICY=1: the page's text kept in a target of its own, as the app wall's icons.
    if (std::getenv("FRONT_BENCH_KEEP_POLICY")) scroll->setContentKept(true);
    // The text is laid out a slice a frame: scroll once all of it is there.
    while (!text->isLayoutComplete()) Director::getInstance()->stepFrame(kFrame);
    game->finish();
    float low = scroll->minContainerOffset().y, high = scroll->maxContainerOffset().y;
    float y = low, step = 3000.0f * kFrame;
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        scrollOneFrame(scroll, y, step, low, high);
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
    }
    counters.report(state);
    state.counters["content_px"] = high - low;
    state.counters["target_bytes"] = double(scroll->getKeptContentBytes());
    if (Node* parent = scroll->getParent()) parent->removeFromParent();
}

// ---- the promotion walls ----

// Hands the three lists and every icon (one opaque 180 x 180 picture) to the app-list service as
// its responses would, once.
void loadWallApps() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    auto picture = Image::create(180, 180);
    for (size_t i = 0; i < picture->getDataLen(); i += 4) {
        uint8_t* px = picture->getData() + i;
        px[0] = static_cast<uint8_t>(i / 720 % 256);
        px[1] = 120;
        px[2] = static_cast<uint8_t>(i / 4 % 180 + 60);
        px[3] = 255;
    }
    std::vector<uint8_t> png = picture->encodePNG();
    struct List {
        const char* tag;
        const char* iconPrefix;
        int apps;
    };
    AppManager* apps = AppManager::getInstance();
    for (const List& list : {List{"http_tuichu_app", "tuichu_", 12}, List{"http_xin_app", "xin_", 12},
                             List{"http_huobao_app", "huobao_", 20}}) {
        std::string body = R"({"data":{"apps":[)";
        for (int i = 0; i < list.apps; ++i) {
            std::string name = std::string(list.iconPrefix) + "Publisher App " + std::to_string(i);
            body += (i ? "," : "") + std::string("{\"app_id\":") + std::to_string(i) + ",\"app_name\":\"" + name +
                    "\",\"app_link\":\"https://store.example/details?id=com.example." + list.iconPrefix +
                    std::to_string(i) + "\",\"app_image\":\"http://icons.example/" + std::to_string(i) + ".png\"}";
        }
        body += "]}}";
        HttpResponse response;
        response.tag = list.tag;
        response.succeeded = true;
        response.statusCode = 200;
        response.body.assign(body.begin(), body.end());
        apps->onResponseCallback(response);
        for (int i = 0; i < list.apps; ++i) {
            HttpResponse icon;
            icon.tag = std::string(list.iconPrefix) + list.iconPrefix + "Publisher App " + std::to_string(i);
            icon.succeeded = true;
            icon.statusCode = 200;
            icon.body = png;
            apps->onResponseCallbackApp(icon);
        }
    }
}

enum class WallCase { AppBuild, AppFilling, AppScrolling, ExitBuild, ExitFrame, CaiBuild, CaiFrame };

RefPtr<Node> openWall(WallCase which) {
    Node* scene = Director::getInstance()->getRunningScene();
    RefPtr<Node> wall;
    if (which == WallCase::ExitBuild || which == WallCase::ExitFrame) {
        wall = TuiChuView::create();
        if (wall) wall->setName("tuichu_view");
        if (wall) scene->addChild(wall.get());
    } else if (which == WallCase::CaiBuild || which == WallCase::CaiFrame) {
        wall = CaiNiXiHuanView::create();
        if (wall) MivoUiLayer::getInstance()->addChild(wall.get());
    } else {
        wall = AppView::create();
        if (wall) scene->addChild(wall.get());
    }
    return wall;
}

void closeWall(RefPtr<Node>& wall, WallCase which) {
    if (!wall) return;
    if (which == WallCase::CaiBuild || which == WallCase::CaiFrame)
        CaiNiXiHuanView::game_resume(static_cast<CaiNiXiHuanView*>(wall.get())->getPausedNode());
    wall->removeFromParent();
    wall = nullptr;
}

void BM_Wall(benchmark::State& state, WallCase which) {
    Game* game = gameFor(state);
    if (!game) return;
    bool overShow = which == WallCase::CaiBuild || which == WallCase::CaiFrame;
    game->show(overShow ? SCENE_SHOW : SCENE_HOME);
    if (overShow) {  // the show's own guess-you-like wall, opened a second in
        if (Node* own = MivoUiLayer::getInstance()->getChildByName("cai_view")) {
            RefPtr<Node> keep(own);
            closeWall(keep, which);
        }
    }
    loadWallApps();
    AppManager* apps = AppManager::getInstance();
    bool build = which == WallCase::AppBuild || which == WallCase::ExitBuild || which == WallCase::CaiBuild;
    RefPtr<Node> wall;
    if (build) {
        for (auto _ : state) {
            state.PauseTiming();
            closeWall(wall, which);
            Director::getInstance()->purgeCachedData();
            apps->setisFirst(false);
            state.ResumeTiming();
            wall = openWall(which);
            Director::getInstance()->stepFrame(kFrame);
            game->finish();
        }
        closeWall(wall, which);
        return;
    }

    apps->setisFirst(which == WallCase::AppFilling);
    wall = openWall(which);
    game->run(which == WallCase::AppFilling ? 0.0f : 2.5f);  // a complete wall, slid in
    ScrollView* scroll = which == WallCase::AppScrolling ? static_cast<AppView*>(wall.get())->getScrollView() : nullptr;
    float low = scroll ? scroll->minContainerOffset().y : 0, high = scroll ? scroll->maxContainerOffset().y : 0;
    float y = low, step = 3000.0f * kFrame;
    int frame = 0;
    bench_frames::FrameCounters counters(game->renderer(), kW, kH);
    for (auto _ : state) {
        if (which == WallCase::AppFilling && ++frame % 150 == 0) {
            state.PauseTiming();
            closeWall(wall, which);
            apps->setisFirst(true);
            wall = openWall(which);
            state.ResumeTiming();
        }
        if (scroll) {
            scrollOneFrame(scroll, y, step, low, high);
        }
        Director::getInstance()->stepFrame(kFrame);
        game->finish();
    }
    counters.report(state);
    if (scroll) state.counters["content_px"] = high - low;
    if (scroll) state.counters["target_bytes"] = double(scroll->getKeptContentBytes());
    closeWall(wall, which);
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
    const std::pair<const char*, MakeUpCase> makeup[] = {
        {"strip", MakeUpCase::Strip}, {"paint", MakeUpCase::Paint}, {"capture", MakeUpCase::Capture}};
    for (const auto& [name, which] : makeup)
        benchmark::RegisterBenchmark((std::string("BM_MakeUp/") + name).c_str(), BM_MakeUp, which)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (bool tick : {true, false})
        benchmark::RegisterBenchmark(tick ? "BM_FaceCarePaint/tick" : "BM_FaceCarePaint/between", BM_FaceCarePaint, tick)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    benchmark::RegisterBenchmark("BM_Dress/tray", BM_DressTray)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Show/bursts", BM_ShowBursts)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Photo/open", BM_Photo, PhotoCase::Open)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Photo/save", BM_Photo, PhotoCase::Save)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const Screen& s : {kScreens[0], kScreens[1], kScreens[2], kScreens[3], kScreens[4], kScreens[5]})
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name + "/no_background").c_str(), BM_Frame, s.scene, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    const std::pair<const char*, WallCase> walls[] = {
        {"app_wall/build_cold", WallCase::AppBuild}, {"app_wall/filling", WallCase::AppFilling},
        {"app_wall/scrolling", WallCase::AppScrolling}, {"exit_wall/build", WallCase::ExitBuild},
        {"exit_wall", WallCase::ExitFrame}, {"guess_you_like/build", WallCase::CaiBuild},
        {"guess_you_like", WallCase::CaiFrame}};
    for (const auto& [name, which] : walls) {
        benchmark::RegisterBenchmark((std::string("BM_Wall/") + name).c_str(), BM_Wall, which)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_Wall/") + name + "/process_cpu").c_str(), BM_Wall, which)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    benchmark::RegisterBenchmark("BM_PolicyPageScroll", BM_PolicyPageScroll)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PolicyPageScroll/process_cpu", BM_PolicyPageScroll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
