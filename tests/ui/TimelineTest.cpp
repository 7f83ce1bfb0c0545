/*
 * Checks how an animation timeline loaded from a JSON layout finds its target nodes, starts, runs,
 * pauses, restarts and stops. The fixture writes the layout into the temporary resource root,
 * loads it, hangs the tree in the running scene and keeps pointers to the nodes that the tracks
 * drive. The tests start the timeline with playOnce, advance the director by fixed frames with
 * step, and compare node properties with values worked out from the keys in kAnimated. A change to
 * those keys therefore needs new expected numbers in the tests.
 */
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"

#include "UiTestSupport.h"

namespace petal::test {
namespace {

// root
//   a
//     slot1      <- "slot1" and "a/slot1" find this one (first in file order)
//   b
//     slot1
const char* kAnimated = R"({"format": "mivo-layout", "version": 1,
  "root": {"kind": "node", "name": "root", "children": [
    {"kind": "node", "name": "a", "children": [{"kind": "node", "name": "slot1", "position": [7, 7]}]},
    {"kind": "node", "name": "b", "children": [{"kind": "node", "name": "slot1"}]}]},
  "timeline": {"duration": 2.0, "tracks": [
    {"target": "root/a/slot1", "property": "position",
     "keys": [{"t": 0, "value": [0, 0]}, {"t": 0.5, "value": [100, 0]}, {"t": 1.0, "value": [100, 50]}]},
    {"target": "b/slot1", "property": "opacity",
     "keys": [{"t": 0.5, "value": 0}, {"t": 1.5, "value": 255}]},
    {"target": "b", "property": "scale",
     "keys": [{"t": 0, "value": 0, "ease": "back_out"}, {"t": 0.5, "value": [1, 2]}]},
    {"target": "a", "property": "rotation", "keys": [{"t": 0, "value": 10}]}
  ]}})";

class TimelineTest : public UiTest {
protected:
    // The base SetUp has to run first: it makes the folder that writeFile uses and the scene that
    // the tree joins. A failed ASSERT here keeps the test body from running, so the tests use root
    // and timeline without checking them again.
    void SetUp() override {
        UiTest::SetUp();
        writeFile("anim.csb", kAnimated);
        root = LayoutReader::load("anim.csb");
        ASSERT_TRUE(root) << allLogs();
        scene->addChild(root.get());
        timeline = LayoutReader::getTimeline(root.get());
        ASSERT_NE(timeline, nullptr);
        a = root->getChildByName("a");
        slotA = a->getChildByName("slot1");
        b = root->getChildByName("b");
        slotB = b->getChildByName("slot1");
    }
    // This reference keeps the tree alive when a test takes it out of the scene. The raw pointers
    // below are lookups into that tree and hold no reference of their own.
    RefPtr<Node> root;
    Timeline* timeline = nullptr;
    Node *a = nullptr, *slotA = nullptr, *b = nullptr, *slotB = nullptr;
};

void expectNear(Vec2 got, Vec2 want, const char* when) {
    EXPECT_NEAR(got.x, want.x, 0.01) << when;
    EXPECT_NEAR(got.y, want.y, 0.01) << when;
}

TEST_F(TimelineTest, TargetsAreFoundByTheEndOfTheirNamePath) {
    EXPECT_EQ(Timeline::findTarget(root.get(), "slot1"), slotA);
    EXPECT_EQ(Timeline::findTarget(root.get(), "a/slot1"), slotA);
    EXPECT_EQ(Timeline::findTarget(root.get(), "root/b/slot1"), slotB);
    EXPECT_EQ(Timeline::findTarget(root.get(), "root"), root.get());
    // Names match whole: "lot1" is the tail of the text "slot1" but not a name in the path. The
    // next two lines cover a path with a wrong leading name and an empty path.
    EXPECT_EQ(Timeline::findTarget(root.get(), "lot1"), nullptr);
    EXPECT_EQ(Timeline::findTarget(root.get(), "x/a/slot1"), nullptr);
    EXPECT_EQ(Timeline::findTarget(root.get(), ""), nullptr);

    // An unnamed group between named nodes is left out of the name path.
    auto group = Node::create();
    auto inner = Node::create();
    inner->setName("inner");
    group->addChild(inner);
    a->addChild(group);
    EXPECT_EQ(Timeline::findTarget(root.get(), "root/a/inner"), inner.get());
    EXPECT_EQ(Timeline::findTarget(root.get(), "a/inner"), inner.get());
    EXPECT_EQ(Timeline::findTarget(root.get(), "b/inner"), nullptr);
}

TEST_F(TimelineTest, NothingMovesUntilPlayed) {
    EXPECT_EQ(timeline->getDuration(), 2.0f);
    // One second passes, which is inside the key range of the tracks, yet slotA keeps the position
    // from the layout and slotB its full opacity.
    step(60);
    EXPECT_EQ(slotA->getPosition(), Vec2(7, 7));
    EXPECT_EQ(slotB->getOpacity(), 255);
}

TEST_F(TimelineTest, PlayOnceStartsFromTheFirstFrameAndHitsEveryKeyOnTime) {
    timeline->playOnce();
    // Every track is at its first key at once, also the one whose first key lies later.
    EXPECT_EQ(slotA->getPosition(), Vec2(0, 0));
    // This track's first key lies at 0.5 s, but its value is applied as soon as playOnce returns.
    EXPECT_EQ(slotB->getOpacity(), 0);
    EXPECT_EQ(b->getScaleX(), 0);
    EXPECT_EQ(a->getRotation(), 10);

    step(15);  // 0.25 s: halfway through the first segment
    expectNear(slotA->getPosition(), Vec2(50, 0), "0.25 s");
    EXPECT_EQ(slotB->getOpacity(), 0) << "the opacity track waits for its first key";
    step(15);  // 0.5 s
    expectNear(slotA->getPosition(), Vec2(100, 0), "0.5 s");
    // The single number 0 of the first key goes to the pair [1, 2] of the second, so the axes end
    // on different values.
    EXPECT_NEAR(b->getScaleX(), 1, 1e-4);
    EXPECT_NEAR(b->getScaleY(), 2, 1e-4);
    step(30);  // 1.0 s
    expectNear(slotA->getPosition(), Vec2(100, 50), "1.0 s");
    // Halfway from 0 at 0.5 s to 255 at 1.5 s is 127.5; the tolerance of 1 leaves room for
    // rounding to a whole opacity.
    EXPECT_NEAR(slotB->getOpacity(), 128, 1);
    step(30);  // 1.5 s
    EXPECT_EQ(slotB->getOpacity(), 255);
    // The actions end with the last keys, at 1.0 s for slotA and 1.5 s for slotB, and do not last
    // until the duration of 2.0 s.
    EXPECT_EQ(slotA->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(slotB->getNumberOfRunningActions(), 0u);
}

TEST_F(TimelineTest, BackOutEasingOvershootsAndSettles) {
    timeline->playOnce();
    float peak = 0;
    // 30 frames cover the whole 0.5 s scale segment. The peak must pass the end value of 1 on the
    // way, and the last frame must still land on it.
    for (int i = 0; i < 30; ++i) {
        step();
        peak = std::max(peak, b->getScaleX());
    }
    EXPECT_GT(peak, 1.01f);
    EXPECT_NEAR(b->getScaleX(), 1, 1e-4);
}

TEST_F(TimelineTest, PausingANodePausesItsPartOfTheAnimation) {
    timeline->playOnce();
    step(15);
    slotA->pause();
    step(30);
    expectNear(slotA->getPosition(), Vec2(50, 0), "paused");
    // The opacity track is now at 0.75 s, a quarter of its way: 255 / 4 is about 64.
    EXPECT_NEAR(slotB->getOpacity(), 64, 1) << "the other targets run on";
    slotA->resume();
    // slotA stood still for 30 frames, so its own time goes on from 0.25 s and reaches the key at
    // 0.5 s here.
    step(15);
    expectNear(slotA->getPosition(), Vec2(100, 0), "resumed");
}

TEST_F(TimelineTest, PlayingAgainStartsOver) {
    timeline->playOnce();
    step(45);
    timeline->playOnce();
    EXPECT_EQ(slotA->getPosition(), Vec2(0, 0));
    EXPECT_EQ(slotB->getOpacity(), 0);
    EXPECT_EQ(slotA->getNumberOfRunningActions(), 1u) << "the first run's actions were stopped";
    step(30);
    expectNear(slotA->getPosition(), Vec2(100, 0), "0.5 s into the second run");
}

TEST_F(TimelineTest, BrokenTracksAreLeftOutWithALine) {
    writeFile("bad.csb", R"({"format": "mivo-layout", "version": 1,
      "root": {"kind": "node", "name": "r", "children": [{"kind": "node", "name": "n"}]},
      "timeline": {"tracks": [
        {"target": "n", "property": "colour", "keys": [{"t": 0, "value": 1}]},
        {"target": "n", "property": "position", "keys": [{"t": 1, "value": [0, 0]}, {"t": 0.5, "value": [1, 1]}]},
        {"target": "n", "property": "position", "keys": [{"t": 0, "value": 3}]},
        {"target": "ghost", "property": "opacity", "keys": [{"t": 0, "value": 3}]},
        {"target": "n", "property": "rotation", "keys": [{"t": 0, "value": 0, "ease": "wobble"}, {"t": 0.75, "value": 90}]}
      ]}})");
    RefPtr<Node> r = LayoutReader::load("bad.csb");
    ASSERT_TRUE(r);
    Timeline* tl = LayoutReader::getTimeline(r.get());
    ASSERT_NE(tl, nullptr);
    // The rotation track is the one that stays: its unknown ease is logged but does not cost the
    // track its place.
    ASSERT_EQ(tl->getDesc().tracks.size(), 1u);
    EXPECT_EQ(tl->getDuration(), 0.75f) << "no duration: the last key's time";
    EXPECT_TRUE(logged({"bad.csb", "track 0", "unknown property \"colour\""})) << allLogs();
    EXPECT_TRUE(logged({"bad.csb", "track 1", "sorted"})) << allLogs();
    EXPECT_TRUE(logged({"bad.csb", "track 2", "[x, y]"})) << allLogs();
    EXPECT_TRUE(logged({"bad.csb", "\"ghost\"", "matches no node"})) << allLogs();
    EXPECT_TRUE(logged({"bad.csb", "unknown \"ease\""})) << allLogs();
}

TEST_F(TimelineTest, RemovingTheTreeStopsTheAnimation) {
    timeline->playOnce();
    step(10);
    root->removeFromParent();
    EXPECT_EQ(slotA->getNumberOfRunningActions(), 0u);
    // Another second of frames runs with the tree out of the scene, while root still keeps the
    // nodes alive.
    step(60);
}

}  // namespace
}  // namespace petal::test
