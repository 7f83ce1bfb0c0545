// The host bridge: the banner policy over the recording host channel, banner heights, host data.
#include <gtest/gtest.h>

#include "app/MivoScreenManager.h"
#include "host/MivoSDKManager.h"
#include "layers/MivoMainLayer.h"
#include "state/MivoData.h"
#include "support/GameFixture.h"

namespace {

// Tests call MivoSDKManager directly, both as the game asking for a banner and as the host
// reporting back, then compare three results: the flags in MivoData, the main layer's height with
// its backdrop, and the calls the host channel recorded. In these tests getBannerVisible follows
// whether the game wants a banner, while getBannerSuccess follows whether one is loaded; the layer
// rises only when both are true.
class SdkTest : public GameFixture {
protected:
    // Boots past consent and goes to `scene` with the switch complete.
    void bootInto(CURRENTSCENE target) {
        // Consent is given beforehand, so the boot runs from the logo to home by time alone.
        GameBootOptions o;
        o.consent = true;
        boot(o);
        advance(0.6f);  // logo -> home requested
        advance(1.1f);  // home built
        if (target != SCENE_HOME) {
            MivoScreenManager::getInstance()->changeScene(target);
            advance(1.1f);
        }
        // A failed ASSERT leaves only this helper, not the calling test, and then the host record
        // is not cleared.
        ASSERT_EQ(scene(), sceneName(target));
        // Entering the map already makes host calls. Clearing them lets each test count from zero.
        host().clear();
    }
    float layerY() { return MivoMainLayer::getInstance()->getPositionY(); }
    // The backdrop is two nodes that must be shown and hidden together, so either one can stand
    // for both.
    bool backdropVisible() {
        petal::Node* bg = runningScene()->getChildByName("banner_bg");
        petal::Node* ads = runningScene()->getChildByName("__ads");
        EXPECT_TRUE(bg && ads);
        EXPECT_EQ(bg->isVisible(), ads->isVisible());
        return bg->isVisible();
    }
    MivoData* data() { return MivoData::getInstance(); }
};

TEST_F(SdkTest, NoBannerAndNoHostCallBeforeTheMap) {
    bootInto(SCENE_HOME);
    // With a banner marked as loaded, the scene is the only reason left for the refusal.
    data()->setBannerSuccess(true);
    MivoSDKManager::showBanner();
    EXPECT_EQ(host().count("showBanner"), 0);
    EXPECT_FALSE(data()->getBannerVisible());
    EXPECT_FALSE(backdropVisible());
    EXPECT_EQ(layerY(), 0.0f);
}

TEST_F(SdkTest, ShowBannerBeforeAnySceneIsRefused) {
    GameBootOptions o;
    // The platform is set up without booting, so no scene exists yet.
    setUpPlatform(o);
    MivoSDKManager::showBanner();
    EXPECT_EQ(host().count("showBanner"), 0);
    EXPECT_FALSE(MivoData::getInstance()->getBannerVisible());
}

TEST_F(SdkTest, FirstShowAsksTheHostAndBannerSuccessRaisesTheLayer) {
    bootInto(SCENE_MAP);
    // Entering the map already asked for the banner; nothing is loaded yet.
    EXPECT_TRUE(data()->getBannerVisible());
    // The banner is wanted but not loaded, so the layer stays down.
    EXPECT_EQ(layerY(), 0.0f);
    EXPECT_FALSE(backdropVisible());

    host().setAnswer("getBannerHeight", "50");
    MivoSDKManager::onBannerSuccess();
    EXPECT_TRUE(data()->getBannerSuccess());
    // The layer rises by the host's height plus 15: 50 + 15 = 65.
    EXPECT_EQ(layerY(), 65.0f);
    EXPECT_TRUE(backdropVisible());
    EXPECT_EQ(host().count("showBanner"), 1);  // asked again now that a banner exists
}

TEST_F(SdkTest, BannerSuccessWhileOffOnlyRecordsTheFlag) {
    bootInto(SCENE_HOME);
    MivoSDKManager::onBannerSuccess();
    EXPECT_TRUE(data()->getBannerSuccess());
    EXPECT_FALSE(backdropVisible());
    EXPECT_EQ(layerY(), 0.0f);
    // Not even the banner height is asked for while the banner is off.
    EXPECT_TRUE(host().methods().empty());
}

TEST_F(SdkTest, BannerSuccessAfterAHideOnAStageOnlyRecordsTheFlag) {
    bootInto(SCENE_MAP);
    // Hiding clears the wanted flag, so the late success below must neither raise the layer nor
    // ask the host again.
    MivoSDKManager::hideBanner();  // a wall covers the screen
    host().clear();
    host().setAnswer("getBannerHeight", "50");
    MivoSDKManager::onBannerSuccess();
    EXPECT_TRUE(data()->getBannerSuccess());
    EXPECT_FALSE(data()->getBannerVisible());
    EXPECT_FALSE(backdropVisible());
    EXPECT_EQ(layerY(), 0.0f);
    EXPECT_EQ(host().count("showBanner"), 0);
}

TEST_F(SdkTest, ClosedBannerIsRefusedUntilTheNextSceneIsBuilt) {
    bootInto(SCENE_MAP);
    host().setAnswer("getBannerHeight", "50");
    MivoSDKManager::onBannerSuccess();
    host().clear();

    // A close reported by the host resets the flags and the layer but sends no hideBanner back.
    MivoSDKManager::onBannerClose();
    EXPECT_FALSE(backdropVisible());
    EXPECT_EQ(layerY(), 0.0f);
    EXPECT_TRUE(data()->getBannerClose());
    EXPECT_FALSE(data()->getBannerSuccess());
    EXPECT_FALSE(data()->getBannerVisible());
    EXPECT_EQ(host().count("hideBanner"), 0);

    // The close flag, still set, makes this request fail although the scene is the map.
    MivoSDKManager::showBanner();
    EXPECT_EQ(host().count("showBanner"), 0);
    EXPECT_FALSE(data()->getBannerVisible());

    // The next switch: refused while it runs, asked again once the new scene is built.
    MivoScreenManager::getInstance()->changeScene(SCENE_MASK);
    // Half a second is inside the switch, which needs about 1.1 s; the next 0.6 s completes it.
    // Building the new scene clears the close flag and sends one showBanner and one
    // showInterstitial.
    advance(0.5f);
    MivoSDKManager::showBanner();
    EXPECT_EQ(host().count("showBanner"), 0);
    advance(0.6f);
    EXPECT_FALSE(data()->getBannerClose());
    EXPECT_EQ(host().count("showBanner"), 1);
    EXPECT_EQ(host().count("showInterstitial"), 1);
    EXPECT_TRUE(data()->getBannerVisible());
}

TEST_F(SdkTest, HideBannerHasNoPreconditionsAndKeepsSuccess) {
    bootInto(SCENE_MAP);
    MivoSDKManager::onBannerSuccess();
    MivoSDKManager::hideBanner();
    EXPECT_FALSE(backdropVisible());
    EXPECT_EQ(layerY(), 0.0f);
    // Success survives a hide, which is why the next showBanner raises the layer without waiting
    // for a new report.
    EXPECT_TRUE(data()->getBannerSuccess());
    EXPECT_EQ(host().count("hideBanner"), 1);
    host().clear();
    MivoSDKManager::showBanner();  // a loaded banner raises the layer at once
    EXPECT_TRUE(backdropVisible());
    EXPECT_GT(layerY(), 0.0f);
    EXPECT_EQ(host().count("showBanner"), 1);
}

TEST_F(SdkTest, MissingHostMethodsStillUpdateFlagsAndLayer) {
    bootInto(SCENE_MAP);
    host().setMissing("showBanner");
    host().setMissing("getBannerHeight");
    MivoSDKManager::onBannerSuccess();
    EXPECT_TRUE(data()->getBannerVisible());
    // A height that cannot be asked for counts as 0, leaving just the added 15.
    EXPECT_EQ(layerY(), 15.0f);
    EXPECT_TRUE(backdropVisible());
}

TEST_F(SdkTest, BannerHeightParsesTheLeadingInteger) {
    GameBootOptions o;
    setUpPlatform(o);
    // Leading spaces and a sign are accepted and parsing stops at the first other character: "
    // 42px" gives 42 + 15 = 57 and "-5" gives 10. Text without a number counts as 0, and a value
    // too large is held at 2147483647 before the 15 is added.
    const std::pair<const char*, float> cases[] = {
        {"50", 65.0f}, {"  42px", 57.0f}, {"-5", 10.0f}, {"text", 15.0f}, {"", 15.0f},
        {"+7", 22.0f}, {"99999999999999999999", 2147483647.0f + 15.0f},
    };
    for (auto [text, expected] : cases) {
        host().setAnswer("getBannerHeight", text);
        EXPECT_FLOAT_EQ(MivoSDKManager::getBannerHeight(), expected) << text;
    }
    host().setMissing("getBannerHeight");
    EXPECT_FLOAT_EQ(MivoSDKManager::getBannerHeight(), 15.0f);
}

TEST_F(SdkTest, CallsGoToTheHelperClassWithTheirSignatures) {
    GameBootOptions o;
    setUpPlatform(o);
    MivoSDKManager::onApp("market://details?id=org.example.app");
    MivoSDKManager::onExit();
    std::string out;
    MivoSDKManager::callHostString("getSDPictures", out);
    // The record keeps call order: onApp, onExit, getSDPictures. The signatures are in JNI form:
    // onApp takes a string and returns nothing, onExit takes and returns nothing, and
    // getSDPictures returns a string.
    auto calls = host().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].classPath, kMivoHostHelperClass);
    EXPECT_EQ(calls[0].method, "onApp");
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(calls[0].arg, "market://details?id=org.example.app");
    EXPECT_EQ(calls[1].signature, "()V");
    EXPECT_EQ(calls[2].signature, "()Ljava/lang/String;");
}

TEST_F(SdkTest, NoChannelInstalledSkipsEveryCall) {
    GameBootOptions o;
    setUpPlatform(o);
    // With a null channel, calls without a result do nothing, the height falls back to 15 and
    // callHostString returns false.
    HostChannel::install(nullptr);
    MivoSDKManager::onExit();
    EXPECT_FLOAT_EQ(MivoSDKManager::getBannerHeight(), 15.0f);
    std::string out = "unchanged";
    EXPECT_FALSE(MivoSDKManager::callHostString("getSDPictures", out));
}

TEST_F(SdkTest, InterstitialFlags) {
    bootInto(SCENE_MAP);
    MivoSDKManager::onInterstitialSuccess();
    EXPECT_TRUE(data()->getInterstitialSuccess());
    MivoSDKManager::showInterstial();  // cleared before each request
    EXPECT_FALSE(data()->getInterstitialSuccess());
    EXPECT_EQ(host().count("showInterstitial"), 1);
    MivoSDKManager::onInterstitialCloseComplete();
    EXPECT_FALSE(data()->getInterstitialSuccess());
}

TEST_F(SdkTest, SetAppListSplitsAtCommas) {
    // An empty piece between commas is kept, a trailing comma adds none, and spaces are not
    // trimmed. Empty text gives an empty list, not a list with one empty name.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"com.a,com.b", {"com.a", "com.b"}},
        {"a,b,,c,", {"a", "b", "", "c"}},
        {"", {}},
        {"only.one", {"only.one"}},
        {" spaced ,x", {" spaced ", "x"}},
    };
    // The instance is reset once for all cases, so each call must replace the previous list rather
    // than add to it.
    MivoData::resetInstance();
    for (const auto& [text, expected] : cases) {
        MivoSDKManager::setAppList(text);
        EXPECT_EQ(MivoData::getInstance()->getAppList(), expected) << text;
    }
}

TEST_F(SdkTest, AHostReportingSuccessInsideShowBannerIsAskedOnce) {
    bootInto(SCENE_MAP);
    // The host answers from inside the call: onBannerSuccess leads to showBanner, which reports
    // success again. The inner report must not ask once more, or the two would call each other
    // without end; hence exactly one recorded call.
    host().setOnCall([](const std::string& method) {
        if (method == "showBanner") MivoSDKManager::onBannerSuccess();
    });
    host().setAnswer("getBannerHeight", "50");
    MivoSDKManager::onBannerSuccess();
    host().setOnCall(nullptr);
    EXPECT_EQ(host().count("showBanner"), 1);
    EXPECT_TRUE(data()->getBannerSuccess());
    EXPECT_TRUE(backdropVisible());
    EXPECT_EQ(layerY(), 65.0f);
}

}  // namespace
