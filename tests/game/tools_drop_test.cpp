// Dragging a tool's copy out of a tray and flying it home.
#include <gtest/gtest.h>

#include "app/MivoScreenManager.h"
#include "support/ToolsFixture.h"

using namespace petal;

namespace {

// Follows a tool drag from pick-up to the end of the flight home, driven by touches or by direct
// calls of the drop methods. An upward move past the threshold picks the tool up and puts a copy
// under the effects layer; later moves carry that copy, and the lift starts a flight that ends
// with the copy removed and the tool shown again. While a copy exists the effects layer takes new
// touches, so a test must let the flight finish before it can drag again.
class DropTest : public TrayFixture {
protected:
    // The world position of a tray node's anchor.
    static Vec2 worldOf(Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
};

TEST_F(DropTest, ADragEndingBeforeAnyMoveFliesHomeFromTheToolsPlace) {
    Node* pen = node("pen");
    // Shadow and pen both carry tag 11. The lookup gives the shadow because tray.csb lists it
    // first, and the name check below guards that order.
    Node* shadow = tray->getUINode()->getChildByName("tool")->getChildByName("tool1")->getChildByTag(11);
    ASSERT_EQ(shadow->getName(), "yingzi");
    Vec2 home = worldOf(pen);
    Vec2 finger = worldCentre(pen) + Vec2(0, 100);
    stroke(worldCentre(pen), finger);  // the pick-up move, then the lift: no move of the drag
    EXPECT_EQ(tray->began, 1);
    EXPECT_EQ(tray->moved, 0);
    EXPECT_EQ(tray->ended, 1);
    ASSERT_NE(copy(), nullptr);
    EXPECT_FALSE(pen->isVisible());
    EXPECT_FALSE(shadow->isVisible());
    // The copy was never moved, so its flight starts and ends at the same point and it appears to
    // stand still. The flight is still running after 0.3 s and over after 0.5 s, and the pen stays
    // hidden until then.
    for (int i = 0; i < 3; ++i) {
        advance(0.1f);
        ASSERT_NE(copy(), nullptr);
        EXPECT_NEAR(copy()->getPositionX(), home.x, 1e-3);
        EXPECT_NEAR(copy()->getPositionY(), home.y, 1e-3);
        EXPECT_FALSE(pen->isVisible());
    }
    advance(0.2f);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_TRUE(pen->isVisible());
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(tray->getDropNode(), nullptr);
    EXPECT_EQ(tray->getDropingView(), nullptr);
}

TEST_F(DropTest, TheCopyFollowsTheFingerAndFliesBackFromWhereItWasLet) {
    Node* pen = node("pen");
    Vec2 home = worldOf(pen);
    Vec2 start = worldCentre(pen);
    touchDown(start);
    frames(1);
    touchMove(start + Vec2(0, 80));  // picks up
    frames(1);
    Vec2 there(500, 900);
    // The move that crosses the threshold only picks the tool up. This one is the first to reach
    // onToolDropMoved, hence the count of 1 below.
    touchMove(there);
    frames(1);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(tray->moved, 1);
    EXPECT_FLOAT_EQ(copy()->getPositionX(), there.x);
    EXPECT_FLOAT_EQ(copy()->getPositionY(), there.y);
    touchUp(there);
    advance(0.25f);
    Vec2 mid = copy()->getPosition();
    // The pen's home is at x = 130 x 0.9375 = 121.875, so a quarter second into the flight x must
    // lie between 131.875 and 490: on its way, with neither end reached.
    EXPECT_GT(mid.x, home.x + 10);
    EXPECT_LT(mid.x, there.x - 10);
    advance(0.3f);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_TRUE(pen->isVisible());
}

TEST_F(DropTest, TheCopyShowsTheToolOrTheGivenPictureAtTheSmallScreenScale) {
    // An empty name makes the copy from the tool's own picture, 60 wide before scaling; a given
    // name takes that file, here 40 wide.
    struct Case {
        std::string picture;
        float width;  // content width of the copy
    } cases[] = {{"", 60.0f}, {"copy.png", 40.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        tray->copyPicture = c.picture;
        Node* pen = node("pen");
        touchDown(worldCentre(pen));
        frames(1);
        touchMove(worldCentre(pen) + Vec2(0, 80));
        frames(1);
        auto* sprite = dynamic_cast<Sprite*>(copy());
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, c.width);
        // The tool is drawn at 0.7 in a tray fitted to the width; the copy is not.
        EXPECT_FLOAT_EQ(sprite->getScaleX(), MivoScreenManager::getInstance()->getScreenSmallScale(768, 1280));
        EXPECT_FLOAT_EQ(sprite->getScaleY(), sprite->getScaleX());
        if (c.picture.empty()) {
            EXPECT_EQ(sprite->getTexture(), static_cast<Sprite*>(pen)->getTexture());
        }
        touchUp(worldCentre(pen));
        // The flight must be over before the next round, or the old copy would keep the new touch
        // from the tray.
        advance(0.6f);
        EXPECT_EQ(copy(), nullptr);
    }
}

TEST_F(DropTest, AMissingCopyPictureStillGivesADragThatBringsTheToolBack) {
    tray->copyPicture = "no-such-picture.png";
    Node* pen = node("pen");
    stroke(worldCentre(pen), worldCentre(pen) + Vec2(0, 80));
    ASSERT_NE(copy(), nullptr);  // an empty copy: the effects layer still gates the drag
    EXPECT_FALSE(pen->isVisible());
    advance(0.5f);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_TRUE(pen->isVisible());
}

TEST_F(DropTest, KeepVisibleLeavesTheToolAndItsShadowShown) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        tray->keepVisible = keep;
        Node* brush = node("brush");
        Node* shadow = toolNode()->getChildByName("tool1")->getChildByTag(12);
        touchDown(worldCentre(brush));
        frames(1);
        touchMove(worldCentre(brush) + Vec2(0, 80));
        frames(1);
        ASSERT_NE(copy(), nullptr);
        // No move of the drag has happened yet, so the tool and its shadow are hidden by the
        // pick-up itself.
        EXPECT_EQ(brush->isVisible(), keep);
        EXPECT_EQ(shadow->isVisible(), keep);
        // The other tool's shadow is never touched.
        EXPECT_TRUE(toolNode()->getChildByName("tool1")->getChildByTag(11)->isVisible());
        touchUp(worldCentre(brush));
        advance(0.6f);
        EXPECT_TRUE(brush->isVisible());
        EXPECT_TRUE(shadow->isVisible());
    }
}

TEST_F(DropTest, TheWetSpongeIsFullyOpaqueAgainWhateverTheEnding) {
    // A page "tool4" holding the sponge, as the face-care tray has it.
    auto page = Node::create();
    page->setName("tool4");
    auto sponge = Sprite::create("pen.png");
    sponge->setName("haimian_0001_1_1");
    sponge->setTag(40);
    auto shadow = Sprite::create("shadow.png");
    shadow->setName("yingzi");
    shadow->setTag(40);
    page->addChild(shadow.get());
    page->addChild(sponge.get());
    toolNode()->addChild(page.get());
    // The first round leaves sponge and shadow hidden, so the second also shows that ending with
    // true brings back tools that were hidden before the drag began.
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        // Needed in each round, because onRemoveDropView clears the drop node.
        tray->setDropNode(sponge.get());
        tray->onDropBegin(nullptr, "", false);
        sponge->setOpacity(1);
        tray->onRemoveDropView(show);
        EXPECT_EQ(sponge->getOpacity(), 255);
        EXPECT_EQ(sponge->isVisible(), show);
        EXPECT_EQ(shadow->isVisible(), show);  // false leaves the hidden shadow alone
        EXPECT_EQ(copy(), nullptr);
        EXPECT_EQ(tray->getDropNode(), nullptr);
    }
}

TEST_F(DropTest, NoSecondDragStartsWhileTheCopyExists) {
    Node* pen = node("pen");
    Node* brush = node("brush");
    stroke(worldCentre(pen), worldCentre(pen) + Vec2(0, 80));
    ASSERT_NE(copy(), nullptr);
    stroke(worldCentre(brush), worldCentre(brush) + Vec2(0, 80));  // taken by the effects layer
    EXPECT_EQ(tray->began, 1);
    EXPECT_TRUE(brush->isVisible());
    // After the flight the same stroke on the brush is repeated and now starts a drag, so only the
    // copy can have blocked it before.
    advance(0.5f);
    ASSERT_EQ(copy(), nullptr);
    stroke(worldCentre(brush), worldCentre(brush) + Vec2(0, 80));
    EXPECT_EQ(tray->began, 2);
    EXPECT_NE(copy(), nullptr);
}

TEST_F(DropTest, MovesAndEndsWithoutACopyDoNothing) {
    Touch touch(1, Vec2(10, 10));
    // A drop node alone is not a drag: without onDropBegin there is no copy, and the move and the
    // end must leave even the drop node as it was.
    tray->setDropNode(node("pen"));
    tray->onDropMove(&touch);
    tray->onDropEnd(&touch);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_EQ(tray->getDropNode(), node("pen"));
    EXPECT_TRUE(node("pen")->isVisible());
}

TEST_F(DropTest, ATrayLeavingMidFlightTakesItsCopyAlong) {
    Node* pen = node("pen");
    stroke(worldCentre(pen), worldCentre(pen) + Vec2(0, 80));
    ASSERT_NE(copy(), nullptr);
    tray->removeFromParent();
    // The copy hangs under the effects layer, not under the tray, so it does not go with the
    // tray's children. Letting go of the fixture's reference has to remove it at once, before
    // another frame runs.
    tray.reset();
    EXPECT_EQ(copy(), nullptr);
    advance(0.6f);  // the fly-home step never calls into the gone tray
    tap(100, 100);  // and touches are no longer held by a stale copy
    EXPECT_EQ(copy(), nullptr);
}

TEST_F(DropTest, ACopyClearedByTheEffectsLayerIsNoLongerDragged) {
    Node* pen = node("pen");
    touchDown(worldCentre(pen));
    frames(1);
    touchMove(worldCentre(pen) + Vec2(0, 80));
    frames(1);
    ASSERT_NE(copy(), nullptr);
    // The finger is still down here, so the move and the lift that follow reach a drag whose copy
    // is already gone.
    MivoEffectLayer::getInstance()->removeAllChildren();  // as every scene switch does
    EXPECT_EQ(tray->getDropingView(), nullptr);
    touchMove(Vec2(300, 600));
    touchUp(Vec2(300, 600));
    frames(1);
    EXPECT_EQ(copy(), nullptr);
}

}  // namespace
