// The app wall: its "more" rows and badges, taps against drags, the first wall's fades, the touch
// priorities of stacked walls, the banner rule, and lists and icons that arrive while it waits.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Director.h"
#include "promo/AppView.h"
#include "promo/PromoWall.h"
#include "promo/TuiChuView.h"
#include "render/Sprite.h"
#include "support/PromoFixture.h"
#include "ui/ScrollView.h"

using namespace petal;

namespace {

class AppWallTest : public PromoFixture {
protected:
    AppView* openWall() {
        auto view = AppView::create();
        AppView* raw = view.get();
        runningScene()->addChild(view.get());
        return raw;
    }
    static Node* gundong(AppView* w, const char* name) {
        Node* g = w->getUINode() ? w->getUINode()->getChildByName("gundong") : nullptr;
        return g ? g->getChildByName(name) : nullptr;
    }
    static std::vector<Node*> xinSlots(AppView* w) {
        std::vector<Node*> out;
        for (const auto& s : gundong(w, "xin")->getChildren()) out.push_back(s.get());
        return out;
    }
    // The "more" slots in list order (row by row).
    static std::vector<Node*> moreSlots(AppView* w) {
        std::vector<Node*> out;
        Node* rows = gundong(w, "gengduo");
        for (int r = 0; Node* row = rows->getChildByTag(r); ++r)
            for (const auto& s : row->getChildByName("gengduo")->getChildren()) out.push_back(s.get());
        return out;
    }
    static Sprite* iconOf(Node* slot) {
        for (const auto& c : slot->getChildren())
            if (c->getLocalZOrder() == -1)
                if (auto* s = dynamic_cast<Sprite*>(c.get())) return s;
        return nullptr;
    }
    static std::vector<int> badged(const std::vector<Node*>& slots) {
        std::vector<int> out;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]->getChildByName("new")) out.push_back(static_cast<int>(i));
        return out;
    }
    void closeTopWall() {
        ASSERT_TRUE(tapNode("close"));
        advance(1.0f);
    }
};

TEST_F(AppWallTest, PopularAppsMakeRowsOfFour) {
    struct Case {
        int popular;
        std::vector<int> rows;  // visible slots per row
    };
    const Case cases[] = {{9, {4, 4, 1}}, {4, {4}}, {20, {4, 4, 4, 4, 4}}, {1, {1}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popular);
        resetGameModule();
        Lists lists;
        lists.huobao = c.popular;
        bootToHome(lists);
        if (c.popular == 0) apps()->setIsHuoBao(true);  // loaded, every popular app installed
        apps()->setisFirst(false);
        AppView* w = openWall();
        advance(0.33f + 0.09f * 6);
        EXPECT_EQ(w->getGengDuoRows(), static_cast<int>(c.rows.size()));
        Node* rows = gundong(w, "gengduo");
        ASSERT_EQ(rows->getChildrenCount(), c.rows.size());
        for (size_t r = 0; r < c.rows.size(); ++r) {
            Node* row = rows->getChildByTag(static_cast<int>(r));
            ASSERT_NE(row, nullptr);
            int shown = 0;
            for (const auto& s : row->getChildByName("gengduo")->getChildren()) shown += s->isVisible();
            EXPECT_EQ(shown, c.rows[r]) << "row " << r;
        }
        // "end" lies a 220-unit pitch per row below the rows' origin (180): below 0 from one row on.
        EXPECT_EQ(w->getIsScroll(), !c.rows.empty());
    }
}

TEST_F(AppWallTest, BadgesFollowTheTopRowPatternAndTheBottomPositions) {
    struct Case {
        int topRow;
        std::vector<int> top;
    };
    const Case cases[] = {{3, {1, 3, 5, 10}}, {0, {1, 4, 6, 11}}, {5, {3, 5, 7, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topRow);
        resetGameModule();
        Lists lists;
        lists.huobao = 16;
        bootToHome(lists);
        apps()->setTop_New_Row(c.topRow);
        apps()->setBottom_New({0, 2, 5, 8, 11, 14});
        apps()->setisFirst(false);
        AppView* w = openWall();
        advance(0.33f + 0.09f * 5);
        EXPECT_EQ(badged(xinSlots(w)), c.top);
        EXPECT_EQ(badged(moreSlots(w)), (std::vector<int>{0, 2, 5, 8, 11, 14}));
    }
}

// A touch opens the app under it only if the finger moved 20 units or less on each axis.
TEST_F(AppWallTest, OnlyATapOpensAnApp) {
    struct Case {
        Vec2 move;
        bool opens;
    };
    const Case cases[] = {{{0, 0}, true}, {{0, 15}, true}, {{20, 0}, true}, {{0, 21}, false},
                          {{21, 0}, false}, {{0, -60}, false}};
    bootToHome({});
    apps()->setisFirst(false);
    AppView* w = openWall();
    advance(1.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        w->getScrollView()->setContentOffset(w->getScrollView()->minContainerOffset());
        host().clear();
        Vec2 at = worldCentre(xinSlots(w)[2]);
        touchDown(at);
        touchMove(at + c.move * 0.5f);
        touchMove(at + c.move);
        touchUp(at + c.move);
        EXPECT_EQ(opened(), c.opens ? std::vector<std::string>{appLink("x2")} : std::vector<std::string>{});
    }
    // A "more" slot opens its popular app; the hit is resolved on the popular list.
    host().clear();
    w->getScrollView()->setContentOffset(w->getScrollView()->minContainerOffset());
    tapWorld(worldCentre(moreSlots(w)[1]));
    EXPECT_EQ(opened(), std::vector<std::string>{appLink("h1")});
}

TEST_F(AppWallTest, AFingerDragScrollsTheWall) {
    bootToHome({});
    apps()->setisFirst(false);
    AppView* w = openWall();
    advance(1.5f);
    ScrollView* scroll = w->getScrollView();
    float top = scroll->getContentOffset().y;
    EXPECT_FLOAT_EQ(top, scroll->minContainerOffset().y);
    dragWorld(Vec2(360, 300), Vec2(360, 900), 0.5f);
    advance(1.0f);
    EXPECT_GT(scroll->getContentOffset().y, top + 300);
    EXPECT_TRUE(opened().empty());
}

TEST_F(AppWallTest, TheFirstWallFadesInIconByIconAndClosingItEndsThatForGood) {
    bootToHome({});
    ASSERT_TRUE(apps()->getisFirst());
    AppView* first = openWall();
    advance(0.5f + 2.0f / 60.0f);
    Node* slot0 = xinSlots(first)[0];
    ASSERT_TRUE(slot0->isVisible());
    ASSERT_NE(iconOf(slot0), nullptr);
    EXPECT_LT(iconOf(slot0)->getOpacity(), 255);  // fading in
    EXPECT_FALSE(xinSlots(first)[11]->isVisible());  // one after another
    advance(1.0f);
    EXPECT_EQ(iconOf(slot0)->getOpacity(), 255);
    closeTopWall();
    EXPECT_EQ(wall(PromoWall::kAppViewName), nullptr);
    EXPECT_FALSE(apps()->getisFirst());

    AppView* later = openWall();  // filled at once, no fades
    for (Node* s : xinSlots(later)) {
        EXPECT_TRUE(s->isVisible());
        ASSERT_NE(iconOf(s), nullptr);
        EXPECT_EQ(iconOf(s)->getOpacity(), 255);
    }
    closeTopWall();
    EXPECT_FALSE(apps()->getisFirst());
}

TEST_F(AppWallTest, AWallOverAnotherWallGetsTheTouchesFirst) {
    bootToHome({});
    AppView* alone = openWall();
    EXPECT_EQ(alone->getTouchPriority(), AppView::kPriorityAlone);
    advance(1.0f);
    pressBack();  // the exit wall over it
    auto* exitWall = dynamic_cast<TuiChuView*>(wall(PromoWall::kTuiChuViewName));
    ASSERT_NE(exitWall, nullptr);
    advance(1.0f);
    // The exit wall (-10) takes a touch before the app wall below it (-9).
    host().clear();
    ASSERT_TRUE(tapNode("tuichu"));
    EXPECT_EQ(count("onExit"), 1);

    ASSERT_TRUE(tapNode("more_apps"));
    auto* over = dynamic_cast<AppView*>(runningScene()->getChildren().back().get());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getTouchPriority(), AppView::kPriorityOverWall);
    advance(1.0f);
    // Where the exit wall's button lies, the app wall above it (-11) takes the touch.
    host().clear();
    tapWorld(worldCentre(exitWall->getUINode()->getChildByName("tuichu")));
    EXPECT_EQ(count("onExit"), 0);
}

TEST_F(AppWallTest, TheBannerComesBackOnlyAfterTheLastWallHasGone) {
    bootToHome({});
    switchTo(SCENE_MAP);
    openWall();  // from the button bar's more-games button, say
    advance(1.0f);
    pressBack();
    advance(1.0f);
    ASSERT_TRUE(tapNode("more_apps"));
    advance(1.5f);
    EXPECT_GE(count("hideBanner"), 3);
    host().clear();

    closeTopWall();  // the app wall over the exit wall
    EXPECT_EQ(count("showBanner"), 0);
    ASSERT_TRUE(tapNode("tuichu_shu/close"));
    advance(1.0f);
    EXPECT_EQ(wall(PromoWall::kTuiChuViewName), nullptr);
    EXPECT_EQ(count("showBanner"), 0);
    closeTopWall();  // the first app wall
    EXPECT_EQ(wall(PromoWall::kAppViewName), nullptr);
    EXPECT_EQ(count("showBanner"), 1);
}

TEST_F(AppWallTest, AWallWaitingForItsListsFillsWhenTheyArrive) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    http().answerTag("http_xin_app", FakeReply::ok(body(names("x", 12)), 8.0));  // the first answer
    answerLists({});
    boot(o);
    advance(3.5f);
    apps()->setisFirst(false);
    AppView* w = openWall();
    advance(0.5f);
    EXPECT_NE(w->getActionByTag(PromoWall::kAppViewPollTag), nullptr);
    EXPECT_FALSE(xinSlots(w)[0]->isVisible());
    EXPECT_TRUE(w->getIsScroll());  // the popular list is in: the "more" section is measured
    advance(5.0f);
    EXPECT_TRUE(apps()->getIsXin());
    advance(1.0f);
    EXPECT_EQ(w->getActionByTag(PromoWall::kAppViewPollTag), nullptr);
    EXPECT_TRUE(xinSlots(w)[11]->isVisible());
}

// An icon still downloading holds its slot (spinner shown there) and the slots after it; when it
// lands it fades in, also on a later wall.
TEST_F(AppWallTest, AnIconThatArrivesLateFadesIn) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    http().answerUrl(iconUrl("x0"), FakeReply::ok(png(64, 64), 9.0));  // the first answer for it
    answerLists({});
    boot(o);
    advance(3.5f);
    apps()->setisFirst(false);
    AppView* w = openWall();
    advance(0.2f);
    Node* slot0 = xinSlots(w)[0];
    EXPECT_FALSE(slot0->isVisible());
    EXPECT_FALSE(xinSlots(w)[1]->isVisible());
    Node* spinner = w->getUINode()->getChildByName(PromoWall::kLoadingName);
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_NEAR(spinner->getPosition().x, slot0->getPosition().x, 0.01);
    for (int i = 0; i < 600 && !slot0->isVisible(); ++i) frames(1);
    ASSERT_TRUE(slot0->isVisible());
    ASSERT_NE(iconOf(slot0), nullptr);
    EXPECT_LT(iconOf(slot0)->getOpacity(), 128);
    advance(0.6f);
    EXPECT_EQ(iconOf(slot0)->getOpacity(), 255);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(xinSlots(w)[11]->isVisible());
}

}  // namespace
