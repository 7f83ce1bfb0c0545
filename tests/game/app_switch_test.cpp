// Scene switching: the timeline of the loading cover, the logo without a cover, the back key,
// what each scene asks of the host, and a packaging fault.
#include <gtest/gtest.h>

#include "app/LoadingView.h"
#include "app/LogoView.h"
#include "app/MivoScreenManager.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "framework/MivoSingleton.h"
#include "framework/SceneSwitch.h"
#include "front/HomeView.h"
#include "front/MapView.h"
#include "front/YinSiView.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoMainLayer.h"
#include "layers/MivoUiLayer.h"
#include "net/fake/FakeTransport.h"
#include "promo/TuiChuView.h"
#include "render/RenderTexture.h"
#include "render/TextureCache.h"
#include "stages/dressup/DressView.h"
#include "stages/dressup/ShowView.h"
#include "stages/facecare/MaskView.h"
#include "stages/makeup/MakeUpView.h"
#include "state/MivoData.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

// A view that claims every touch and counts them.
class TouchProbe : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(TouchProbe)
    bool onTouchBegan(Touch*, Event*) override {
        ++touches;
        return true;
    }
    // Touch-downs that reached the probe; a count that stands still means something in front took
    // the touch.
    int touches = 0;
};

// True while no tile of the cover has started to shrink.
bool coverWhole(LoadingView* cover) {
    // Without a grid the cover has not been cut into tiles yet, so none can have shrunk.
    if (!cover->hasGrid()) return true;
    // The grid is 8 by 8, hence 64 tiles. One corner tile stands for all of them, which holds only
    // as long as that tile is among the first to shrink.
    return cover->getVisibleTileCount() == 64 && cover->getTileScale(7, 7) == 1.0f;
}

// Returns the first cover among the effect layer's direct children, or null, which the tests read
// as the switch being over. The layer owns the cover, so the pointer is good only while the cover
// stays there.
LoadingView* coverOnEffects() {
    for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
        if (auto* cover = dynamic_cast<LoadingView*>(child.get())) return cover;
    return nullptr;
}

class SwitchTest : public GameFixture {
protected:
    // Leaves the game on home with no switch under way and an empty host record. The wait adds up
    // to 3.3 s: the logo hands over at 0.5 s, and the cover of that switch is gone about 2.73 s
    // later, at 3.23 s. The function returns void because the ASSERT macros need that.
    void bootToHome() {
        GameBootOptions o;
        o.consent = true;
        boot(o);
        advance(0.5f + 1.2f + 1.6f);  // logo, home built, cover gone
        ASSERT_EQ(scene(), "SCENE_HOME");
        ASSERT_EQ(coverOnEffects(), nullptr);
        host().clear();
    }
    // The view now on the stage. It is null between the removal of the old view and the building
    // of the new one.
    Node* hosted() { return MivoMainLayer::getInstance()->getUINode(); }
};

TEST_F(SwitchTest, LogoIsBuiltAtOnceWithoutACover) {
    GameBootOptions o;
    o.consent = true;
    boot(o);
    EXPECT_EQ(scene(), "SCENE_LOGO");
    EXPECT_NE(dynamic_cast<LogoView*>(hosted()), nullptr);
    EXPECT_EQ(coverOnEffects(), nullptr);
    // Nothing was cleared after boot, so the list opens with the backdrop's question for the
    // banner height. hideBanner comes from the scene request and onAllInit from the logo's build,
    // both within boot.
    EXPECT_EQ(host().methods(), (std::vector<std::string>{"getBannerHeight", "showSplash", "hideBanner", "onAllInit"}));
    // 0.48 s and 0.52 s bracket the 0.5 s for which the logo stays.
    advance(0.48f);
    EXPECT_EQ(scene(), "SCENE_LOGO");
    advance(0.04f);
    EXPECT_EQ(scene(), "SCENE_HOME");
    EXPECT_NE(coverOnEffects(), nullptr);
}

// The folders below app/ switch through SceneSwitch: it reads and drives the screen manager while
// that exists, and falls silent once the module is reset.
TEST_F(SwitchTest, SceneSwitchFollowsTheScreenManager) {
    bootToHome();
    EXPECT_EQ(SceneSwitch::getCurrentScene(), SCENE_HOME);
    SceneSwitch::changeScene(SCENE_MAP);
    EXPECT_EQ(MivoScreenManager::getInstance()->getCurrentScene(), SCENE_MAP);
    EXPECT_EQ(host().count("hideBanner"), 1);
    ASSERT_NE(coverOnEffects(), nullptr);
    advance(1.0f);
    EXPECT_NE(dynamic_cast<MapView*>(hosted()), nullptr);

    MivoSingletons::resetAll();
    EXPECT_EQ(SceneSwitch::getCurrentScene(), SCENE_NONE);
    SceneSwitch::changeScene(SCENE_HOME);  // nothing is connected: nothing happens
    EXPECT_EQ(SceneSwitch::getCurrentScene(), SCENE_NONE);
}

// Each moment is bracketed by a check just before and one just after it. The cover is up at once,
// the old view and background go between 0.17 s and 0.22 s, the new view is built between 0.97 s
// and 1.02 s, the tiles start to shrink between 1.17 s and 1.27 s, and the cover leaves between
// 2.67 s and 2.73 s. Other tests pick their waits from these times, so a change here affects them
// too.
TEST_F(SwitchTest, TimelineOfASwitch) {
    bootToHome();
    Node* home = hosted();
    ASSERT_NE(dynamic_cast<HomeView*>(home), nullptr);
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    EXPECT_EQ(scene(), "SCENE_MAP");  // written before the transition has run
    EXPECT_EQ(host().count("hideBanner"), 1);
    LoadingView* cover = coverOnEffects();
    ASSERT_NE(cover, nullptr);

    advance(0.17f);
    EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 1u);
    advance(0.05f);  // 0.22 s
    EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 0u);
    EXPECT_EQ(MivoBgLayer::getInstance()->getChildrenCount(), 0u);
    advance(0.75f);  // 0.97 s
    EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 0u);
    EXPECT_EQ(host().count("showBanner"), 0);
    advance(0.05f);  // 1.02 s
    EXPECT_NE(dynamic_cast<MapView*>(hosted()), nullptr);
    EXPECT_EQ(host().count("showBanner"), 1);
    EXPECT_TRUE(MivoButtonLayer::getInstance()->isVisible());

    EXPECT_TRUE(coverWhole(cover));
    advance(0.15f);  // 1.17 s: not fading yet
    EXPECT_TRUE(coverWhole(cover));
    advance(0.1f);  // 1.27 s: the tiles have started to go
    EXPECT_EQ(coverOnEffects(), cover);
    EXPECT_FALSE(coverWhole(cover));
    advance(1.4f);  // 2.67 s
    EXPECT_EQ(coverOnEffects(), cover);
    advance(0.06f);  // 2.73 s
    EXPECT_EQ(coverOnEffects(), nullptr);
}

// The cover's pictures are cached while it shows and let go once it has gone.
TEST_F(SwitchTest, TheCoversPicturesAreLetGoOnceItHasGone) {
    bootToHome();
    TextureCache* cache = TextureCache::getInstance();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    advance(1.3f);  // the tiles have started to go
    ASSERT_NE(coverOnEffects(), nullptr);
    EXPECT_NE(cache->getTextureForKey("logo_bj.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("logo_cn.png"), nullptr);
    advance(1.5f);
    EXPECT_EQ(coverOnEffects(), nullptr);
    EXPECT_EQ(cache->getTextureForKey("logo_bj.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("logo_cn.png"), nullptr);
    EXPECT_NE(dynamic_cast<MapView*>(hosted()), nullptr);
}

// A host whose files arrive late holds the switch on the whole cover: the map is built only once
// the gate lets it through, and the cover clears 0.2 s later as usual.
TEST_F(SwitchTest, AGatedSceneWaitsOnItsCoverUntilItsFilesAreThere) {
    struct GateReset {
        ~GateReset() { MivoScreenManager::setViewGate(nullptr); }
    } reset;
    bootToHome();
    bool mapReady = false;
    std::vector<CURRENTSCENE> asked;
    MivoScreenManager::setViewGate([&](CURRENTSCENE s) {
        asked.push_back(s);
        return s != SCENE_MAP || mapReady;
    });
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    LoadingView* cover = coverOnEffects();
    ASSERT_NE(cover, nullptr);
    advance(4.0f);  // long past the 1.0 s a switch takes
    EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 0u);
    EXPECT_EQ(host().count("showBanner"), 0);
    EXPECT_EQ(coverOnEffects(), cover);
    EXPECT_TRUE(coverWhole(cover));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), SCENE_MAP);

    mapReady = true;
    advance(0.12f);  // the next time the gate is asked
    EXPECT_NE(dynamic_cast<MapView*>(hosted()), nullptr);
    EXPECT_EQ(host().count("showBanner"), 1);
    EXPECT_TRUE(coverWhole(cover));
    advance(0.25f);
    EXPECT_FALSE(coverWhole(cover));
    advance(1.6f);
    EXPECT_EQ(coverOnEffects(), nullptr);
}

// The cover fades in over 0.5 s and the old view goes at 0.2 s: until the cover is whole, the old
// background shows through it where it was (not the window's clear colour), then it is let go.
TEST_F(SwitchTest, TheOldBackgroundShowsThroughTheCoverUntilItHasFadedIn) {
    bootToHome();
    ASSERT_EQ(MivoBgLayer::getInstance()->getChildrenCount(), 1u);
    // A reference of the test's own keeps the node alive after the cover lets it go, so its parent
    // can still be read at the end.
    RefPtr<Node> background = MivoBgLayer::getInstance()->getChildren().front();
    // Taken in world coordinates before the switch, because the node changes parent and its local
    // position alone would not show whether it moved on screen.
    Rect where = background->getWorldBoundingBox();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    LoadingView* cover = coverOnEffects();
    ASSERT_NE(cover, nullptr);
    advance(0.22f);
    EXPECT_EQ(MivoBgLayer::getInstance()->getChildrenCount(), 0u);
    bool underCover = false;
    // Climbs the whole parent chain, so the background may hang under a node in between and need
    // not be a direct child of the cover.
    for (Node* n = background->getParent(); n; n = n->getParent()) underCover = underCover || n == cover;
    EXPECT_TRUE(underCover);
    EXPECT_TRUE(background->isRunning());
    EXPECT_EQ(background->getWorldBoundingBox(), where);
    Node* under = cover->getChildren().front().get();
    EXPECT_LT(under->getLocalZOrder(), 0) << "drawn under the cover's own picture";
    advance(0.3f);  // 0.52 s: the cover is whole
    EXPECT_EQ(background->getParent(), nullptr);
    // Only the cover's two own pictures are left; the node that held the old background has gone
    // as well.
    EXPECT_EQ(cover->getChildrenCount(), 2u);
}

TEST_F(SwitchTest, TouchesDuringASwitchReachNothingBehindTheCover) {
    bootToHome();
    auto probe = TouchProbe::create();
    MivoUiLayer::getInstance()->addChild(probe.get());
    // A first tap proves that the probe does receive touches, so that an unchanged count during
    // the switch means they were blocked.
    tap(360, 640);
    EXPECT_EQ(probe->touches, 1);

    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    // With the two frames each tap takes, six rounds last about 2.6 s. The 0.2 s after the loop
    // then passes the 2.73 s at which the cover has gone.
    for (int i = 0; i < 6; ++i) {  // taps from 0 s to 2.5 s
        tap(360, 640);
        advance(0.4f);
    }
    EXPECT_EQ(probe->touches, 1);
    advance(0.2f);
    ASSERT_EQ(coverOnEffects(), nullptr);
    tap(360, 640);
    EXPECT_EQ(probe->touches, 2);
}

TEST_F(SwitchTest, ASecondSwitchDropsTheFirstCover) {
    bootToHome();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    // At 0.6 s the home view is gone and the map is not built yet, so the second request meets a
    // half-finished switch.
    advance(0.6f);
    MivoScreenManager::getInstance()->changeScene(SCENE_MASK);
    int covers = 0;
    // Counts every cover, as coverOnEffects would stop at the first and hide a second one.
    for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
        covers += dynamic_cast<LoadingView*>(child.get()) != nullptr;
    EXPECT_EQ(covers, 1);
    advance(1.1f);
    EXPECT_EQ(host().count("showInterstitial"), 1);
    // The map of the first switch would have been due 0.4 s after the second request. A single
    // child shows that its build was dropped with its cover.
    EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 1u);
}

TEST_F(SwitchTest, HomeEntriesStartMusicStarsAndThePolicyRequestOnce) {
    bootToHome();
    EXPECT_EQ(audio().musicFile(), "bg.mp3");
    EXPECT_TRUE(MivoEffectLayer::getInstance()->getIsScreenStar());
    EXPECT_TRUE(MivoData::getInstance()->getFirstHome());
    EXPECT_EQ(http().countTag("http_yinsizhengce"), 1u);
    EXPECT_FALSE(MivoButtonLayer::getInstance()->isVisible());

    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    // The stars stop with the request itself, before any frame has run; the later check shows that
    // building the map does not start them again.
    EXPECT_FALSE(MivoEffectLayer::getInstance()->getIsScreenStar());
    advance(3.0f);
    EXPECT_FALSE(MivoEffectLayer::getInstance()->getIsScreenStar());
    MivoScreenManager::getInstance()->changeScene(SCENE_HOME);
    advance(3.0f);
    // The request went out during the first visit, and the second visit to home adds none.
    EXPECT_EQ(http().countTag("http_yinsizhengce"), 1u);
    EXPECT_EQ(host().count("hideBanner"), 3);  // two switch requests and the home build
    EXPECT_EQ(host().count("showBanner"), 1);  // the map only
}

TEST_F(SwitchTest, BackKeyOpensOneExitWall) {
    bootToHome();
    pressBack();
    pressBack();
    // Both presses come without a frame between them, so the second must already find the wall of
    // the first. Counting by name would show a duplicate.
    int walls = 0;
    for (const auto& child : runningScene()->getChildren())
        walls += child->getName() == "tuichu_view";
    EXPECT_EQ(walls, 1);
    EXPECT_NE(dynamic_cast<TuiChuView*>(runningScene()->getChildren().back().get()), nullptr);
}

TEST_F(SwitchTest, BackKeyWorksDuringASwitchAndOnTheConsentDialog) {
    bootToHome();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    // At 0.3 s no view is hosted, so the key has to work without one.
    advance(0.3f);
    pressBack();
    EXPECT_NE(runningScene()->getChildByName("tuichu_view"), nullptr);

    resetGameModule();
    GameBootOptions o;
    boot(o);  // no consent: the dialog
    pressBack();
    EXPECT_NE(runningScene()->getChildByName("tuichu_view"), nullptr);
}

TEST_F(SwitchTest, LeavingMakeupCapturesOnlyAMakeupView) {
    bootToHome();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAKEUP);
    advance(1.1f);
    ASSERT_NE(dynamic_cast<MakeUpView*>(hosted()), nullptr);

    // The makeup view failed to build: another node is hosted. Leaving must not treat it as one.
    auto stranger = Node::create();
    // The scene name still says makeup while the hosted node is of another type, so the capture
    // has to go by the node's real type.
    MivoMainLayer::getInstance()->addUINode(stranger);
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    // Read straight after the request, because a capture is taken inside changeScene and not in a
    // later frame.
    EXPECT_EQ(MivoData::getInstance()->getSaveFace(), nullptr);
    advance(1.1f);
    EXPECT_EQ(scene(), "SCENE_MAP");
}

TEST_F(SwitchTest, LeavingMakeupCapturesTheFaceBeforeTheViewGoes) {
    bootToHome();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAKEUP);
    advance(1.1f);
    auto* makeup = dynamic_cast<MakeUpView*>(hosted());
    ASSERT_NE(makeup, nullptr);
    auto ui = Node::create();
    // The two scales differ so that mixed-up axes would show. The face of 200 by 100 becomes 200 *
    // 2 = 400 wide and 100 * 3 = 300 high, and its position (180, 320) becomes (360, 960), which
    // divided by the 720 by 1280 window gives the anchor (0.5, 0.75).
    ui->setScale(2.0f, 3.0f);
    auto face = Node::create();
    face->setName("face");
    face->setContentSize(Size(200, 100));
    face->setPosition(180, 320);
    ui->addChild(face.get());
    makeup->addChild(ui.get());
    // Puts the test's own tree in place as the view's UI node, where the capture looks for the
    // face.
    makeup->setUINode(ui.get());

    MivoScreenManager::getInstance()->changeScene(SCENE_DRESS);
    RenderTexture* saved = MivoData::getInstance()->getSaveFace();
    ASSERT_NE(saved, nullptr);
    // At first the capture hangs under the makeup view, which is removed about 0.2 s later.
    EXPECT_EQ(saved->getParent(), makeup);
    EXPECT_FLOAT_EQ(saved->getContentSize().width, 400.0f);
    EXPECT_FLOAT_EQ(saved->getContentSize().height, 300.0f);
    EXPECT_FLOAT_EQ(saved->getSprite()->getAnchorPoint().x, 360.0f / 720.0f);
    EXPECT_FLOAT_EQ(saved->getSprite()->getAnchorPoint().y, 960.0f / 1280.0f);
    advance(0.25f);  // the makeup view is gone, the capture stays
    // The view that was its parent has gone, so from here on the capture lives by the reference
    // that MivoData holds.
    EXPECT_EQ(MivoData::getInstance()->getSaveFace(), saved);
    EXPECT_EQ(saved->getParent(), nullptr);
}

TEST_F(SwitchTest, ASwitchWhileTheMakeupViewIsStillBeingBuiltCapturesNothing) {
    bootToHome();
    MivoScreenManager::getInstance()->changeScene(SCENE_MAKEUP);
    // 0.5 s lies between the removal at about 0.2 s and the build at about 1 s. The scene name
    // already says makeup, so it cannot be used to decide whether there is a face to capture.
    advance(0.5f);  // the home view is gone, the makeup view not built yet
    EXPECT_EQ(hosted(), nullptr);
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    EXPECT_EQ(MivoData::getInstance()->getSaveFace(), nullptr);
    advance(1.1f);
    EXPECT_NE(dynamic_cast<MapView*>(hosted()), nullptr);
}

// The host calls of the banner policy, in order, leaving out everything else.
std::vector<std::string> bannerCalls(const RecordingHostChannel& host) {
    // Keeps order and repeats, since going home is expected to give hideBanner twice: once for the
    // request and once for the build.
    std::vector<std::string> out;
    for (const auto& m : host.methods())
        if (m == "showBanner" || m == "hideBanner" || m == "showInterstitial" || m == "onAllInit") out.push_back(m);
    return out;
}

TEST_F(SwitchTest, EachSceneBuildAsksForItsBannerAndStars) {
    bootToHome();
    // The cases run in this order, each starting from the scene before it. The logo has to come
    // last, because it moves on to home by itself after 0.5 s. The lambdas capture nothing and so
    // convert to plain function pointers.
    struct Case {
        CURRENTSCENE scene;
        std::vector<std::string> calls;  // the request's hideBanner, then the build's own
        bool stars;
        bool (*isView)(Node*);
    } cases[] = {
        {SCENE_MAP, {"hideBanner", "showBanner"}, false, [](Node* n) { return dynamic_cast<MapView*>(n) != nullptr; }},
        {SCENE_MASK, {"hideBanner", "showBanner", "showInterstitial"}, false,
         [](Node* n) { return dynamic_cast<MaskView*>(n) != nullptr; }},
        {SCENE_MAKEUP, {"hideBanner", "showBanner"}, false, [](Node* n) { return dynamic_cast<MakeUpView*>(n) != nullptr; }},
        {SCENE_DRESS, {"hideBanner", "showBanner"}, true, [](Node* n) { return dynamic_cast<DressView*>(n) != nullptr; }},
        {SCENE_SHOW, {"hideBanner", "showBanner"}, true, [](Node* n) { return dynamic_cast<ShowView*>(n) != nullptr; }},
        {SCENE_HOME, {"hideBanner", "hideBanner"}, true, [](Node* n) { return dynamic_cast<HomeView*>(n) != nullptr; }},
        {SCENE_LOGO, {"hideBanner", "onAllInit"}, false, [](Node* n) { return dynamic_cast<LogoView*>(n) != nullptr; }},
    };
    for (const auto& c : cases) {
        host().clear();
        MivoScreenManager::getInstance()->changeScene(c.scene);
        if (c.scene != SCENE_LOGO) {  // the logo is built at once (and hands over to home 0.5 s later)
            // Straight after the request only its hideBanner is there; the rest of the list must
            // wait for the build.
            EXPECT_EQ(bannerCalls(host()).size(), 1u) << sceneName(c.scene);
            // Past the build at about 1 s but before the cover has gone, so each following case
            // also replaces a cover that is still up.
            advance(1.1f);
        }
        // For the logo this already holds without a wait, as request and build happen in the same
        // call.
        EXPECT_EQ(bannerCalls(host()), c.calls) << sceneName(c.scene);
        EXPECT_EQ(MivoEffectLayer::getInstance()->getIsScreenStar(), c.stars) << sceneName(c.scene);
        EXPECT_TRUE(c.isView(hosted())) << sceneName(c.scene);
        // Only a covered switch clears the stage layer; the logo goes on top of what is there.
        if (c.scene != SCENE_LOGO) {
            EXPECT_EQ(MivoMainLayer::getInstance()->getChildrenCount(), 1u) << sceneName(c.scene);
        }
    }
}

TEST_F(SwitchTest, OnlyAReleasedBackKeyOpensTheWall) {
    bootToHome();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    // The flag is true for a press and false for a release. Neither a pressed back key nor the
    // release of another key may open the wall.
    events->dispatchKey(KeyCode::Back, true);
    events->dispatchKey(KeyCode::Enter, false);
    events->dispatchKey(KeyCode::Menu, false);
    EXPECT_EQ(runningScene()->getChildByName("tuichu_view"), nullptr);
    events->dispatchKey(KeyCode::Back, false);
    EXPECT_NE(runningScene()->getChildByName("tuichu_view"), nullptr);
}

// Checks scaling in a window larger than the 720 by 1280 one the other tests work with.
class FitScreensTest : public GameFixture {};

TEST_F(FitScreensTest, LogoAndCoverFitA1080x1920Window) {
    GameBootOptions o;
    o.width = 1080;
    o.height = 1920;
    o.consent = true;
    o.useArtPack = false;
    setUpPlatform(o);
    // The pictures are deliberately small: the expected scales come from the fixed sizes 768 by
    // 1280 and 680 by 1024, not from the files. Taken from this 64 pixel wide file, the width
    // alone would give 1080 / 64, about 16.9. They must be written before boot, which builds the
    // logo.
    writePicture("logo.png", 64, 32);
    writePicture("logo_bj.png", 68, 100);
    writePicture("logo_cn.png", 40, 40);
    boot(o);

    Node* logoView = MivoMainLayer::getInstance()->getUINode();
    ASSERT_NE(dynamic_cast<LogoView*>(logoView), nullptr);
    ASSERT_EQ(logoView->getChildrenCount(), 1u);
    Node* logo = logoView->getChildren()[0].get();
    // 1080 / 768 is about 1.41 and 1920 / 1280 is 1.5. The larger one fills the height and lets
    // the width run over, to 768 * 1.5 = 1152 in a window of 1080.
    EXPECT_FLOAT_EQ(logo->getScaleX(), 1.5f);  // max(1080 / 768, 1920 / 1280): covers the window
    EXPECT_FLOAT_EQ(logo->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(logo->getPositionX(), 540.0f);
    EXPECT_FLOAT_EQ(logo->getPositionY(), 960.0f);

    advance(0.5f);  // the home switch puts up the cover
    LoadingView* cover = coverOnEffects();
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->getChildrenCount(), 2u);
    Node* bg = cover->getChildren()[0].get();
    Node* mark = cover->getChildren()[1].get();
    EXPECT_FLOAT_EQ(bg->getScaleX(), 1080.0f / 680.0f);  // stretched over the window
    EXPECT_FLOAT_EQ(bg->getScaleY(), 1920.0f / 1024.0f);
    // The smaller of 1080 / 680, about 1.59, and 1920 / 1024, which is 1.875, goes to both axes.
    // The mark keeps its proportions and is at most 1024 * 1.59, about 1626, high.
    EXPECT_FLOAT_EQ(mark->getScaleX(), 1080.0f / 680.0f);  // fitted inside it
    EXPECT_FLOAT_EQ(mark->getScaleY(), 1080.0f / 680.0f);
    for (Node* n : {bg, mark}) {
        EXPECT_FLOAT_EQ(n->getPositionX(), 540.0f);
        EXPECT_FLOAT_EQ(n->getPositionY(), 960.0f);
        // The cover has only just been put up, so its fade-in has barely begun; 0.52 s later the
        // 0.5 s fade is complete.
        EXPECT_LT(n->getOpacity(), 40);
    }
    advance(0.52f);
    EXPECT_EQ(bg->getOpacity(), 255);
    EXPECT_EQ(mark->getOpacity(), 255);
}

// Runs the game with no art at all, to show that a view lacking its layout neither stops a switch
// nor the back key.
class MissingLayoutTest : public GameFixture {};

TEST_F(MissingLayoutTest, ViewWithoutItsLayoutStillSwitchesAndBackWorks) {
    GameBootOptions o;
    o.useArtPack = false;  // an empty fixture root: no layout files at all
    boot(o);
    EXPECT_NE(MivoMainLayer::getInstance()->getUINode(), nullptr);  // the dialog, without its panel
    // The two counts belong together: one full message, and one line in all that names the file,
    // so the failure is reported exactly once.
    EXPECT_EQ(countLogs("cannot load layout yinsizhengce_res/yinsi_view_shu.csb"), 1u);
    EXPECT_EQ(countLogs("yinsi_view_shu.csb"), 1u);  // no other line names it
    // Without its panel the dialog has no button to hit, so consent cannot be given and the scene
    // stays as it was.
    tap(360, 640);
    advance(1.0f);
    EXPECT_EQ(scene(), "SCENE_NONE");

    // A second dialog logs nothing new for the same path.
    auto again = YinSiView::create();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(countLogs("yinsi_view_shu.csb"), 1u);

    // Requested directly, since there is no agree button to tap. The wait covers the logo's 0.5 s
    // and the build of home about 1 s after that.
    MivoScreenManager::getInstance()->changeScene(SCENE_LOGO);
    advance(0.5f + 1.1f);
    EXPECT_EQ(scene(), "SCENE_HOME");
    EXPECT_NE(dynamic_cast<HomeView*>(MivoMainLayer::getInstance()->getUINode()), nullptr);
    pressBack();
    // The exit wall opens although the fixture root holds no layout for it either.
    EXPECT_NE(runningScene()->getChildByName("tuichu_view"), nullptr);
}

}  // namespace
