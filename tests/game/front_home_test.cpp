// The title screen: its layout shifts, the start button, the hidden "common" button, the
// more-apps button and the notch offset of the service button.
#include <gtest/gtest.h>

#include "audio/recording/RecordingAudioEngine.h"
#include "front/HomeView.h"
#include "front/KeFuBtnView.h"
#include "support/FrontFixture.h"
#include "render/Sprite.h"

using namespace petal;

namespace {

// Boots to the title screen and checks where its parts land, then taps them and counts what
// reaches the recording audio engine and the fake host. Layout parts are read in the design's
// units, while the notice is placed in window units, here 720 x 1280. Taps go through real touch
// handling, and effects that wait for a bounce are checked after advancing time. The parameterized
// test at the end boots the same screen with different notch heights.
class HomeTest : public FrontFixture {
protected:
    // Null while another view is showing, so a test asserts it before use.
    HomeView* home() const { return dynamic_cast<HomeView*>(ui()); }
};

TEST_F(HomeTest, TheLayoutIsShiftedAndTheTitleLandsAtFourFifths) {
    bootToHome();
    ASSERT_EQ(scene(), "SCENE_HOME");
    ASSERT_NE(home(), nullptr);
    EXPECT_FLOAT_EQ(home()->getStartScale(), 0.9f);
    EXPECT_FLOAT_EQ(part("start")->getPositionY(), 340.0f);
    EXPECT_FLOAT_EQ(part("start")->getPositionX(), 384.0f);
    EXPECT_FLOAT_EQ(part("title")->getPositionX(), 384.0f);
    EXPECT_FLOAT_EQ(part("title")->getPositionY(), 1130.0f);
    EXPECT_FLOAT_EQ(part("title")->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(part("title")->getScaleY(), 0.8f);
    struct Shifted {
        const char* name;
        float layoutX;
    } shifted[] = {{"girl", 274}, {"biyan", 274}, {"common", 500}, {"moregame", 548}};
    // The shift is the same 110 for all four: girl, for example, goes from 274 to 384, the middle
    // of a 768 wide design.
    for (const auto& p : shifted) EXPECT_FLOAT_EQ(part(p.name)->getPositionX(), p.layoutX + 110.0f) << p.name;
    EXPECT_FALSE(part("biyan")->isVisible());
    EXPECT_FALSE(part("common")->isVisible());
    // The notice centred on the bottom edge.
    Sprite* notice = nullptr;
    for (const auto& child : home()->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child.get())) notice = s;
    ASSERT_NE(notice, nullptr);
    // 0.9375 is 720 / 768, the window's width over the design's; the notice is shrunk by 0.35 on
    // top of that.
    EXPECT_FLOAT_EQ(notice->getScaleX(), 0.9375f * 0.35f);
    EXPECT_EQ(notice->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(notice->getPosition(), Vec2(360.0f, 0.0f));
}

TEST_F(HomeTest, StartPressedTwiceGivesOneSwitch) {
    bootToHome();
    // Booting may already have hidden the banner, so the later check counts from here.
    int hides = host().count("hideBanner");
    ASSERT_TRUE(tapNode("start"));
    ASSERT_TRUE(tapNode("start"));
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);
    EXPECT_EQ(particles(), 1u);
    EXPECT_EQ(scene(), "SCENE_HOME");  // the bounce comes first
    advance(0.2f);
    EXPECT_EQ(scene(), "SCENE_MAP");
    advance(3.0f);
    EXPECT_EQ(scene(), "SCENE_MAP");
    EXPECT_EQ(host().count("hideBanner") - hides, 1);
    EXPECT_EQ(host().count("showBanner"), 1);
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);
}

TEST_F(HomeTest, TheHiddenCommonButtonIsNeverHitAndMoreAppsCallsTheHostOnce) {
    bootToHome();
    tapWorld(worldCentre(part("common")));
    EXPECT_EQ(host().count("onCommon"), 0);
    EXPECT_EQ(home()->getClickNode(), nullptr);
    ASSERT_TRUE(tapNode("moregame"));
    EXPECT_EQ(host().count("onMore"), 1);
    // The pressed button stays recorded after the touch ends, until a later touch replaces or
    // clears it.
    EXPECT_EQ(home()->getClickNode(), part("moregame"));
    tap(20, 640);  // nothing there: the recorded button is cleared
    EXPECT_EQ(home()->getClickNode(), nullptr);
    EXPECT_EQ(host().count("onMore"), 1);
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 0u);
}

TEST_F(HomeTest, ATouchBegunOnMoreAppsActsWhereverItEnds) {
    bootToHome();
    Vec2 from = worldCentre(part("moregame"));
    touchDown(from);
    frames(1);
    // The release is far from the button and the host is still called, once.
    touchUp(Vec2(20, 20));
    frames(1);
    EXPECT_EQ(host().count("onMore"), 1);
}

class HomeNotchTest : public HomeTest, public testing::WithParamInterface<float> {};

TEST_P(HomeNotchTest, TheServiceButtonSitsLowerByTheNotch) {
    bootToHome(GetParam());
    KeFuBtnView* kefu = nullptr;
    for (const auto& child : home()->getChildren())
        if (auto* k = dynamic_cast<KeFuBtnView*>(child.get())) kefu = k;
    ASSERT_NE(kefu, nullptr);
    EXPECT_FLOAT_EQ(kefu->getPositionY(), -GetParam());
}

INSTANTIATE_TEST_SUITE_P(Notch, HomeNotchTest, testing::Values(0.0f, 48.0f));

}  // namespace
