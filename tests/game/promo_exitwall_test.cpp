// The exit wall: up to three random apps of the exit list with their spinners, its buttons, the back
// key while it is open, and a list that arrives while it waits.
#include <gtest/gtest.h>

#include <set>

#include "promo/AppView.h"
#include "promo/PromoWall.h"
#include "promo/TuiChuView.h"
#include "support/PromoFixture.h"

using namespace petal;

namespace {

class ExitWallTest : public PromoFixture {
protected:
    TuiChuView* openWall() {
        pressBack();
        return dynamic_cast<TuiChuView*>(wall(PromoWall::kTuiChuViewName));
    }
    static std::vector<Node*> slots(TuiChuView* w) {
        std::vector<Node*> out;
        for (const auto& s : w->getUINode()->getChildByName("gengduo")->getChildren()) out.push_back(s.get());
        return out;
    }
    static Node* spinners(TuiChuView* w) { return w->getUINode()->getChildByName("loading_node"); }
};

TEST_F(ExitWallTest, ShowsUpToThreeAppsPickedAtRandomWithoutRepeats) {
    struct Case {
        int apps;
        int shown;
    };
    for (const Case& c : {Case{5, 3}, Case{3, 3}, Case{1, 1}}) {
        SCOPED_TRACE(c.apps);
        resetGameModule();
        Lists lists;
        lists.tuichu = c.apps;
        bootToHome(lists);
        TuiChuView* w = openWall();
        ASSERT_NE(w, nullptr);
        std::set<std::string> names;
        int shown = 0;
        for (Node* s : slots(w)) {
            if (!s->isVisible()) continue;
            ++shown;
            names.insert(s->getName());
            EXPECT_EQ(spinners(w)->getChildByTag(s->getTag()), nullptr);  // its spinner is gone
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(names.size(), static_cast<size_t>(c.shown));
        EXPECT_EQ(w->getIndexUsed().size(), static_cast<size_t>(c.shown));
        // The slots left empty keep their spinners turning.
        EXPECT_EQ(spinners(w)->getChildrenCount(), static_cast<size_t>(3 - c.shown));
        for (const auto& spinner : spinners(w)->getChildren()) EXPECT_GT(spinner->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ExitWallTest, ItsButtonsAndSlots) {
    bootToHome({});
    TuiChuView* w = openWall();
    advance(0.6f);
    Node* slot = slots(w)[1];
    ASSERT_TRUE(tapNode("tuichu_shu/gengduo/" + slot->getName()));
    tapWorld(worldCentre(slot->getChildByName("wan")));
    EXPECT_EQ(opened(), (std::vector<std::string>{appLink(slot->getName()), appLink(slot->getName())}));

    ASSERT_TRUE(tapNode("tuichu"));
    EXPECT_EQ(count("onExit"), 1);

    ASSERT_TRUE(tapNode("more_apps"));
    EXPECT_NE(dynamic_cast<AppView*>(runningScene()->getChildren().back().get()), nullptr);
    ASSERT_TRUE(tapNode("apps_shu_close/close"));
    advance(1.0f);

    ASSERT_TRUE(tapNode("tuichu_shu/close"));
    EXPECT_FALSE(w->getIsTouch());
    advance(0.6f);
    EXPECT_EQ(wall(PromoWall::kTuiChuViewName), nullptr);
    EXPECT_EQ(scene(), "SCENE_HOME");
}

TEST_F(ExitWallTest, TheBackKeyDoesNothingWhileItIsOpenAndTouchesStopAtIt) {
    bootToHome({});
    TuiChuView* w = openWall();
    advance(0.6f);
    pressBack();
    pressBack();
    int walls = 0;
    for (const auto& child : runningScene()->getChildren()) walls += dynamic_cast<TuiChuView*>(child.get()) != nullptr;
    EXPECT_EQ(walls, 1);
    // The home screen's start button lies under the backdrop: nothing below the wall is touched.
    tap(360, 1200);
    advance(3.0f);
    EXPECT_EQ(scene(), "SCENE_HOME");
    // While it slides out it is still the open exit wall.
    ASSERT_TRUE(tapNode("tuichu_shu/close"));
    pressBack();
    EXPECT_EQ(wall(PromoWall::kTuiChuViewName), w);
    advance(0.6f);
    pressBack();
    EXPECT_NE(wall(PromoWall::kTuiChuViewName), nullptr);
}

TEST_F(ExitWallTest, AListThatArrivesWhileItWaitsFillsIt) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    http().answerTag("http_tuichu_app", FakeReply::ok(body(names("t", 3)), 6.0));
    answerLists({});
    boot(o);
    advance(1.0f);
    TuiChuView* w = openWall();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->getActionByTag(PromoWall::kTuiChuPollTag), nullptr);
    EXPECT_EQ(spinners(w)->getChildrenCount(), 3u);
    advance(5.5f);
    EXPECT_EQ(w->getActionByTag(PromoWall::kTuiChuPollTag), nullptr);
    advance(1.0f);  // the icons, asked for one after another
    EXPECT_EQ(w->getIconCount(), 3);
    EXPECT_EQ(spinners(w)->getChildrenCount(), 0u);
}

}  // namespace
