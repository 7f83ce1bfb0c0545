/*
 * Checks the node tree: transforms, child order, lookup, entering and leaving the running scene,
 * and the passing down of colour and opacity. Expected values are worked out by hand from small
 * round numbers, with y pointing up and rotation clockwise. Tests that depend on a node running
 * put it under a scene given to the director, while the others use nodes that belong to no scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Node.h"
#include "harness/Harness.h"

using namespace petal;

namespace {

// The tolerance absorbs float rounding from the rotated cases, and what names the failing table
// row, since all rows share these four checks.
void expectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.origin.x, x, 1e-3) << what;
    EXPECT_NEAR(r.origin.y, y, 1e-3) << what;
    EXPECT_NEAR(r.size.width, w, 1e-3) << what;
    EXPECT_NEAR(r.size.height, h, 1e-3) << what;
}

TEST(NodeTransform, BoundingBoxUnderAnchorScaleAndRotation) {
    Harness h;
    struct Case {
        const char* what;
        Vec2 anchor;
        float sx, sy, rot;
        Rect expect;
    };
    // Content 100 x 50 at position (200, 300).
    const Case cases[] = {
        {"plain", {0, 0}, 1, 1, 0, {200, 300, 100, 50}},
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, {150, 275, 100, 50}},
        {"non-uniform scale", {0.5f, 0.5f}, 2, 0.5f, 0, {100, 287.5f, 200, 25}},
        {"mirrored x", {0, 0}, -1, 1, 0, {100, 300, 100, 50}},
        {"mirrored about centre", {0.5f, 0.5f}, -1, -1, 0, {150, 275, 100, 50}},
        {"90 clockwise", {0, 0}, 1, 1, 90, {200, 200, 50, 100}},
        {"90 clockwise, centre", {0.5f, 0.5f}, 1, 1, 90, {175, 250, 50, 100}},
        {"-90 with scale", {0, 0}, 2, 1, -90, {150, 300, 50, 200}},
        {"45 degrees", {0.5f, 0.5f}, 1, 1, 45, {200 - 53.033f, 300 - 53.033f, 106.066f, 106.066f}},
    };
    // The box is scaled and turned about the anchor, which sits at the position. With scale (2,
    // 0.5) and a centre anchor the size is 200 x 25, so x starts at 200 - 100 and y at 300 - 12.5.
    // A quarter turn clockwise sends the 100 of width downwards, from y 300 to 200. At 45 degrees
    // half of each side is (100 + 50) / 2 * 0.7071 = 53.033.
    for (const auto& c : cases) {
        auto n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(200, 300);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        auto bb = n->getBoundingBox();
        expectRect(bb, c.expect.origin.x, c.expect.origin.y, c.expect.size.width, c.expect.size.height, c.what);
    }
}

TEST(NodeTransform, ClockwiseRotationAndSpaceConversions) {
    Harness h;
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);  // clockwise: local +x points down in the world
    auto child = Node::create();
    child->setPosition(10, 0);
    child->setScale(2);
    parent->addChild(child);
    // Scale comes first, then position, then the parent: (1, 0) becomes (2, 0), then (12, 0) in
    // the parent. The clockwise quarter turn makes that (0, -12), and the parent's position gives
    // (100, 88).
    Vec2 w = child->convertToWorldSpace({1, 0});
    EXPECT_NEAR(w.x, 100, 1e-4);
    EXPECT_NEAR(w.y, 100 - 12, 1e-4);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    // A mirrored node maps its right edge to the left of its position.
    auto m = Node::create();
    m->setContentSize({40, 10});
    m->setPosition(50, 0);
    m->setScaleX(-1);
    EXPECT_NEAR(m->convertToWorldSpace({40, 0}).x, 10, 1e-4);
    // The way back through the mirror: world x is 50 minus local x, so 10 gives 40, while y is
    // unchanged.
    auto inv = m->getWorldToNodeTransform().apply({10, 5});
    EXPECT_NEAR(inv.x, 40, 1e-4);
    EXPECT_NEAR(inv.y, 5, 1e-4);
}

TEST(NodeTree, ZOrderIsStableByArrival) {
    Harness h;
    auto p = Node::create();
    const std::pair<const char*, int> adds[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}, {"f", 0}};
    for (auto& [name, z] : adds) {
        auto n = Node::create();
        n->setName(name);
        p->addChild(n, z);
    }
    auto order = [&] {
        std::string s;
        for (auto& c : p->getChildren()) s += c->getName();
        return s;
    };
    // Sorted by z, and within one z by arrival: b and e at -1, then a, c and f at 0, then d at 2.
    EXPECT_EQ(order(), "beacfd");
    p->getChildByName("a")->setLocalZOrder(2);
    EXPECT_EQ(order(), "becfad");  // same z: arrival order decides, and 'a' arrived before 'd'
    // d arrived after c but before f, so at z 0 it goes between them instead of to the end. A
    // change of z keeps the original arrival rank.
    p->getChildByName("d")->setLocalZOrder(0);
    EXPECT_EQ(order(), "becdfa");
}

TEST(NodeTree, LookupRemovalAndRejectedAdds) {
    Harness h;
    auto p = Node::create();
    auto a = Node::create();
    a->setTag(5);
    // The tag argument -1 leaves the tag set earlier in place, so a is still found under 5, while
    // b takes its 9 from the call.
    p->addChild(a, 0, -1, "alpha");
    auto b = Node::create();
    p->addChild(b, 0, 9, "beta");
    EXPECT_EQ(p->getChildByName("alpha"), a.get());
    EXPECT_EQ(p->getChildByTag(5), a.get());
    EXPECT_EQ(p->getChildByTag(9), b.get());
    EXPECT_EQ(p->getChildByName("gamma"), nullptr);
    // A child with a parent, the parent itself or an ancestor cannot be added.
    auto q = Node::create();
    // A refused add changes nothing: a stays with p. The two adds after it would make the tree
    // circular, and p keeps its two children and no parent.
    q->addChild(a);
    EXPECT_EQ(a->getParent(), p.get());
    a->addChild(p);
    EXPECT_EQ(p->getParent(), nullptr);
    p->addChild(p);
    EXPECT_EQ(p->getChildrenCount(), 2u);
    a->removeFromParent();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(p->getChildrenCount(), 1u);
    p->removeAllChildren();
    EXPECT_EQ(p->getChildrenCount(), 0u);
    EXPECT_EQ(b->getParent(), nullptr);
}

// Logs before the base onEnter but after the base onExit. The base calls pass the event on to the
// children, so a parent's "enter" comes before those of its children and its "exit" after them.
// Moving either line to the other side of the base call would reverse that order.
class Probe : public Node {
public:
    explicit Probe(std::vector<std::string>* log) : log_(log) {}
    void onEnter() override {
        log_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_->push_back("exit " + getName());
    }

private:
    // Not owned: the vector must outlive the probe. The test declares it before the nodes for that
    // reason.
    std::vector<std::string>* log_;
};

TEST(NodeTree, EnterAndExitFollowTheRunningScene) {
    Harness h;
    std::vector<std::string> log;
    auto scene = Scene::create();
    auto a = makeRef<Probe>(&log);
    a->setName("a");
    auto b = makeRef<Probe>(&log);
    b->setName("b");
    a->addChild(b);
    scene->addChild(a);
    // Building the tree sends no events, because the scene is not running yet.
    EXPECT_TRUE(log.empty());
    Director::getInstance()->runWithScene(scene);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b"}));
    EXPECT_TRUE(b->isRunning());
    log.clear();
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "exit a"}));
    EXPECT_FALSE(b->isRunning());
    log.clear();
    scene->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b"}));
    log.clear();
    // Replacing the scene makes the old one exit at once, with the same child-first order as a
    // removal.
    Director::getInstance()->runWithScene(Scene::create());
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "exit a"}));
}

TEST(NodeColour, OpacityAndColourCascade) {
    Harness h;
    auto root = Node::create();
    auto mid = Node::create();
    auto leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setOpacity(128);
    mid->setOpacity(255);
    leaf->setOpacity(128);
    EXPECT_EQ(leaf->getOpacity(), 128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    // Displayed opacity is the node's own value times the parent's displayed one, over 255: 128 *
    // 128 / 255 is about 64. The node's own value stays 128 throughout, which is why it shows
    // fully again once the root is back at 255.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    root->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    root->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);
    root->setColor({255, 0, 128});
    leaf->setColor({128, 255, 255});
    // Colour multiplies in the same way for each channel: red 128 * 255 / 255 = 128, green 255 * 0
    // = 0, blue 255 * 128 / 255 = 128.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST(NodeTree, ScenesAndLayersFillTheWindow) {
    // The harness sets the window size, so it must exist before the scene and the layers are
    // created.
    Harness h({480, 800});
    EXPECT_EQ(Scene::create()->getContentSize(), Size(480, 800));
    EXPECT_EQ(Layer::create()->getContentSize(), Size(480, 800));
    EXPECT_EQ(Layer::create()->getAnchorPoint(), Vec2(0, 0));
}

TEST(NodeTree, InitFailureGivesNull) {
    struct Failing : Node {
        bool init() override { return false; }
    };
    // When init() returns false the caller gets null instead of a half-built node, so results of
    // createWith need a null check where init can fail.
    EXPECT_EQ(createWith<Failing>(), nullptr);
}

}  // namespace
