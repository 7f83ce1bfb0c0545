/*
 * Checks the test harness itself: finding nodes by name path, tapping a node, and turning seconds
 * into frames. The other tests rely on these rules, so a change here can alter which node they hit
 * or how long they run. Each test builds its own harness before it touches the director.
 */
#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Node.h"
#include "harness/Harness.h"

using namespace petal;

namespace {

// The fixed size of 100 x 40 gives each node a box with a known centre, which the tap test depends
// on.
RefPtr<Node> named(Node* parent, const std::string& name, int z = 0) {
    auto n = Node::create();
    n->setName(name);
    n->setContentSize({100, 40});
    parent->addChild(n, z);
    return n;
}

TEST(HarnessLookup, NamePathsVisibilityAndDrawingOrder) {
    Harness h;
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto di = named(scene, "di");
    auto wrapper = Node::create();  // unnamed: left out of name paths
    di->addChild(wrapper);
    auto agree = named(wrapper, "agree");
    auto other = named(scene, "other");
    auto agree2 = named(other, "agree");
    EXPECT_EQ(nodeNamePath(agree), "di/agree");

    EXPECT_EQ(findNodeByPath(scene, "di/agree"), agree.get());
    EXPECT_EQ(findNodeByPath(scene, "other/agree"), agree2.get());
    // Drawn last first: "other" came later.
    EXPECT_EQ(findNodeByPath(scene, "agree"), agree2.get());
    EXPECT_EQ(findNodeByPath(scene, "gree"), nullptr);  // whole names only
    other->setVisible(false);
    EXPECT_EQ(findNodeByPath(scene, "agree"), agree.get());
    EXPECT_EQ(findAnyNodeByPath(scene, "other/agree"), agree2.get());
    // "agree" is itself visible, but its hidden parent hides it too, and "other" is still hidden,
    // so no match is left.
    wrapper->setVisible(false);
    EXPECT_EQ(findNodeByPath(scene, "agree"), nullptr);
    wrapper->setVisible(true);
    other->setVisible(true);
    other->setLocalZOrder(-1);  // now drawn first
    EXPECT_EQ(findNodeByPath(scene, "agree"), agree.get());
}

TEST(HarnessLookup, TapNodeHitsTheCentreOfItsWorldBox) {
    Harness h;
    auto scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto panel = named(scene, "panel");
    panel->setPosition(100, 200);
    panel->setScale(2);
    auto button = named(panel, "ok");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(50, 20);
    Vec2 at;
    int ended = 0;
    auto l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        at = t->getLocation();
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(l, button);
    int before = h.frameCount();
    EXPECT_TRUE(h.tapNode("panel/ok"));
    // The button's anchor is its centre, so that centre lies at (50, 20) in the panel. Scaled by 2
    // and moved by (100, 200), it becomes (200, 240) in the world.
    EXPECT_EQ(at, Vec2(200, 240));
    EXPECT_EQ(ended, 1);
    // A tap takes two frames. A path that matches nothing returns false and sends no touch, so
    // ended stays at 1.
    EXPECT_EQ(h.frameCount(), before + 2);
    EXPECT_FALSE(h.tapNode("panel/missing"));
    EXPECT_EQ(ended, 1);
}

TEST(HarnessClock, AdvanceRoundsToWholeFrames) {
    Harness h;
    h.advance(0.5);
    // Half a second is 30 frames at 60 per second. The 1.56 frames that follow round up to 2,
    // giving 32, and a negative time adds none.
    EXPECT_EQ(h.frameCount(), 30);
    h.advance(0.026);  // 1.56 frames
    EXPECT_EQ(h.frameCount(), 32);
    h.advance(-1);
    EXPECT_EQ(h.frameCount(), 32);
}

}  // namespace
