// The rating prompt on every third map entry until it is confirmed (also across launches), the
// rate-us button, and the customer-service button and panel.
#include <gtest/gtest.h>

#include <vector>

#include "core/Settings.h"
#include "framework/MivoBaseView.h"
#include "front/KeFuBtnView.h"
#include "front/KeFuView.h"
#include "front/PingFenManager.h"
#include "front/PingFenView.h"
#include "front/RateUsView.h"
#include "layers/MivoUiLayer.h"
#include "support/FrontFixture.h"

using namespace petal;

namespace {

// Each test boots to home, drives real scene switches and taps, then judges the outcome by three
// things: which views hang under MivoUiLayer, what the has_pingfen setting holds and how often the
// host's onCommon was called. The prompt depends on how many times the map was entered, so tests
// call enterMap() to use up entries before the one they examine.
class RatingTest : public FrontFixture {
protected:
    // The base set-up runs first, then the layouts and pictures go in before a test boots and
    // opens views that load them. The rateus layout names other.png (20 x 20) on purpose, so a
    // test can tell that the view swapped in its own picture.
    void SetUp() override {
        FrontFixture::SetUp();
        // The prompt is drawn around its own origin; the layout is placed at the window centre.
        writeLayout("pingfen_res/PingFen_node.csb", R"({"kind": "node", "name": "PingFen_node", "children": [
          {"kind": "node", "name": "bg", "anchor": [0.5, 0.5], "size": [560, 440], "children": [
            {"kind": "node", "name": "quxiao", "position": [150, 90], "anchor": [0.5, 0.5], "size": [200, 80]},
            {"kind": "node", "name": "queren", "position": [410, 90], "anchor": [0.5, 0.5], "size": [200, 80]},
            {"kind": "node", "name": "close", "position": [520, 400], "anchor": [0.5, 0.5], "size": [60, 60]}]}]})");
        writeLayout("rateus/rateus_shu.csb", R"({"kind": "node", "name": "rateus", "size": [680, 1024], "children": [
          {"kind": "sprite", "name": "common", "picture": "rateus/other.png", "position": [570, 170]}]})");
        writeLayout("kefu/kefu_shu_btn.csb", R"({"kind": "node", "name": "kefu_btn", "size": [680, 1024], "children": [
          {"kind": "node", "name": "kefu", "position": [70, 934], "anchor": [0.5, 0.5], "size": [110, 110]}]})");
        writeLayout("kefu/kefu_shu.csb", R"({"kind": "node", "name": "kefu_panel", "size": [680, 1024], "children": [
          {"kind": "node", "name": "panel", "position": [340, 512], "anchor": [0.5, 0.5], "size": [580, 520]},
          {"kind": "node", "name": "close", "position": [590, 732], "anchor": [0.5, 0.5], "size": [70, 70]}]})");
        writePicture("rateus/pingjia_zhongwen.png", 220, 90);
        writePicture("rateus/other.png", 20, 20);
        writePicture("common/hui.png", 8, 8);
    }

    template <class T>
    std::vector<T*> open() const {
        // These are borrowed pointers in child order. They hold only while the view stays in the
        // layer, so tests call open() again after a close.
        std::vector<T*> views;
        for (const auto& child : MivoUiLayer::getInstance()->getChildren())
            if (auto* v = dynamic_cast<T*>(child.get())) views.push_back(v);
        return views;
    }
    PingFenView* prompt() const {
        auto views = open<PingFenView>();
        return views.empty() ? nullptr : views.back();
    }
    // Gives null when there is no prompt, it has no UI node, or a name is not found under bg.
    Node* promptButton(const char* name) const {
        Node* bg = prompt() && prompt()->getUINode() ? prompt()->getUINode()->getChildByName("bg") : nullptr;
        return bg ? bg->getChildByName(name) : nullptr;
    }
    // Enters the map once more (from home), and says whether the prompt came up on this entry.
    bool enterMap() {
        // Comparing counts before and after the switch reports only a prompt added by this entry.
        size_t before = open<PingFenView>().size();
        switchTo(SCENE_MAP);
        bool shown = open<PingFenView>().size() > before;
        if (shown) {
            // Closing through "close" leaves has_pingfen unset, so later entries can still prompt.
            // The 0.6 s wait outlasts the pop-out, so no prompt is left over when the next entry
            // counts its views.
            tapWorld(worldCentre(promptButton("close")));
            advance(0.6f);
        }
        switchTo(SCENE_HOME);
        return shown;
    }
};

TEST_F(RatingTest, ThePromptComesOnTheThirdAndSixthMapEntry) {
    bootToHome();
    std::vector<bool> shown;
    for (int entry = 1; entry <= 7; ++entry) shown.push_back(enterMap());
    // Entries 3 and 6 prompt; entry 7 shows that the sixth does not leave the prompt on for good.
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false, true, false}));
    EXPECT_FALSE(Settings::getInstance()->getBool("has_pingfen", false));
}

TEST_F(RatingTest, ThePromptAppearsWithoutAnimationAndCentredAndClosesWithThePopOut) {
    bootToHome();
    // Two entries are used up here, which makes the switch below the third one.
    enterMap();
    enterMap();
    switchTo(SCENE_MAP);
    ASSERT_NE(prompt(), nullptr);
    Node* ui = prompt()->getUINode();
    // The smaller ratio wins: 720 / 768 = 0.9375 against 1280 / 1280 = 1.
    EXPECT_FLOAT_EQ(ui->getScaleX(), 0.9375f);  // S(768, 1280) at 720 x 1280, at once
    EXPECT_EQ(ui->convertToWorldSpace(Vec2(0, 0)), Vec2(360, 640));
    ASSERT_TRUE(tapNode("bg/quxiao"));
    // At 0.45 s the scale must be under 0.46875 with the view still present; by 0.55 s the view
    // must be gone.
    advance(0.45f);
    EXPECT_LT(ui->getScaleX(), 0.9375f * 0.5f);  // shrinking away
    EXPECT_NE(prompt(), nullptr);
    advance(0.1f);
    EXPECT_EQ(prompt(), nullptr);
    // Declining stores nothing and makes no host call, so the prompt may come back.
    EXPECT_FALSE(Settings::getInstance()->getBool("has_pingfen", false));
    EXPECT_EQ(host().count("onCommon"), 0);
}

TEST_F(RatingTest, ConfirmOpensTheStoreOnceAndThePromptNeverReturnsAlsoAfterARelaunch) {
    bootToHome();
    enterMap();
    enterMap();
    switchTo(SCENE_MAP);
    ASSERT_NE(prompt(), nullptr);
    ASSERT_TRUE(tapNode("bg/queren"));
    ASSERT_TRUE(tapNode("bg/queren"));  // the prompt is closing: no second store page
    advance(0.6f);
    EXPECT_EQ(host().count("onCommon"), 1);
    EXPECT_TRUE(Settings::getInstance()->getBool("has_pingfen", false));
    switchTo(SCENE_HOME);
    // Entries 6 and 9 would prompt if the setting were ignored.
    for (int entry = 4; entry <= 9; ++entry) EXPECT_FALSE(enterMap()) << entry;

    relaunch();
    advance(3.3f);
    ASSERT_EQ(scene(), "SCENE_HOME");
    // Six entries in a row include two multiples of three wherever the count starts, so this holds
    // whether or not the count survives a relaunch.
    for (int entry = 1; entry <= 6; ++entry) EXPECT_FALSE(enterMap()) << "after relaunch, entry " << entry;
}

TEST_F(RatingTest, ThePromptSwallowsTouchesOutsideItsButtons) {
    bootToHome();
    enterMap();
    enterMap();
    switchTo(SCENE_MAP);
    ASSERT_NE(prompt(), nullptr);
    // The map's stage button under the prompt's backdrop.
    Node* mask = part("mask");
    ASSERT_NE(mask, nullptr);
    tapWorld(worldCentre(mask));
    // A full second gives a stage switch time to show, had the touch reached the map.
    advance(1.0f);
    EXPECT_EQ(scene(), "SCENE_MAP");
    EXPECT_NE(prompt(), nullptr);
    // The touch must not have picked a button of the prompt either.
    EXPECT_EQ(prompt()->getClickNode(), nullptr);
}

TEST_F(RatingTest, RateUsShowsItsPictureAndOpensTheStore) {
    bootToHome();
    Node* common = find("rateus/common");
    ASSERT_NE(common, nullptr);
    // The size 220 x 90 can only come from the replacement picture, as the layout's own is 20 x
    // 20.
    EXPECT_EQ(common->getContentSize(), Size(220, 90));  // "rateus/pingjia_zhongwen.png"
    ASSERT_TRUE(tapNode("rateus/common"));
    EXPECT_EQ(host().count("onCommon"), 1);
    // The screen centre lies away from the button, so the count must stay at 1.
    tap(360, 640);
    EXPECT_EQ(host().count("onCommon"), 1);
}

TEST_F(RatingTest, TheServicePanelPopsInAndOutAndBlocksItsButtonMeanwhile) {
    bootToHome();
    Node* button = find("kefu_btn/kefu");
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.7f);
    // The position is taken once, because the later taps must land on the same spot while the
    // panel covers the button.
    Vec2 at = worldCentre(button);
    tapWorld(at);
    ASSERT_EQ(open<KeFuView>().size(), 1u);
    Node* ui = open<KeFuView>()[0]->getUINode();
    // The width ratio, about 1.059, is the smaller one; the height would give 1280 / 1024 = 1.25.
    float s = 720.0f / 680.0f;
    EXPECT_LT(ui->getScaleX(), s);  // popping in
    tapWorld(at);                   // while it pops in
    advance(0.6f);
    EXPECT_FLOAT_EQ(ui->getScaleX(), s);
    tapWorld(at);                   // while it is open
    EXPECT_EQ(open<KeFuView>().size(), 1u);
    tap(20, 1270);                  // outside its close button: nothing
    advance(0.6f);
    EXPECT_EQ(open<KeFuView>().size(), 1u);
    ASSERT_TRUE(tapNode("kefu_panel/close"));
    // Only 0.2 s into the pop-out the panel is still a child, so the tap must not add a second
    // one. After 0.6 s in all it is gone.
    advance(0.2f);
    tapWorld(at);                   // while it closes
    EXPECT_EQ(open<KeFuView>().size(), 1u);
    advance(0.4f);
    EXPECT_TRUE(open<KeFuView>().empty());
    tapWorld(at);                   // once it is gone the button works again
    EXPECT_EQ(open<KeFuView>().size(), 1u);
}

}  // namespace
