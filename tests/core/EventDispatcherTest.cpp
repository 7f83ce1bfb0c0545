/*
 * Simulated touches and keys check in which order the event dispatcher calls its listeners, who
 * hears the later phases of a touch, and how listeners end with their nodes. Each test gets a
 * fresh running scene, attaches listeners to nodes or to fixed priorities, and then drives the
 * harness. Many handlers append to one shared log, so a single comparison covers both who was
 * called and in what order. A listener has to claim a touch in its began handler to hear more of
 * it, so the tests of order alone use listeners that do not claim.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/Node.h"
#include "harness/Harness.h"

using namespace petal;

namespace {

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    EventDispatcher* ev() { return Director::getInstance()->getEventDispatcher(); }

    // A listener that records "<name>:<phase>" and claims (and swallows) as told.
    RefPtr<TouchListener> recorder(const std::string& name, bool claim = true, bool swallow = false) {
        // The handlers write to the fixture's log through this, so the listener must not hear
        // events once its test is over.
        auto l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        return l;
    }
    // Returns a plain pointer: after the return the parent holds the only reference, so removing
    // the node frees it unless the test keeps a RefPtr of its own.
    Node* addNode(Node* parent, int z = 0) {
        auto n = Node::create();
        parent->addChild(n, z);
        return n.get();
    }

    // Declared first and so destroyed last: the scene reference is released while the harness
    // still exists.
    Harness h;
    RefPtr<Scene> scene;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventTest, SceneGraphOrderIsReverseDrawingOrder) {
    Node* a = addNode(scene);
    Node* b = addNode(scene);
    Node* under = addNode(b, -1);  // drawn before b
    Node* over = addNode(a, 5);    // drawn after a, before b
    ev()->addListenerWithSceneGraphPriority(recorder("a", false), a);
    ev()->addListenerWithSceneGraphPriority(recorder("b", false), b);
    ev()->addListenerWithSceneGraphPriority(recorder("under", false), under);
    ev()->addListenerWithSceneGraphPriority(recorder("over", false), over);
    h.tap({1, 1});
    // Drawing order is a, over, under, b, and touches run through it backwards. The z of 5 counts
    // only among a's children and does not lift "over" above b.
    EXPECT_EQ(log, (Log{"b:began", "under:began", "over:began", "a:began"}));
}

TEST_F(EventTest, FixedPrioritiesAroundTheSceneGraph) {
    Node* top = addNode(scene, 100);
    ev()->addListenerWithSceneGraphPriority(recorder("graph", false), top);
    ev()->addListenerWithFixedPriority(recorder("p1", false), 1);
    ev()->addListenerWithFixedPriority(recorder("m4", false), -4);
    ev()->addListenerWithFixedPriority(recorder("m9", false), -9);
    ev()->addListenerWithFixedPriority(recorder("m4b", false), -4);
    h.tap({1, 1});
    // Lower numbers run first, with the scene graph between the negative and the positive ones.
    // Equal priorities keep the order they were added in, and the node's z of 100 does not compete
    // with fixed priorities.
    EXPECT_EQ(log, (Log{"m9:began", "m4:began", "m4b:began", "graph:began", "p1:began"}));
}

TEST_F(EventTest, SwallowingStopsListenersBelowAndClaimantsGetTheRest) {
    Node* low = addNode(scene);
    Node* high = addNode(scene);
    ev()->addListenerWithSceneGraphPriority(recorder("low"), low);
    ev()->addListenerWithSceneGraphPriority(recorder("high", true, true), high);
    ev()->addListenerWithFixedPriority(recorder("fixed", true, false), -1);
    h.down({5, 5});
    h.move({6, 6});
    h.up({7, 7});
    // "fixed" claims without swallowing, so the touch goes on to "high", which swallows it before
    // "low" is asked. Both claimants then get each later phase in the order they began.
    EXPECT_EQ(log, (Log{"fixed:began", "high:began", "fixed:moved", "high:moved", "fixed:ended", "high:ended"}));
}

TEST_F(EventTest, UnclaimedTouchGetsNoLaterPhases) {
    Node* n = addNode(scene);
    ev()->addListenerWithSceneGraphPriority(recorder("n", false), n);
    h.down({1, 1});
    h.move({2, 2});
    h.up({2, 2});
    EXPECT_EQ(log, (Log{"n:began"}));
}

TEST_F(EventTest, SkippedListeners) {
    Node* disabledNode = addNode(scene);
    auto disabled = recorder("disabled");
    disabled->setEnabled(false);
    ev()->addListenerWithSceneGraphPriority(disabled, disabledNode);
    auto outside = Node::create();  // never added to the running scene
    ev()->addListenerWithSceneGraphPriority(recorder("outside"), outside);
    auto otherScene = Scene::create();
    Node* inOther = addNode(otherScene);
    ev()->addListenerWithSceneGraphPriority(recorder("other-scene"), inOther);
    Node* paused = addNode(scene);
    ev()->addListenerWithSceneGraphPriority(recorder("paused"), paused);
    paused->pause();
    Node* hidden = addNode(scene);
    hidden->setVisible(false);  // visibility does not gate listeners
    ev()->addListenerWithSceneGraphPriority(recorder("hidden", false), hidden);
    h.tap({1, 1});
    // The other four would claim the touch if they heard it, so a wrong call would show up here.
    EXPECT_EQ(log, (Log{"hidden:began"}));
    log.clear();
    // Enabling and resuming is enough, with no new registration. The nodes have equal z, so the
    // last one added hears the touch first; "hidden" does not claim and gets no ended phase.
    disabled->setEnabled(true);
    paused->resume();
    h.tap({1, 1});
    EXPECT_EQ(log, (Log{"hidden:began", "paused:began", "disabled:began", "paused:ended", "disabled:ended"}));
}

TEST_F(EventTest, TouchCarriesStartPreviousAndCurrentLocations) {
    Node* n = addNode(scene);
    std::vector<std::array<Vec2, 3>> seen;
    auto l = TouchListener::create();
    auto rec = [&](Touch* t, Event*) { seen.push_back({t->getStartLocation(), t->getPreviousLocation(), t->getLocation()}); };
    l->onTouchBegan = [&](Touch* t, Event* e) {
        rec(t, e);
        return true;
    };
    l->onTouchMoved = rec;
    l->onTouchEnded = rec;
    ev()->addListenerWithSceneGraphPriority(l, n);
    h.down({10, 20});
    h.move({30, 40});
    h.up({50, 60});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1][0], Vec2(10, 20));
    // On the first move the previous location is still the start. On the end it is the move's
    // point, (30, 40), while the start stays at (10, 20).
    EXPECT_EQ(seen[1][1], Vec2(10, 20));
    EXPECT_EQ(seen[1][2], Vec2(30, 40));
    EXPECT_EQ(seen[2][0], Vec2(10, 20));
    EXPECT_EQ(seen[2][1], Vec2(30, 40));
    EXPECT_EQ(seen[2][2], Vec2(50, 60));
}

TEST_F(EventTest, NodeRemovingItselfOnTouchEndIsFreedAndHeardNoMore) {
    auto page = Node::create();
    scene->addChild(page);
    Node* raw = page.get();
    int ended = 0;
    auto l = TouchListener::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    // The handler captures a plain pointer, because a RefPtr in it would keep the node alive and
    // the test would not see it freed.
    l->onTouchEnded = [&ended, raw](Touch*, Event*) {
        ++ended;
        raw->removeFromParent();  // the scene held the last reference
        EXPECT_EQ(raw->getParent(), nullptr);  // still alive until the handler returns
    };
    ev()->addListenerWithSceneGraphPriority(l, page);
    // Gives up the test's own reference, so that removing the page in the handler drops the last
    // one.
    page = nullptr;
    h.tap({1, 1});
    h.tap({1, 1});
    // The second tap finds no listener, so the count stays at 1.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(ev()->getListenerCount(), 0u);
}

TEST_F(EventTest, NodeRemovedMidDragGetsNoFurtherPhases) {
    Node* copy = addNode(scene);
    ev()->addListenerWithSceneGraphPriority(recorder("copy"), copy);
    auto host = TouchListener::create();
    host->onTouchBegan = [](Touch*, Event*) { return true; };
    bool removed = false;
    host->onTouchMoved = [&, copy](Touch*, Event*) {
        log.push_back("host:moved");
        // The flag matters: the pointer dangles after the first move and must not be used on the
        // second.
        if (!removed) copy->removeFromParent();  // frees it: the scene held the only reference
        removed = true;
    };
    // Priority -1 puts the host ahead of the node's listener, so the node is gone before its own
    // turn in the same move.
    ev()->addListenerWithFixedPriority(host, -1);
    h.down({1, 1});
    h.move({2, 2});
    h.move({3, 3});
    h.up({3, 3});
    // "copy" had claimed the touch, yet it hears neither moved, ended nor cancelled. The host logs
    // its moves alone, one line for each of the two.
    EXPECT_EQ(log, (Log{"copy:began", "host:moved", "host:moved"}));
}

TEST_F(EventTest, HandlersMayAddAndRemoveListenersWhileDispatching) {
    Node* a = addNode(scene);
    Node* b = addNode(scene);
    auto la = recorder("a", false);
    auto added = recorder("added", false);
    auto lb = TouchListener::create();
    lb->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("b:began");
        // b lies above a and hears the touch first, so la is removed before its turn and must be
        // skipped in this same dispatch. The RefPtr in the test keeps la valid for later calls.
        ev()->removeListener(la.get());
        // The new listener would come before b but joins only from the next touch on. The check
        // keeps the second tap from registering it twice.
        if (!added->isRegistered()) ev()->addListenerWithFixedPriority(added, -1);
        return false;
    };
    ev()->addListenerWithSceneGraphPriority(la, a);
    ev()->addListenerWithSceneGraphPriority(lb, b);
    h.tap({1, 1});
    EXPECT_EQ(log, (Log{"b:began"}));
    log.clear();
    h.tap({1, 1});
    EXPECT_EQ(log, (Log{"added:began", "b:began"}));
}

TEST_F(EventTest, RemovingAParentDropsTheSubtreeListeners) {
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    ev()->addListenerWithSceneGraphPriority(recorder("child"), child);
    // Keeps the parent and its child alive through the removal, so the very same nodes can go back
    // into the scene. Their listeners do not return with them.
    auto keep = RefPtr<Node>(parent);
    parent->removeFromParent();
    EXPECT_EQ(ev()->getListenerCount(), 0u);
    scene->addChild(keep);
    h.tap({1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventTest, BackKeyIsCodeSix) {
    EXPECT_EQ(static_cast<int>(KeyCode::Back), 6);
    Node* n = addNode(scene);
    std::vector<std::pair<int, bool>> keys;
    auto k = KeyboardListener::create();
    k->onKeyPressed = [&](KeyCode c, Event*) { keys.emplace_back(static_cast<int>(c), true); };
    k->onKeyReleased = [&](KeyCode c, Event*) { keys.emplace_back(static_cast<int>(c), false); };
    ev()->addKeyboardListener(k, n);
    h.back();
    // One back() is a press followed by a release.
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{6, true}, {6, false}}));
    n->removeFromParent();
    h.back();
    // Still 2: the keyboard listener went away with its node.
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
