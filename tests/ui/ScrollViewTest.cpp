/*
 * Exercises the scroll view's offset limits, glides, drags, flings, touch claiming, zoom and
 * clipping. The fixture puts a 200 x 300 view with 200 x 1000 content under a holder node, so that
 * tests can hide or scale an ancestor. Touches reach the view through its own listener, through a
 * modal page that forwards them, or by direct calls to its handlers. Glides advance as the tests
 * step frames, so a final offset can be read only after enough steps.
 */
#include "ui/ScrollView.h"

#include "UiTestSupport.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/null/NullRenderer.h"

namespace petal::test {
namespace {

struct CountingDelegate : ScrollViewDelegate {
    int scrolls = 0, zooms = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        holder = Node::create();
        scene->addChild(holder.get());
        view = ScrollView::create(Size(200, 300));
        ASSERT_TRUE(view);
        view->setPosition(Vec2(100, 100));  // the view covers 100..300 x 100..400 in the world
        view->setDirection(ScrollView::Direction::Vertical);
        view->setContentSize(Size(200, 1000));
        view->setDelegate(&delegate);
        holder->addChild(view.get());
    }

    // A modal page above everything that owns all touches and forwards them to the view.
    void forwardTouchesFromAModalPage() {
        // The page claims a touch even if the view declines it, and swallows it ahead of the
        // scene-graph listeners. The view's own listener therefore sees nothing, and the view is
        // driven only by these forwarded calls; cancels are not forwarded.
        page = TouchListener::create();
        page->setSwallowTouches(true);
        page->onTouchBegan = [this](Touch* t, Event* e) {
            view->onTouchBegan(t, e);
            return true;
        };
        page->onTouchMoved = [this](Touch* t, Event* e) { view->onTouchMoved(t, e); };
        page->onTouchEnded = [this](Touch* t, Event* e) { view->onTouchEnded(t, e); };
        events()->addListenerWithFixedPriority(page, -4);
    }

    RefPtr<Node> holder;
    RefPtr<ScrollView> view;
    RefPtr<TouchListener> page;
    CountingDelegate delegate;
};

TEST_F(ScrollViewTest, OffsetLimitsFollowContentAndViewSizes) {
    struct Case {
        Size content;
        float scale;
        Vec2 min, max;
    };
    const Case cases[] = {
        {{200, 1000}, 1, {0, -700}, {0, 0}},   // tall content: from its top to its bottom
        {{200, 100}, 1, {0, 200}, {0, 200}},   // short content stays at the top edge
        {{500, 300}, 1, {-300, 0}, {0, 0}},    // wide content
        {{100, 100}, 2, {0, 100}, {0, 100}},   // the container's scale counts
        {{400, 600}, 0.5f, {0, 0}, {0, 0}},    // scaled down to exactly the view
    };
    // On each axis the lower limit is the view size minus the scaled content size: 300 - 1000 =
    // -700 for the tall case. When the content is shorter than the view, both limits take that
    // positive difference: 300 - 100 = 200 pins it to the top edge, and 100 at scale 2 gives 300 -
    // 200 = 100.
    for (const auto& c : cases) {
        view->getContainer()->setScale(c.scale);
        view->setContentSize(c.content);
        EXPECT_EQ(view->minContainerOffset(), c.min) << c.content.width << "x" << c.content.height;
        EXPECT_EQ(view->maxContainerOffset(), c.max) << c.content.width << "x" << c.content.height;
        // The view scrolls vertically, yet the wide case reaches x -300: direction restricts
        // drags, while an offset set from code is clamped on both axes.
        view->setContentOffset(Vec2(-10000, -10000));
        EXPECT_EQ(view->getContentOffset(), c.min);
        view->setContentOffset(Vec2(10000, 10000));
        EXPECT_EQ(view->getContentOffset(), c.max);
        EXPECT_EQ(view->getContentOffset(), view->getContainer()->getPosition());
    }
}

TEST_F(ScrollViewTest, ViewSizeIsTheNodeSizeAndContentSizeTheContainers) {
    EXPECT_EQ(view->getViewSize(), Size(200, 300));
    // The getter depends on the pointer type: through Node it reports the view's own rectangle,
    // through ScrollView the container's size. The setter does not, and resizes the container
    // either way.
    EXPECT_EQ(static_cast<Node*>(view.get())->getContentSize(), Size(200, 300));
    EXPECT_EQ(view->getContentSize(), Size(200, 1000));
    static_cast<Node*>(view.get())->setContentSize(Size(200, 500));  // any pointer type: the container
    EXPECT_EQ(view->getContainer()->getContentSize(), Size(200, 500));
    auto child = Node::create();
    view->addChild(child.get());
    EXPECT_EQ(child->getParent(), view->getContainer());
    view->removeAllChildren();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(view->getContainer()->getParent(), view.get());
}

TEST_F(ScrollViewTest, AnimatedOffsetGlidesLinearlyAndLandsExactly) {
    view->setContentOffset(view->minContainerOffset());  // top of the content
    ASSERT_EQ(view->getContentOffset(), Vec2(0, -700));
    delegate.scrolls = 0;
    view->setContentOffsetInDuration(Vec2(0, 0), 0.5f);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));  // nothing moves before the next frame
    // 30 frames make 0.5 s, so 15 frames cover half of the 700 to go and land near -350. The glide
    // counts as running until frame 30, and the delegate hears of it once per frame.
    step(15);
    EXPECT_NEAR(view->getContentOffset().y, -350, 0.5);
    step(14);
    EXPECT_TRUE(view->isAnimating());
    step(1);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(delegate.scrolls, 30);
    step(5);
    EXPECT_EQ(delegate.scrolls, 30);

    view->setContentOffset(Vec2(0, -100), true);
    step(int(ScrollView::kAnimationDuration * 60 + 0.5f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
    EXPECT_FALSE(view->isAnimating());

    // Targets outside the limits are clamped; a later plain set cancels a glide.
    view->setContentOffsetInDuration(Vec2(0, -5000), 0.2f);
    // 0.2 s is 12 frames. The plain set comes after 3 of them, and the 20 frames that follow would
    // expose a glide still pulling towards -700.
    step(3);
    view->setContentOffset(Vec2(0, -50));
    step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -50));
    view->setContentOffsetInDuration(Vec2(0, -5000), 0.2f);
    step(12);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));
}

TEST_F(ScrollViewTest, ForwardedTouchesScrollTheView) {
    forwardTouchesFromAModalPage();
    view->setContentOffset(view->minContainerOffset());
    down(Vec2(200, 200));
    move(Vec2(203, 204));  // under the threshold: not a scroll yet
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -700));
    EXPECT_FALSE(view->isTouchMoved());
    step();
    move(Vec2(230, 250));  // sideways travel is ignored by a vertical view
    step();
    // The finger is now 100 above the touch-down point, so -700 becomes -600: the travel under the
    // threshold is made up once the drag has started.
    move(Vec2(260, 300));
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));  // follows the finger exactly
    step(10);                                          // the finger rests before lifting: no fling
    up(Vec2(260, 300));
    step(30);
    EXPECT_FALSE(view->isDragging());
    // Unlike isDragging, this outlasts the lift, so code that runs after the touch has ended can
    // still tell a scroll from a tap.
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, AViewScaledToNothingCoversNoPoint) {
    EXPECT_TRUE(view->isWorldPointInView(Vec2(150, 150)));
    holder->setScale(0);  // e.g. a pop-up at the start of its grow animation
    for (Vec2 p : {Vec2(0, 0), Vec2(50, 50), Vec2(150, 150)}) {
        EXPECT_FALSE(view->isWorldPointInView(p)) << p.x << "," << p.y;
    }
    down(Vec2(50, 50));
    move(Vec2(50, 150));
    up(Vec2(50, 150));
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(delegate.scrolls, 0);
}

TEST_F(ScrollViewTest, TakesTouchesOnlyInsideItsRectangleWhileShown) {
    struct FakeTouch {
        Vec2 at;
        bool hideAncestor;
        bool taken;
    };
    const FakeTouch cases[] = {
        {{150, 150}, false, true},
        {{99, 150}, false, false},   // left of the view
        {{150, 401}, false, false},  // above it
        {{150, 150}, true, false},   // an ancestor is hidden
    };
    for (const auto& c : cases) {
        holder->setVisible(!c.hideAncestor);
        RefPtr<Touch> t = makeRef<Touch>(7, c.at);
        EXPECT_EQ(view->onTouchBegan(t.get(), nullptr), c.taken) << c.at.x << "," << c.at.y;
        // Ends the touch, so that the next case does not meet a view still tracking this one.
        view->onTouchCancelled(t.get(), nullptr);
    }
}

TEST_F(ScrollViewTest, OwnListenerCanSwallowOrPassTouches) {
    int below = 0;
    auto under = TouchListener::create();
    under->onTouchBegan = [&](Touch*, Event*) {
        ++below;
        return true;
    };
    events()->addListenerWithFixedPriority(under, 1);  // after every scene-graph listener
    // The count runs on through the whole test: a swallowed tap leaves it at 0, a passed one makes
    // it 1, and with touch disabled the view no longer stops the tap, which makes it 2.
    tap(Vec2(150, 150));
    EXPECT_EQ(below, 0);
    view->setSwallowTouches(false);
    tap(Vec2(150, 150));
    EXPECT_EQ(below, 1);
    view->setSwallowTouches(true);
    view->setTouchEnabled(false);
    tap(Vec2(150, 150));
    EXPECT_EQ(below, 2);
}

TEST_F(ScrollViewTest, BouncingDecidesWhetherADragMayPassTheEnds) {
    for (bool bounce : {false, true}) {
        view->setBounceable(bounce);
        view->setContentOffset(view->maxContainerOffset());  // at the bottom end already
        down(Vec2(200, 150));
        // Ten moves of 20 ask for 200 past the end. Without bouncing the offset stays 0; with it
        // the offset must lie strictly between 0 and 200, and the 30 frames after the release must
        // bring it back.
        for (int y = 170; y <= 350; y += 20) {
            step();
            move(Vec2(200, float(y)));
        }
        if (bounce) {
            EXPECT_GT(view->getContentOffset().y, 0) << "a bouncing view follows past its end";
            EXPECT_LT(view->getContentOffset().y, 200) << "... with resistance";
        } else {
            EXPECT_EQ(view->getContentOffset().y, 0);
        }
        up(Vec2(200, 350));
        step(30);
        EXPECT_EQ(view->getContentOffset(), Vec2(0, 0)) << "bounce " << bounce;
        EXPECT_FALSE(view->isAnimating());
    }
}

TEST_F(ScrollViewTest, AFlungViewGlidesOnAndComesToRestWithinLimits) {
    view->setContentOffset(view->minContainerOffset());
    down(Vec2(200, 110));
    // Six moves of 40 in six frames bring the offset from -700 to -460, and the finger is still
    // moving at release, which is what starts the glide. The lift at 350 equals the last move, 110
    // + 240, so it adds no distance.
    for (int i = 1; i <= 6; ++i) {
        step();
        move(Vec2(200, 110.0f + 40.0f * float(i)));
    }
    float atRelease = view->getContentOffset().y;
    up(Vec2(200, 350));
    step(5);
    EXPECT_GT(view->getContentOffset().y, atRelease) << "a fast release keeps the content moving";
    step(600);
    EXPECT_FALSE(view->isAnimating());
    Vec2 rest = view->getContentOffset();
    EXPECT_GE(rest.y, view->minContainerOffset().y);
    EXPECT_LE(rest.y, view->maxContainerOffset().y);
}

TEST_F(ScrollViewTest, ANewTouchStopsAGlide) {
    view->setContentOffset(view->minContainerOffset());
    view->setContentOffsetInDuration(Vec2(0, 0), 1.0f);
    step(10);
    float y = view->getContentOffset().y;
    // After 10 of the 60 frames the offset is near -583; the touch alone must freeze it there,
    // with no drag needed.
    down(Vec2(200, 200));
    step(10);
    EXPECT_EQ(view->getContentOffset().y, y);
    up(Vec2(200, 200));
}

TEST_F(ScrollViewTest, ZoomScalesTheContainerAndTellsTheDelegate) {
    view->setZoomScale(0.25f);  // 1000 tall content becomes 250: shorter than the view
    EXPECT_EQ(delegate.zooms, 1);
    EXPECT_EQ(view->getZoomScale(), 0.25f);
    // The short-content rule applies after zooming too: 300 - 250 = 50 keeps the content at the
    // top edge.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 50));
}

// Notes each clip rectangle and the clip depth at each draw, then passes the call on, because the
// base class keeps the depth that getClipDepth reports.
class ClipRecorder : public NullRenderer {
public:
    void pushClip(const Rect& rect) override {
        clips.push_back(rect);
        NullRenderer::pushClip(rect);
    }
    void drawQuads(Texture* t, const Quad* q, size_t n, BlendMode b) override {
        depthAtDraw.push_back(getClipDepth());
        NullRenderer::drawQuads(t, q, n, b);
    }
    std::vector<Rect> clips;
    std::vector<int> depthAtDraw;
};

TEST_F(ScrollViewTest, ContentIsDrawnClippedToTheViewRectangle) {
    RefPtr<Image> img = Image::create(10, 10);
    auto inside = Sprite::createWithTexture(Texture::create(*img));
    view->addChild(inside.get());
    auto outside = Sprite::createWithTexture(Texture::create(*img));
    scene->addChild(outside.get());
    holder->setScale(2);  // the clip follows the view's world transform
    ClipRecorder r;
    r.beginFrame();
    scene->visit(r, AffineTransform::identity(), 0);
    r.endFrame();
    ASSERT_EQ(r.clips.size(), 1u);
    // The view's position (100, 100) and size 200 x 300 double under the holder's scale. Depth 0
    // after the frame shows that the push had its pop, and depths 1 then 0 show that the clip
    // ended before the sibling was drawn.
    EXPECT_EQ(r.clips[0], Rect(200, 200, 400, 600));
    EXPECT_EQ(r.getClipDepth(), 0);
    ASSERT_EQ(r.depthAtDraw.size(), 2u);
    EXPECT_EQ(r.depthAtDraw[0], 1);  // the sprite inside the view
    EXPECT_EQ(r.depthAtDraw[1], 0);
}

}  // namespace
}  // namespace petal::test
