// Start-up and the consent flow: first launch, agreeing, declining, the next launch.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/LogoView.h"
#include "app/MivoScreenManager.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "core/Settings.h"
#include "front/HomeView.h"
#include "front/YinSiView.h"
#include "front/YinSiZhengCeKuangView.h"
#include "layers/MivoButtonLayer.h"
#include "layers/MivoMainLayer.h"
#include "support/GameFixture.h"

namespace {

// Drives the game from boot through the consent dialog and checks what each choice leaves behind:
// the view hosted on the main layer, the stored yinsi_agree flag, the recorded host calls and the
// recorded audio. The dialog tests start with bootFirstLaunch, wait for the pop-in to end and tap
// nodes by path. The last two tests boot with consent already given and look at the layer tree and
// the application delegate instead.
class StartupTest : public GameFixture {
protected:
    // The order matters: the dialog is built during boot, so its layout must already be written
    // into the prepared platform. Clearing the host record last lets a test compare the whole list
    // of calls with what its own taps caused.
    void bootFirstLaunch() {
        GameBootOptions o;
        o.useArtPack = false;
        setUpPlatform(o);
        writeConsentLayout();
        boot(o);
        host().clear();  // the backdrop asked for the banner height
    }
    // The default of false makes a missing key read as not agreed.
    bool consentStored() { return petal::Settings::getInstance()->getBool("yinsi_agree", false); }
};

TEST_F(StartupTest, WithoutConsentOnlyTheDialogIsShown) {
    bootFirstLaunch();
    EXPECT_NE(dynamic_cast<YinSiView*>(MivoMainLayer::getInstance()->getUINode()), nullptr);
    // Six times the 0.5 s the logo stays up, so a start-up that went on without consent would have
    // changed the scene by now.
    advance(3.0f);
    EXPECT_EQ(scene(), "SCENE_NONE");
    EXPECT_EQ(host().count("showSplash"), 0);
    EXPECT_EQ(host().count("onAllInit"), 0);
    EXPECT_FALSE(MivoButtonLayer::getInstance()->isVisible());
    EXPECT_TRUE(audio().musicFile().empty());  // music starts with the home screen only
    EXPECT_EQ(audio().countEffect("yinsizhengce_res/tanchukuang.mp3"), 1u);
}

TEST_F(StartupTest, TouchesWhileTheDialogPopsInDoNothing) {
    bootFirstLaunch();
    advance(0.2f);
    // A true result from tapNode does not mean that the button reacted: both taps succeed here,
    // yet neither stores consent nor calls the host.
    ASSERT_TRUE(tapNode("di/agree"));
    ASSERT_TRUE(tapNode("di/disagree"));
    advance(1.0f);
    EXPECT_FALSE(consentStored());
    EXPECT_TRUE(host().methods().empty());
    EXPECT_EQ(scene(), "SCENE_NONE");
}

TEST_F(StartupTest, AgreeingStoresConsentAsksForTheSplashAndShowsTheLogoLater) {
    bootFirstLaunch();
    advance(0.6f);
    ASSERT_TRUE(tapNode("di/agree"));  // down, one frame, up, one frame
    EXPECT_TRUE(consentStored());
    EXPECT_EQ(host().count("showSplash"), 1);
    EXPECT_FALSE(findAny("di")->isVisible());
    EXPECT_EQ(scene(), "SCENE_NONE");
    // The two steps bracket the delay: still no scene at 0.167 s, the logo at 0.217 s.
    advance(0.13f);  // 0.167 s after the touch
    EXPECT_EQ(scene(), "SCENE_NONE");
    advance(0.05f);  // 0.217 s
    EXPECT_EQ(scene(), "SCENE_LOGO");
    EXPECT_EQ(host().count("onAllInit"), 1);
    EXPECT_NE(dynamic_cast<LogoView*>(MivoMainLayer::getInstance()->getUINode()), nullptr);
    EXPECT_EQ(audio().countEffect("yinsizhengce_res/tanjinkuang.mp3"), 1);

    advance(0.5f);
    EXPECT_EQ(scene(), "SCENE_HOME");
    // The scene name changes with the request, but the home view and its music come only when the
    // view is built, about 1 s later.
    advance(1.1f);
    EXPECT_NE(dynamic_cast<HomeView*>(MivoMainLayer::getInstance()->getUINode()), nullptr);
    EXPECT_EQ(audio().musicFile(), "bg.mp3");
}

TEST_F(StartupTest, TheNextLaunchGoesStraightToTheLogo) {
    bootFirstLaunch();
    advance(0.6f);
    ASSERT_TRUE(tapNode("di/agree"));
    advance(0.5f);
    relaunch();
    EXPECT_EQ(scene(), "SCENE_LOGO");
    EXPECT_EQ(host().count("showSplash"), 1);
    // The dialog is not built at all this time, whereas after the agreeing tap it still exists and
    // is only invisible.
    EXPECT_EQ(findAny("di"), nullptr);
    EXPECT_NE(dynamic_cast<LogoView*>(MivoMainLayer::getInstance()->getUINode()), nullptr);
}

TEST_F(StartupTest, DecliningAsksTheHostToExit) {
    bootFirstLaunch();
    advance(0.6f);
    ASSERT_TRUE(tapNode("di/disagree"));
    // The whole list is compared, so a splash request or any other call beside onExit would fail
    // too.
    EXPECT_EQ(host().methods(), std::vector<std::string>{"onExit"});
    EXPECT_FALSE(consentStored());
}

TEST_F(StartupTest, ThePolicyLinkOpensThePolicyPageOverEverything) {
    bootFirstLaunch();
    advance(0.6f);
    ASSERT_TRUE(tapNode("di/yinsi_lianjie"));
    // Taking the scene's last child checks the page's place in the order as well as its presence.
    petal::Node* top = runningScene()->getChildren().back().get();
    EXPECT_NE(dynamic_cast<YinSiZhengCeKuangView*>(top), nullptr);
    EXPECT_FALSE(consentStored());
    EXPECT_EQ(scene(), "SCENE_NONE");
}

TEST_F(StartupTest, LaunchBuildsTheLayersAndTheBannerBackdrop) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    host().setAnswer("getBannerHeight", "85");
    boot(o);
    petal::Node* root = runningScene();
    ASSERT_NE(root, nullptr);
    const auto& children = root->getChildren();
    ASSERT_GE(children.size(), 7u);
    EXPECT_EQ(children[1].get(), MivoMainLayer::getInstance());
    EXPECT_EQ(children[2].get(), MivoButtonLayer::getInstance());
    petal::Node* bg = children[5].get();
    petal::Node* ads = children[6].get();
    EXPECT_EQ(bg->getName(), "banner_bg");
    EXPECT_EQ(ads->getName(), "__ads");
    EXPECT_FALSE(bg->isVisible());
    EXPECT_FALSE(ads->isVisible());
    EXPECT_FLOAT_EQ(bg->getScaleX(), 72.0f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 10.0f);
    EXPECT_FLOAT_EQ(ads->getPositionY(), 100.0f);
    EXPECT_FLOAT_EQ(ads->getAnchorPoint().y, 1.0f);
    EXPECT_EQ(countLogs("[main]"), 0u) << "start-up writes no debug line of its own";
}

TEST_F(StartupTest, DelegateAsksForTheContextAndPacesTheFrameLoop) {
    GameBootOptions o;
    o.consent = true;
    boot(o);
    petal::Application* app = petal::Application::getInstance();
    petal::GLContextAttrs attrs;
    // Depth and multisampling start with values other than the expected ones, so the delegate has
    // to overwrite them to pass.
    attrs.depth = 0;
    attrs.multisampling = 4;
    app->initGLContextAttrs(attrs);
    EXPECT_EQ(attrs.red + attrs.green + attrs.blue + attrs.alpha, 32);
    EXPECT_EQ(attrs.depth, 24);
    EXPECT_EQ(attrs.stencil, 8);
    EXPECT_EQ(attrs.multisampling, 0);

    petal::Director* director = petal::Director::getInstance();
    // The quotient is computed in float and then widened; 1.0 / 60.0 in double differs by more
    // than this comparison tolerates.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), static_cast<double>(1.0f / 60.0f));
    advance(1.6f);  // home built: the music plays
    // Started explicitly, so that the stop on entering the background is a real change of state.
    director->startAnimation();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(audio().musicState(), petal::RecordingAudioEngine::MusicState::Playing);  // audio is left alone
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
}

}  // namespace
