// The face-care view: the start state of the care layers, the background and the tray, and the
// eye patches coming off.
#include <gtest/gtest.h>

#include "core/Action.h"
#include "layers/MivoBgLayer.h"
#include "support/FaceCareFixture.h"

using namespace petal;

namespace {

// Adds nothing to the shared fixture; the separate name only groups these cases into a suite of
// their own.
class FaceCareViewTest : public FaceCareFixture {};

TEST_F(FaceCareViewTest, FaintLayersStartInvisibleButHitTestableAndPimpleWaterHidden) {
    ASSERT_NE(view(), nullptr);
    ASSERT_NE(tray(), nullptr);
    EXPECT_EQ(tray()->getParent(), view());
    // The tray is drawn above the face.
    const auto& children = view()->getChildren();
    // Asserted rather than expected, because the next two lines index into the list and would read
    // past its end if a child were missing.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].get(), view()->getUINode());
    EXPECT_EQ(children[1].get(), tray());
    EXPECT_EQ(MivoBgLayer::getInstance()->getChildrenCount(), 1u);
    EXPECT_EQ(MivoBgLayer::getInstance()->getChildren()[0].get(), view()->getUIBgNode());

    for (const char* name : {"mouth_shi", "shuiguo1", "shuiguo2"}) {
        SCOPED_TRACE(name);
        Node* n = layer(name);
        ASSERT_NE(n, nullptr);
        // Opacity 1 instead of 0 matters: getIsClickNode refuses a node at 0, so a layer faded out
        // completely could no longer be hit.
        EXPECT_EQ(n->getOpacity(), 1);
        EXPECT_TRUE(view()->getIsClickNode(n, worldCentre(n)));
    }
    for (const auto& spot : layer("shi")->getChildren()) {
        EXPECT_EQ(spot->getOpacity(), 1);
        EXPECT_TRUE(view()->getIsClickNode(spot.get(), worldCentre(spot.get())));
    }
    // Compares each child's visibility with its name, so any child not called "doudou" must start
    // hidden. The tag in the message tells apart children that share a name.
    for (const auto& c : layer("doudou")->getChildren())
        EXPECT_EQ(c->isVisible(), c->getName() == "doudou") << c->getName() << " " << c->getTag();
    // Layers the Part leaves as the layout has them.
    EXPECT_EQ(layer("zangni")->getOpacity(), 255);
    EXPECT_FALSE(layer("biyan")->isVisible());
}

TEST_F(FaceCareViewTest, TheDarkCirclesFadeOnlyAfterTheSecondPatchInEitherOrder) {
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {{"yantie1", "yantie2"}, {"yantie2", "yantie1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Node* first = layer(c.first);
        Node* second = layer(c.second);
        Node* circles = layer("heiyanquan");
        Vec2 secondAt = worldCentre(second);
        tapWorld(worldCentre(first));
        EXPECT_FALSE(first->isVisible());
        EXPECT_TRUE(second->isVisible());
        advance(0.6f);
        EXPECT_EQ(circles->getOpacity(), 255);
        // Tapping where the first patch was does nothing.
        tapWorld(worldCentre(first));
        // 0.6 s is longer than the whole fade, which is over 0.55 s after the second patch goes. A
        // repeated tap wrongly counted as the second patch would therefore show up here.
        advance(0.6f);
        EXPECT_EQ(circles->getOpacity(), 255);
        tapWorld(secondAt);
        EXPECT_FALSE(second->isVisible());
        advance(0.25f);
        EXPECT_GT(circles->getOpacity(), 0);
        EXPECT_LT(circles->getOpacity(), 255);
        advance(0.3f);
        EXPECT_EQ(circles->getOpacity(), 0);
        // The node pointers above belong to the view before this call, so the patch is looked up
        // by name again.
        enterStage();  // a fresh view from the layout
        EXPECT_TRUE(layer(c.first)->isVisible());
    }
}

TEST_F(FaceCareViewTest, AFingerSlidingOffAPatchStillRemovesIt) {
    Node* patch = layer("yantie1");
    Vec2 start = worldCentre(patch);
    // The finger lifts 300 to the right and 200 below the patch, so only the press can have
    // removed it.
    dragWorld(start, start + Vec2(300, -200), 0.3f);
    EXPECT_FALSE(patch->isVisible());
    EXPECT_TRUE(layer("yantie2")->isVisible());
}

}  // namespace
