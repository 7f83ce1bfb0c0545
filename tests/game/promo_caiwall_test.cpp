// The guess-you-like wall: the stage paused under it and resumed exactly on close, its slots from
// the popular list, and the app wall it opens with the banner kept hidden until both have gone.
#include <gtest/gtest.h>

#include <set>

#include "core/Action.h"
#include "layers/MivoMainLayer.h"
#include "layers/MivoUiLayer.h"
#include "promo/AppView.h"
#include "promo/CaiNiXiHuanView.h"
#include "promo/PromoWall.h"
#include "support/PromoFixture.h"

using namespace petal;

namespace {

// Opens the wall on the UI layer after a boot, lets simulated time run and reads the result from
// the node tree, the wall's getters and the host's call log. Its slots are looked up by layout
// names, so those lookups need a wall whose layout has loaded. Pausing is measured on a small node
// tree put under the main layer before the wall opens, since the wall picks the node to pause as
// it opens. Banner checks clear the host log midway, so later counts cover just the closing steps.
class CaiWallTest : public PromoFixture {
protected:
    CaiNiXiHuanView* openWall() {
        auto view = CaiNiXiHuanView::create();
        MivoUiLayer::getInstance()->addChild(view.get());
        // The local reference ends here and the layer's child list keeps the wall alive, so the
        // returned pointer is good only until the wall is removed.
        return view.get();
    }
    static std::vector<Node*> slots(CaiNiXiHuanView* w) {
        std::vector<Node*> out;
        for (const auto& s : w->getUINode()->getChildByName("bg")->getChildByName("kuang_root")->getChildren())
            out.push_back(s.get());
        return out;
    }
};

// A stand-in stage: three levels, each moving and counting its own timer ticks.
struct Stage {
    RefPtr<Node> root = Node::create();
    std::vector<Node*> nodes;
    std::vector<int> ticks = std::vector<int>(3, 0);

    Stage() {
        Node* parent = root.get();
        for (int i = 0; i < 3; ++i) {
            // Level 0 is the root itself, so it is not added to a parent; levels 1 and 2 each hang
            // under the level before, which makes a chain where pausing just the root or its
            // direct child would be noticed.
            RefPtr<Node> n = i == 0 ? root : Node::create();
            if (i > 0) parent->addChild(n.get());
            n->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f))));
            // The callback keeps this Stage's address, so the Stage must stay in place, neither
            // copied nor moved, for as long as its nodes tick.
            n->schedule([this, i](float) { ++ticks[static_cast<size_t>(i)]; }, "tick", 0.1f);
            nodes.push_back(n.get());
            parent = n.get();
        }
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (Node* n : nodes) out.push_back(n->getPositionX());
        return out;
    }
};

TEST_F(CaiWallTest, PausesTheStageTreeAndResumesExactlyThatTreeOnClose) {
    bootToHome({});
    Stage stage;
    MivoMainLayer::getInstance()->addUINode(stage.root.get());
    advance(0.5f);
    CaiNiXiHuanView* w = openWall();
    EXPECT_EQ(w->getPausedNode(), stage.root.get());
    for (Node* n : stage.nodes) EXPECT_TRUE(n->isPaused());
    // Taken after the wall has opened: the comparisons two seconds later are exact, so even one
    // frame of movement or one tick reaching a paused level fails them.
    std::vector<float> xs = stage.xs();
    std::vector<int> ticks = stage.ticks;
    advance(2.0f);
    EXPECT_EQ(stage.xs(), xs);
    EXPECT_EQ(stage.ticks, ticks);

    ASSERT_TRUE(tapNode("btn_close"));
    // Read straight after the tap, while the closing wall still exists; 0.7 seconds later it is
    // off its layer and w must not be used.
    EXPECT_FALSE(w->getIsTouch());
    advance(0.7f);
    EXPECT_EQ(MivoUiLayer::getInstance()->getChildByName(PromoWall::kCaiViewName), nullptr);
    for (Node* n : stage.nodes) EXPECT_FALSE(n->isPaused());
    advance(1.0f);
    // Each level moves 10 units a second and ticks every 0.1 seconds, so one second is ample for
    // both values to grow if that level was resumed.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(stage.xs()[i], xs[i]);
        EXPECT_GT(stage.ticks[i], ticks[i]);
    }
}

TEST_F(CaiWallTest, FillsAsManySlotsAsThereArePopularApps) {
    for (int popular : {20, 4, 1}) {
        SCOPED_TRACE(popular);
        resetGameModule();
        Lists lists;
        lists.huobao = popular;
        bootToHome(lists);
        CaiNiXiHuanView* w = openWall();
        advance(0.6f);
        std::set<std::string> names;
        int shown = 0;
        for (Node* s : slots(w)) {
            if (!s->isVisible()) continue;
            ++shown;
            names.insert(s->getName());
        }
        // The slots cap the list: with 4 popular apps 4 slots show, while 20 apps can show no more
        // than the layout holds.
        int expected = std::min<int>(popular, static_cast<int>(slots(w).size()));
        EXPECT_EQ(shown, expected);
        // A set drops repeats, so its size falls short if one app fills two slots.
        EXPECT_EQ(names.size(), static_cast<size_t>(expected));
        EXPECT_FALSE(w->getUINode()->getChildByName(PromoWall::kLoadingName)->isVisible());
        // A slot hands its app's link to the host; a touch anywhere else stays with the wall.
        host().clear();
        Node* first = slots(w)[0];
        tapWorld(worldCentre(first));
        EXPECT_EQ(opened(), std::vector<std::string>{appLink(first->getName())});
    }
}

TEST_F(CaiWallTest, WaitsWithItsSpinnerForThePopularList) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    // Queued before the general list answers so that it is used first. It lands after 6 seconds:
    // the wall opens about 1 second in and still waits, and 7 more seconds carry it past the
    // answer.
    http().answerTag("http_huobao_app", FakeReply::ok(body(names("h", 8)), 6.0));
    answerLists({});
    boot(o);
    advance(1.0f);
    CaiNiXiHuanView* w = openWall();
    Node* spinner = w->getUINode()->getChildByName(PromoWall::kLoadingName);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->getOpacity(), 155);
    EXPECT_NE(w->getActionByTag(PromoWall::kCaiPollTag), nullptr);
    for (Node* s : slots(w)) EXPECT_FALSE(s->isVisible());
    advance(7.0f);
    EXPECT_EQ(w->getActionByTag(PromoWall::kCaiPollTag), nullptr);
    // Eight names arrive but six icons are counted, so the count is not simply the list's length.
    EXPECT_EQ(w->getIconCount(), 6);
}

TEST_F(CaiWallTest, MoreOpensTheAppWallAndTheBannerWaitsForBoth) {
    bootToHome({});
    switchTo(SCENE_MAP);  // a scene with a banner
    openWall();
    EXPECT_EQ(count("hideBanner"), 1);
    advance(0.6f);
    ASSERT_TRUE(tapNode("btn_more"));
    // The app wall joins the running scene as its last child, not the UI layer that holds the
    // first wall.
    auto* appWall = dynamic_cast<AppView*>(runningScene()->getChildren().back().get());
    ASSERT_NE(appWall, nullptr);
    EXPECT_EQ(appWall->getTouchPriority(), AppView::kPriorityAlone);
    advance(1.0f);
    host().clear();
    // The longer path picks the app wall's own close button while both walls are open.
    ASSERT_TRUE(tapNode("apps_shu_close/close"));
    advance(1.0f);
    EXPECT_EQ(count("showBanner"), 0);  // the guess-you-like wall is still open
    ASSERT_TRUE(tapNode("btn_close"));
    advance(0.7f);
    EXPECT_EQ(count("showBanner"), 1);
}

// A pack without the wall's layout must not leave a wall without a close button over a paused stage.
TEST_F(CaiWallTest, WithoutItsLayoutTheWallGoesAtOnceAndPausesNothing) {
    GameBootOptions o;
    o.consent = true;
    o.useArtPack = false;
    boot(o);
    advance(3.5f);
    Stage stage;
    MivoMainLayer::getInstance()->addUINode(stage.root.get());
    openWall();
    // Checked before any frame runs, so a pause that was undone a frame later would still fail.
    for (Node* n : stage.nodes) EXPECT_FALSE(n->isPaused());
    frames(2);
    EXPECT_EQ(MivoUiLayer::getInstance()->getChildByName(PromoWall::kCaiViewName), nullptr);
}

}  // namespace
