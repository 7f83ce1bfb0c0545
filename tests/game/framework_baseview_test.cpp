// The base views: hit tests, pop-up animations, modal touch priority, the gray flash.
#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "framework/MivoBaseView.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

// Counts the touch callbacks it receives. Returning true from onTouchBegan claims the touch, which
// is what lets the moves and the end of the same touch arrive here.
class CountingView : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(CountingView)
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    void onTouchMoved(Touch* t, Event*) override {
        ++moved;
        last = t->getLocation();
    }
    void onTouchEnded(Touch* t, Event*) override {
        ++ended;
        last = t->getLocation();
    }
    int began = 0, moved = 0, ended = 0;
    Vec2 last;
};

class ModalView : public MivoUIView {
public:
    MIVO_CREATE_FUNC(ModalView)
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// A modal page that closes itself on touch end and then still reads its own state.
class ClosingPage : public SUIView {
public:
    MIVO_CREATE_FUNC(ClosingPage)
    bool onTouchBegan(Touch*, Event*) override { return true; }
    void onTouchEnded(Touch*, Event*) override {
        // Once the test has dropped its own reference, this call releases the scene's. The read on
        // the next line then relies on the page being kept alive until the handler returns.
        removeFromParent();
        ended = getIsClose() ? -1 : 1;  // touches the view after its removal
    }
    int ended = 0;
};

class SModalView : public SUIView {
public:
    MIVO_CREATE_FUNC(SModalView)
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// A pop-up whose layout root holds `n` children of scale 2.
class PopupView : public MivoBaseView {
public:
    static RefPtr<PopupView> create(int n) {
        auto v = makeRef<PopupView>();
        // The count has to be stored before init(), so that it is in place whenever onRun builds
        // the children.
        v->children = n;
        if (!v->init()) return nullptr;
        return v;
    }
    void onRun() override {
        auto ui = Node::create();
        // The root's 1.5 and the children's 2.0 both differ from the default 1, so the tests can
        // tell an animation that returns to the layout's own scale from one that simply ends at 1.
        ui->setScale(1.5f);
        for (int i = 0; i < children; ++i) {
            auto c = Node::create();
            c->setScale(2.0f);
            ui->addChild(c.get());
        }
        addChild(ui.get());
        // addChild only puts the root into the tree; setUINode also registers it as the layout
        // root, which the tests read back with getUINode().
        setUINode(ui.get());
    }
    int children = 0;
};

class BaseViewTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameBootOptions o;
        // No art is needed: the nodes are built in code, and the one test that shows a picture
        // writes it itself.
        o.useArtPack = false;
        setUpPlatform(o);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        host_ = MivoBaseView::create();
        scene_->addChild(host_.get());
        advance(1.0f / 60);
    }
    RefPtr<Scene> scene_;
    // The view whose hit tests, pop-up calls and gray effects are exercised. It takes no touch, so
    // it does not get in the way of the views that the touch tests add to the scene.
    RefPtr<MivoBaseView> host_;
};

TEST_F(BaseViewTest, HitTestGuards) {
    auto panel = Node::create();
    auto button = Node::create();
    button->setContentSize(Size(100, 50));
    button->setPosition(200, 300);
    panel->addChild(button.get());
    host_->addChild(panel.get());
    // The button's box runs from (200, 300) to (300, 350), so x = 350 misses it by 50 while y =
    // 320 is within range for both points.
    Vec2 inside(250, 320), outside(350, 320);
    EXPECT_TRUE(host_->getIsClickNode(button.get(), inside));
    EXPECT_FALSE(host_->getIsClickNode(button.get(), outside));
    EXPECT_FALSE(host_->getIsClickNode(nullptr, inside));

    panel->setVisible(false);  // a button inside a hidden panel
    // The button itself is still visible here, so the refusal has to come from looking at its
    // parent.
    EXPECT_FALSE(host_->getIsClickNode(button.get(), inside));
    EXPECT_FALSE(host_->getIsClickNodeRect(button.get(), inside, 10));
    panel->setVisible(true);
    button->setOpacity(0);
    EXPECT_FALSE(host_->getIsClickNode(button.get(), inside));
    button->setOpacity(1);  // present but not shown: still hit
    EXPECT_TRUE(host_->getIsClickNode(button.get(), inside));
    button->setVisible(false);
    EXPECT_FALSE(host_->getIsClickNode(button.get(), inside));
}

TEST_F(BaseViewTest, HitTestUsesTheParentSpaceAndTheFuzzySquare) {
    auto panel = Node::create();
    panel->setPosition(100, 100);
    panel->setScale(2.0f);
    auto button = Node::create();
    button->setContentSize(Size(10, 10));
    button->setPosition(10, 10);  // world box (120, 120) .. (140, 140)
    panel->addChild(button.get());
    host_->addChild(panel.get());
    // In the panel's space a point is (screen - 100) / 2. (139, 121) becomes (19.5, 10.5), inside
    // the button's 10 to 20, while (141, 130) becomes (20.5, 15), just past its right edge.
    EXPECT_TRUE(host_->getIsClickNode(button.get(), Vec2(139, 121)));
    EXPECT_FALSE(host_->getIsClickNode(button.get(), Vec2(141, 130)));
    // The square's side is in the parent's space: 10 there is 20 on screen.
    EXPECT_TRUE(host_->getIsClickNodeRect(button.get(), Vec2(148, 130), 10));
    // At x = 148 the centre is 24 in the panel's space and the square spans 19 to 29, which
    // overlaps the button's edge at 20. At x = 152 the centre is 26, the span is 21 to 31 and
    // nothing overlaps.
    EXPECT_FALSE(host_->getIsClickNodeRect(button.get(), Vec2(152, 130), 10));
}

TEST_F(BaseViewTest, BaseViewTakesNoTouch) {
    auto below = CountingView::create();
    auto plain = MivoBaseView::create();
    scene_->addChild(below.get());
    // Added last and therefore drawn on top, so the tap can reach the view below only if the plain
    // view lets it through.
    scene_->addChild(plain.get());
    tap(10, 10);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(below->ended, 1);
}

TEST_F(BaseViewTest, ADragMovesEveryFrameAndEndsAtItsTarget) {
    auto view = CountingView::create();
    scene_->addChild(view.get());
    dragWorld(Vec2(10, 10), Vec2(110, 60), 0.5f);
    EXPECT_EQ(view->began, 1);
    // 0.5 s at 60 frames a second gives 30 moves.
    EXPECT_EQ(view->moved, 30);
    EXPECT_EQ(view->ended, 1);
    EXPECT_FLOAT_EQ(view->last.x, 110.0f);
    EXPECT_FLOAT_EQ(view->last.y, 60.0f);
}

TEST_F(BaseViewTest, CancelledTouchEndsTheTouch) {
    auto view = CountingView::create();
    auto touch = makeRef<Touch>(1, Vec2(3, 4));
    // CountingView has no cancel handler, so the count can only rise if the base class passes the
    // cancel on to onTouchEnded. The handler is called directly, without a scene, and the null
    // event is fine because the override ignores it.
    view->onTouchCancelled(touch.get(), nullptr);
    EXPECT_EQ(view->ended, 1);
    EXPECT_FLOAT_EQ(view->last.x, 3.0f);
}

TEST_F(BaseViewTest, ChildrenPopInOneAfterAnother) {
    auto popup = PopupView::create(3);
    host_->addSUINode(popup.get(), ADD_UI_CHILDREN);
    const auto& kids = popup->getUINode()->getChildren();
    EXPECT_FLOAT_EQ(popup->getUINode()->getScale(), 1.5f);  // the root itself does not move
    // Already zero before a frame has run, so no child shows at full size ahead of its turn.
    for (const auto& k : kids) EXPECT_EQ(k->getScale(), 0.0f);
    // The checks pin time windows instead of exact moments. The second child starts between 0.25
    // and 0.55 s and is done between 0.7 and 0.82 s; the third starts between 0.55 and 0.7 s and
    // is done between 0.82 and 0.97 s.
    advance(0.25f);
    EXPECT_GT(kids[0]->getScale(), 0.0f);
    EXPECT_EQ(kids[1]->getScale(), 0.0f);
    advance(0.3f);  // 0.55 s
    EXPECT_FLOAT_EQ(kids[0]->getScale(), 2.0f);
    EXPECT_GT(kids[1]->getScale(), 0.0f);
    EXPECT_EQ(kids[2]->getScale(), 0.0f);
    advance(0.15f);  // 0.7 s
    EXPECT_GT(kids[2]->getScale(), 0.0f);
    // Tested as "not equal" so that it holds whether the child is still below its final size or
    // has grown past it.
    EXPECT_NE(kids[1]->getScale(), 2.0f);
    advance(0.12f);  // 0.82 s
    EXPECT_FLOAT_EQ(kids[1]->getScale(), 2.0f);
    EXPECT_NE(kids[2]->getScale(), 2.0f);
    advance(0.15f);  // 0.97 s
    EXPECT_FLOAT_EQ(kids[2]->getScale(), 2.0f);
}

TEST_F(BaseViewTest, WholeLayoutPopsIn) {
    auto popup = PopupView::create(2);
    host_->addSUINode(popup.get(), ADD_UI_POP);
    // With this type the root itself is scaled up from 0, and it must end at the layout's 1.5
    // rather than at 1.
    EXPECT_EQ(popup->getUINode()->getScale(), 0.0f);
    EXPECT_EQ(popup->getParent(), host_.get());
    advance(0.3f);
    EXPECT_GT(popup->getUINode()->getScale(), 1.0f);
    advance(0.25f);
    EXPECT_FLOAT_EQ(popup->getUINode()->getScale(), 1.5f);
}

TEST_F(BaseViewTest, ChildrenCloseLastFirstAndARepeatedCloseIsIgnored) {
    auto popup = PopupView::create(3);
    host_->addChild(popup.get());
    Node* ui = popup->getUINode();
    // Raw pointers stay valid after the pop-up leaves the host, because the local `popup`
    // reference still owns the tree.
    std::vector<Node*> kids;
    for (const auto& k : ui->getChildren()) kids.push_back(k.get());
    int calls = 0;
    host_->removeSUINode(popup.get(), ADD_UI_CHILDREN, [&] { ++calls; });
    // The closing flag is up as soon as the call returns, before any frame has run.
    EXPECT_TRUE(popup->getIsClose());
    advance(0.1f);
    // Adds 100 instead of 1, so the final count of 1 proves both that the first callback ran once
    // and that this one was dropped.
    host_->removeSUINode(popup.get(), ADD_UI_CHILDREN, [&] { calls += 100; });
    EXPECT_NE(kids[2]->getScale(), 2.0f);  // shrinking
    EXPECT_FLOAT_EQ(kids[1]->getScale(), 2.0f);
    advance(0.1f);  // 0.2 s
    EXPECT_NE(kids[1]->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(kids[0]->getScale(), 2.0f);
    advance(0.12f);  // 0.32 s
    EXPECT_EQ(kids[2]->getScale(), 0.0f);
    EXPECT_FLOAT_EQ(kids[0]->getScale(), 2.0f);  // the first child waits until 0.45 s
    advance(0.18f);  // 0.5 s
    EXPECT_EQ(kids[1]->getScale(), 0.0f);
    EXPECT_NE(kids[0]->getScale(), 2.0f);
    advance(0.42f);  // 0.92 s
    // The shrinking has to finish before the pop-up is detached and the callback runs; both happen
    // between 0.92 and 0.97 s.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(popup->getParent(), host_.get());
    advance(0.05f);  // 0.97 s
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
    // Nothing may be left running on the pop-up that could act on it after its removal.
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);
}

TEST_F(BaseViewTest, PopCloseRemovesAfterHalfASecond) {
    auto popup = PopupView::create(1);
    host_->addChild(popup.get());
    int calls = 0;
    host_->removeSUINode(popup.get(), ADD_UI_POP, [&] { ++calls; });
    advance(0.3f);
    // Asked again 0.3 s into the close. If this restarted the half second, the pop-up would stay
    // until about 0.8 s; instead it is gone by 0.53 s, with a single callback.
    host_->removeSUINode(popup.get(), ADD_UI_POP, [&] { ++calls; });
    advance(0.18f);
    EXPECT_EQ(calls, 0);
    advance(0.05f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(BaseViewTest, CloseWithoutChildrenTakesHalfASecondAndUnknownTypesOnlyFade) {
    auto empty = PopupView::create(0);
    host_->addChild(empty.get());
    // A null callback is accepted. With no child to shrink, the removal still waits for half a
    // second.
    host_->removeSUINode(empty.get(), ADD_UI_CHILDREN, nullptr);
    advance(0.48f);
    EXPECT_EQ(empty->getParent(), host_.get());
    advance(0.05f);
    EXPECT_EQ(empty->getParent(), nullptr);

    auto other = PopupView::create(1);
    auto gray = Node::create();
    // The name is all that marks this plain node as the gray backdrop.
    gray->setName("grayLayer");
    other->addChild(gray.get());
    host_->addChild(other.get());
    int calls = 0;
    // A value that is neither of the two types used above: the backdrop fades to 0, but the view
    // stays on its parent and the callback is not called, even after 2 s.
    host_->removeSUINode(other.get(), static_cast<ADD_UI_TYPE>(7), [&] { ++calls; });
    advance(2.0f);
    EXPECT_EQ(other->getParent(), host_.get());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gray->getOpacity(), 0);
}

TEST_F(BaseViewTest, ModalViewSeesTouchesBeforeAViewDrawnAbove) {
    auto modal = ModalView::create();
    auto stage = CountingView::create();
    scene_->addChild(modal.get());
    // Between ordinary views the one drawn above would get the touch first. The dialog still wins,
    // and because it claims the touch the stage sees nothing.
    scene_->addChild(stage.get());  // drawn above the dialog
    tap(10, 10);
    EXPECT_EQ(modal->began, 1);
    EXPECT_EQ(stage->began, 0);

    // clearEvent(true) takes the dialog out of touch handling while it stays in the scene, so the
    // stage gets the tap; clearEvent(false) puts it back with its priority over the stage.
    modal->clearEvent(true);
    tap(10, 10);
    EXPECT_EQ(modal->began, 1);
    EXPECT_EQ(stage->began, 1);
    modal->clearEvent(false);
    tap(10, 10);
    EXPECT_EQ(modal->began, 2);
    EXPECT_EQ(stage->began, 1);

    modal->removeFromParent();  // its listener goes with it
    tap(10, 10);
    EXPECT_EQ(modal->began, 2);
    EXPECT_EQ(stage->began, 2);
}

TEST_F(BaseViewTest, SUIViewIsModalToo) {
    auto modal = SModalView::create();
    auto stage = CountingView::create();
    scene_->addChild(modal.get());
    scene_->addChild(stage.get());
    tap(10, 10);
    EXPECT_EQ(modal->began, 1);
    EXPECT_EQ(stage->began, 0);
    modal->clearEvent(true);
    tap(10, 10);
    EXPECT_EQ(stage->began, 1);
}

TEST_F(BaseViewTest, AModalPageMayRemoveItselfFromItsOwnHandler) {
    auto page = ClosingPage::create();
    scene_->addChild(page.get());
    page = nullptr;  // the scene holds the only reference
    // The press has to come first, since the end of a touch is delivered only to a view that
    // claimed its beginning.
    touchDown(Vec2(10, 10));
    touchUp(Vec2(10, 10));
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // only the host view is left
    tap(10, 10);  // its listener went with it
}

TEST_F(BaseViewTest, GrayFlashTintsTheNodeAndItsChildrenBackToWhite) {
    auto node = Node::create();
    auto child = Node::create();
    auto grandChild = Node::create();
    node->addChild(child.get());
    child->addChild(grandChild.get());
    host_->addChild(node.get());
    host_->changeGRAYNodeToWhite(node.get());
    EXPECT_EQ(node->getColor().r, 166);
    EXPECT_EQ(child->getColor().g, 166);
    // The tint reaches the node and its direct children but goes no deeper, so the grandchild
    // keeps its white.
    EXPECT_EQ(grandChild->getColor().b, 255);
    advance(0.5f);
    EXPECT_GT(child->getColor().r, 166);
    EXPECT_LT(child->getColor().r, 255);
    advance(0.55f);
    EXPECT_EQ(node->getColor().r, 255);
    EXPECT_EQ(child->getColor().b, 255);
}

TEST_F(BaseViewTest, GrayLayerCoversTheWindow) {
    // Written before the call because addGrayLayer needs the picture and no art pack is loaded.
    // The sides differ so that a mix-up of width and height would show: the scales are 720 / 16 =
    // 45 and 1280 / 8 = 160.
    writePicture("common/hui.png", 16, 8);
    host_->addGrayLayer();
    ASSERT_EQ(host_->getChildrenCount(), 1u);
    Node* gray = host_->getChildren()[0].get();
    EXPECT_FLOAT_EQ(gray->getScaleX(), 720.0f / 16);
    EXPECT_FLOAT_EQ(gray->getScaleY(), 1280.0f / 8);
    EXPECT_FLOAT_EQ(gray->getPositionX(), 360.0f);
    EXPECT_FLOAT_EQ(gray->getPositionY(), 640.0f);
    // Position and scale alone do not prove coverage; the box also depends on the anchor, which
    // must be the centre for the left edge to land on 0.
    Rect box = gray->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0.0f, 1e-3);
    EXPECT_NEAR(box.size.height, 1280.0f, 1e-3);
}

}  // namespace
