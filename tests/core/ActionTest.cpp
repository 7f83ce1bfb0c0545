/*
 * Runs actions on nodes in a live scene and checks where the nodes end up, frame by frame. The
 * harness moves time in steps of 1/60 s, so durations turn into frame counts: 0.1 s is 6 frames
 * and 0.5 s is 30. The fixture starts a scene with one node in it, because actions don't advance
 * on a node outside the running scene. The tests go from timing and exact end values to repeating
 * and stopping, then to actions that change the scene or the action list from inside their own
 * callbacks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Action.h"
#include "core/ActionManager.h"
#include "core/Director.h"
#include "core/Node.h"
#include "harness/Harness.h"

using namespace petal;

namespace {

// Members are destroyed in reverse order, so node and scene let go of their references while the
// harness still exists. Keep h first.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    Harness h;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

TEST_F(ActionTest, SequenceCallFiresInTheFrameTheWaitEnds) {
    int firedAt = -1;
    int frame = 0;
    node->runAction(Sequence::create(Wait::create(0.2f), CallFunc::create([&] { firedAt = frame; })));
    // The callback captures frame by reference and so reads the number of the frame being stepped.
    // 0.2 s at 60 frames per second gives 12.
    for (frame = 1; frame <= 20; ++frame) h.frames(1);
    EXPECT_EQ(firedAt, 12);
}

TEST_F(ActionTest, LeftoverTimeCarriesIntoTheNextMember) {
    // Two moves of 0.1 s: after 9 frames (0.15 s) the second one is half done.
    node->runAction(Sequence::create(MoveBy::create(0.1f, {60, 0}), MoveBy::create(0.1f, {0, 60})));
    // The first move uses up 6 frames and the other 3 go to the second: 3/6 of 60 is 30. If the
    // time left over at the boundary were lost, the second move would lag.
    h.frames(9);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-3);
    h.frames(3);
    EXPECT_EQ(node->getPosition(), Vec2(60, 60));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SpawnLastsAsLongAsItsLongestMember) {
    bool done = false;
    node->runAction(Sequence::create(Spawn::create(MoveTo::create(0.5f, {100, 0}), FadeTo::create(1.0f, 0)),
                                     CallFunc::create([&] { done = true; })));
    // After 30 frames the move is over but the fade is halfway, so the sequence must still hold
    // back its call. Frames 59 and 60 then pin the end of the spawn to the exact frame.
    h.frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_FALSE(done);
    EXPECT_GT(node->getOpacity(), 0);
    h.frames(29);
    EXPECT_FALSE(done);
    h.frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, BackOutOvershootsAndSettlesOnTarget) {
    node->runAction(EaseBackOut::create(MoveTo::create(1.0f, {100, 0})));
    float maxX = 0;
    // The overshoot exists only between start and end, so the largest x is sampled on each frame.
    // The final check is exact: the easing must land on 100, not near it.
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        maxX = std::max(maxX, node->getPositionX());
    }
    EXPECT_GT(maxX, 105.f);
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, BackInPullsBackFirstAndEndsOnTarget) {
    node->setScale(1);
    node->runAction(EaseBackIn::create(ScaleTo::create(0.5f, 2.0f)));
    float minScale = 1;
    // As with the overshoot, the dip below the starting scale shows only in mid-action, so the
    // minimum is gathered frame by frame.
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        minScale = std::min(minScale, node->getScale());
    }
    EXPECT_LT(minScale, 1.0f);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 2.0f);
}

TEST_F(ActionTest, JumpRisesAndReturnsToItsEndPoint) {
    node->setPosition(10, 20);
    node->runAction(JumpTo::create(0.6f, {70, 20}, 50, 2));
    float maxY = 0;
    for (int i = 0; i < 36; ++i) {
        h.frames(1);
        maxY = std::max(maxY, node->getPositionY());
    }
    // From y = 20, a jump of height 50 peaks near 70. The limit of 65 leaves room for frames that
    // don't fall on the very top.
    EXPECT_GT(maxY, 65.f);
    EXPECT_EQ(node->getPosition(), Vec2(70, 20));

    // JumpBy counts from where the node stands now: (70, 20) plus (-30, 10) gives (40, 30).
    node->runAction(JumpBy::create(0.5f, {-30, 10}, 40, 3));
    h.frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(40, 30));
}

TEST_F(ActionTest, EndValuesAreExact) {
    struct Case {
        const char* name;
        RefPtr<FiniteTimeAction> action;
        std::function<bool(Node*)> check;
    };
    // Exact comparison is intended: an end value built up from per-frame steps could be off in the
    // last digits. The 370 degree case also shows that a rotation is not wrapped to 10.
    std::vector<Case> cases = {
        {"ScaleTo xy", ScaleTo::create(0.3f, 0.7f, -1.3f), [](Node* n) { return n->getScaleX() == 0.7f && n->getScaleY() == -1.3f; }},
        {"RotateTo", RotateTo::create(0.3f, 370.f), [](Node* n) { return n->getRotation() == 370.f; }},
        {"RotateBy", RotateBy::create(0.3f, -90.f), [](Node* n) { return n->getRotation() == -90.f; }},
        {"FadeOut", FadeOut::create(0.3f), [](Node* n) { return n->getOpacity() == 0; }},
        {"FadeTo", FadeTo::create(0.3f, 77), [](Node* n) { return n->getOpacity() == 77; }},
        {"TintTo", TintTo::create(0.3f, 10, 20, 30), [](Node* n) { return n->getColor() == Color3B(10, 20, 30); }},
        {"Hide", Hide::create(), [](Node* n) { return !n->isVisible(); }},
        {"ScaleBy", ScaleBy::create(0.3f, 3.f), [](Node* n) { return n->getScaleX() == 3.f; }},
        {"MoveTo eased", EaseInOut::create(MoveTo::create(0.3f, {33.3f, -7.7f}), 2.5f),
         [](Node* n) { return n->getPosition() == Vec2(33.3f, -7.7f); }},
    };
    for (auto& c : cases) {
        // A fresh node per case keeps one action's result from hiding another's.
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(c.action);
        // 0.3 s takes 18 frames. The two extra ones show that a finished action leaves its end
        // value alone.
        h.frames(20);
        EXPECT_TRUE(c.check(n.get())) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionTest, FadeInGoesUpFromCurrentOpacity) {
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.5f));
    h.frames(15);
    // Halfway is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    h.frames(15);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTest, RepeatRunsItsCountAndRestartsRelativeActions) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++calls; })), 3));
    h.frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPositionX(), 10.f);
    // Three passes need only 18 frames, so running to 36 would expose a fourth. Each pass starts
    // its MoveBy from the current position, 10 to 20 to 30, instead of going back to the first
    // start. The sum may carry rounding, hence the looser float comparison.
    h.frames(30);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsGoingUntilStopped) {
    int calls = 0;
    // runAction returns a plain pointer, used here for the tag and for the lookup before the stop;
    // it is not touched afterwards.
    Action* a = node->runAction(RepeatForever::create(Sequence::create(Wait::create(0.5f), CallFunc::create([&] { ++calls; }))));
    a->setTag(7);
    h.advance(2.0);
    // 2.0 s divided by 0.5 s gives four calls, the last one due right at the end of the advance.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->getActionByTag(7), a);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    h.advance(2.0);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionTest, PollingActionStopsItselfByTagFromItsCall) {
    int polls = 0;
    bool ready = false;
    // The callback stops the very action that is calling it and starts another on the same node,
    // so the manager's list changes in the middle of a step. The fixed tag is how the callback
    // finds its own action.
    auto poll = RepeatForever::create(Sequence::create(Wait::create(0.1f), CallFunc::create([&] {
        ++polls;
        if (!ready) return;
        node->stopActionByTag(1200);
        node->runAction(MoveBy::create(0.1f, {10, 0}));  // starts the next step from inside
    })));
    poll->setTag(1200);
    node->runAction(poll);
    h.frames(18);
    EXPECT_EQ(polls, 3);
    ready = true;
    // Polls come every 6 frames: three by frame 18, and the fourth at frame 24 is the first to see
    // ready.
    h.frames(6);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(node->getActionByTag(1200), nullptr);
    // Thirty frames would hold five more polls if the action had survived its own stop.
    h.frames(30);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
}

TEST_F(ActionTest, StopByTagAndStopAll) {
    auto a = MoveBy::create(1, {100, 0});
    a->setTag(1);
    auto b = RotateBy::create(1, 90);
    b->setTag(2);
    node->runAction(a);
    node->runAction(b);
    h.frames(30);
    node->stopActionByTag(1);
    // The stopped move stays at its halfway point of 50, while the rotation, under another tag,
    // completes its 90 degrees.
    h.frames(30);
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_EQ(node->getRotation(), 90.f);
    node->runAction(MoveBy::create(1, {100, 0}));
    node->runAction(ScaleTo::create(1, 2));
    // Both new actions are stopped before any frame runs, so neither may leave a trace on position
    // or scale.
    node->stopAllActions();
    h.frames(30);
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_EQ(node->getScale(), 1.f);
}

TEST_F(ActionTest, SequenceEndingInRemoveSelfRemovesAndStops) {
    int after = 0;
    Node* raw = node.get();
    node->runAction(Sequence::create(Wait::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    node = nullptr;  // only the scene owns it now
    h.frames(6);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // the node's actions stop with its removal
    (void)raw;
    h.frames(6);
    // This count comes from the manager, not from a node, so it also catches an entry left behind
    // for a node that is already gone.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeRemovingItselfFromItsOwnCallIsSafe) {
    auto* raw = node.get();
    bool ran = false;
    // The callback holds a plain pointer, because a counted reference would keep the node alive
    // and defeat the test. The MoveBy behind it gives the sequence a next member that must not run
    // on the removed node.
    node->runAction(Sequence::create(CallFunc::create([raw, &ran] {
                                         raw->removeFromParent();  // last owner goes: freed after the step
                                         ran = true;
                                     }),
                                     MoveBy::create(1, {1, 1})));
    node = nullptr;
    h.frames(3);
    EXPECT_TRUE(ran);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, ActionMayRemoveOtherNodesAndStartActions) {
    auto other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1, {100, 0}));
    auto third = Node::create();
    scene->addChild(third);
    Node* o = other.get();
    other = nullptr;
    // o is captured by value because other has been cleared, leaving the scene as the owner. third
    // and node are captured by reference and must outlive the callback, which runs in the next
    // frame.
    node->runAction(CallFunc::create([&, o] {
        o->removeFromParent();
        third->runAction(MoveBy::create(0.1f, {10, 0}));
        node->runAction(MoveBy::create(0.1f, {0, 10}));
    }));
    h.frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    // The new moves last 6 frames. With the frame that started them already past, six more are
    // enough whether or not that frame counted for them.
    h.frames(6);
    EXPECT_EQ(third->getPosition(), Vec2(10, 0));
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
}

TEST_F(ActionTest, RemovingAParentStopsTheSubtreeActions) {
    auto child = Node::create();
    auto grandchild = Node::create();
    node->addChild(child);
    child->addChild(grandchild);
    child->runAction(MoveBy::create(1, {100, 0}));
    grandchild->runAction(MoveBy::create(1, {100, 0}));
    child->schedule([](float) {}, "tick", 0.1f);
    h.frames(30);
    // The fixture's own reference keeps the subtree alive after removal, so it can be inspected
    // and added back.
    node->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(grandchild->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    // Added back, nothing resumes.
    scene->addChild(node);
    h.frames(30);
    // Both stood at 50 when removed. Had the actions only been paused, the last 30 frames would
    // have taken them to 100.
    EXPECT_NEAR(child->getPositionX(), 50, 0.01);
    EXPECT_NEAR(grandchild->getPositionX(), 50, 0.01);
}

TEST_F(ActionTest, ActionOnANodeOutsideTheSceneWaitsUntilItEnters) {
    auto loose = Node::create();
    loose->runAction(MoveBy::create(0.5f, {50, 0}));
    h.frames(30);
    EXPECT_EQ(loose->getPositionX(), 0.f);
    scene->addChild(loose);
    // The 30 frames outside the scene would have finished the move. Being at 25 after 15 frames
    // inside shows that time spent waiting is not made up.
    h.frames(15);
    EXPECT_NEAR(loose->getPositionX(), 25, 0.01);
}

TEST_F(ActionTest, RecursivePauseAndResume) {
    auto child = Node::create();
    node->addChild(child);
    node->runAction(MoveBy::create(1, {60, 0}));
    child->runAction(MoveBy::create(1, {60, 0}));
    int ticks = 0;
    // Scheduled without an interval, the callback runs once per frame, so ticks counts the frames
    // in which the child was active. The moves cover 60 units in 60 frames, so positions count
    // active frames too.
    child->schedule([&](float) { ++ticks; }, "t");
    h.frames(10);
    node->pauseRecursive();
    h.frames(20);
    EXPECT_NEAR(node->getPositionX(), 10, 0.01);
    EXPECT_NEAR(child->getPositionX(), 10, 0.01);
    EXPECT_EQ(ticks, 10);
    node->resumeRecursive();
    h.frames(10);
    EXPECT_NEAR(node->getPositionX(), 20, 0.01);
    EXPECT_NEAR(child->getPositionX(), 20, 0.01);
    EXPECT_EQ(ticks, 20);
    // A plain pause is for the node only.
    node->pause();
    h.frames(10);
    EXPECT_NEAR(node->getPositionX(), 20, 0.01);
    EXPECT_NEAR(child->getPositionX(), 30, 0.01);
}

TEST_F(ActionTest, CloneIsIndependent) {
    auto seq = Sequence::create(MoveBy::create(0.1f, {10, 0}), ScaleTo::create(0.1f, 2));
    auto other = Node::create();
    scene->addChild(other);
    node->runAction(seq);
    // The clone is taken while the original is already attached to node but not yet stepped. Each
    // copy must follow its own target without sharing progress.
    other->runAction(seq->clone());
    h.frames(12);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(other->getPosition(), Vec2(10, 0));
    EXPECT_EQ(other->getScale(), 2.f);
}

TEST_F(ActionTest, NullAndDegenerateInputsAreHarmless) {
    // Wrapping or running a null action gives null back, so a failed create can be passed along
    // without a check at each level.
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    int calls = 0;
    node->runAction(Sequence::create(MoveTo::create(-1.f, {5, 5}), CallFunc::create([&] { ++calls; })));
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    // A negative duration acts as an instant action, so the move and its call finish in one frame.
    // The repeat also gets through its three instant calls in that frame: 1 + 3 = 4.
    h.frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(calls, 4);
}

}  // namespace
