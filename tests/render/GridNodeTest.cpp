/*
 * Checks a tile-by-tile fade as a bare scale formula, as an action stepped by hand, as an action
 * driven by the Director, and as pixels read back from a headless renderer. Starting the action
 * gives the node its grid; each step then changes tile scales, which the tests query or see drawn.
 * A last test counts draw calls on a null renderer to pin down when the node repaints its
 * off-screen copy. The Director is one shared instance, so the tests that use it reset it first.
 */
#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "core/Action.h"
#include "core/ActionManager.h"
#include "core/Director.h"
#include "render/GridNode.h"
#include "render/Sprite.h"
#include "render/null/NullRenderer.h"

namespace petal {
namespace {

using test::near;
using test::solidImage;
using test::worldPixel;

TEST(TileFadeOutTest, HidesTilesFromTopRightToBottomLeftWithinItsDuration) {
    auto grid = GridNode::create();
    auto fade = TileFadeOut::create(1.5f, 8, 8);
    ASSERT_TRUE(fade);
    fade->startWithTarget(grid.get());
    ASSERT_TRUE(grid->hasGrid());
    EXPECT_EQ(grid->getVisibleTileCount(), 64);

    int lastVisible = 64;
    bool topRightFirst = false;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 89; ++frame) {  // just short of 1.5 s
        fade->step(dt);
        int visible = grid->getVisibleTileCount();
        EXPECT_LE(visible, lastVisible);  // tile by tile, never back
        lastVisible = visible;
        // The top-right tile is always at least as far gone as the bottom-left one.
        EXPECT_LE(grid->getTileScale(7, 7), grid->getTileScale(0, 0));
        // The comparison above would also hold if all tiles shrank together; this asks for a frame
        // where the top right has begun to go and the bottom left is still whole.
        if (grid->getTileScale(7, 7) < 1 && grid->getTileScale(0, 0) == 1) topRightFirst = true;
    }
    EXPECT_TRUE(topRightFirst);
    EXPECT_FALSE(fade->isDone());
    EXPECT_GT(grid->getVisibleTileCount(), 0);
    // Two steps, not one: ninety floats of 1/60 need not add up to 1.5, while 91 of them, about
    // 1.517 s, pass it.
    fade->step(dt);
    fade->step(dt);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(grid->getVisibleTileCount(), 0);
}

// The formula takes column, row, grid size and progress from 0 to 1, so no node or clock is
// needed. Equality is exact because a finished tile must reach 0, not a thin sliver.
TEST(TileFadeOutTest, HalfwayTheTopRightIsGoneAndTheBottomLeftWhole) {
    EXPECT_EQ(TileFadeOut::tileScaleAt(7, 7, 8, 8, 0.5f), 0.0f);
    EXPECT_EQ(TileFadeOut::tileScaleAt(0, 0, 8, 8, 0.5f), 1.0f);
    EXPECT_EQ(TileFadeOut::tileScaleAt(0, 0, 8, 8, 1.0f), 0.0f);
    EXPECT_EQ(TileFadeOut::tileScaleAt(3, 3, 8, 8, 0.0f), 1.0f);
    // Tiles on one anti-diagonal go together.
    EXPECT_EQ(TileFadeOut::tileScaleAt(2, 5, 8, 8, 0.4f), TileFadeOut::tileScaleAt(5, 2, 8, 8, 0.4f));
}

TEST(TileFadeOutTest, RunsThroughTheDirectorAndIgnoresPlainNodes) {
    Director::getInstance()->reset();
    auto scene = Scene::create();
    auto grid = GridNode::create();
    scene->addChild(grid.get());
    Director::getInstance()->runWithScene(scene);
    grid->runAction(TileFadeOut::create(1.5f, 8, 8));
    auto plain = Node::create();
    scene->addChild(plain.get());
    plain->runAction(TileFadeOut::create(0.5f, 8, 8));  // not a grid node: nothing happens
    // 45 frames are 0.75 s, half the grid's fade, so some tiles but not all are gone. The plain
    // node's 0.5 s fade has run its whole course by then.
    for (int i = 0; i < 45; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    int mid = grid->getVisibleTileCount();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 64);
    for (int i = 0; i < 50; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    EXPECT_EQ(grid->getVisibleTileCount(), 0);
    Director::getInstance()->reset();
}

// 8 x 8 tiles over 80 x 80 pixels are 10 pixels wide, so (75, 75) lies in tile (7, 7), and both
// (4, 4) and (1, 1) in tile (0, 0).
TEST(GridNodeGlTest, CoverDisappearsFromTheTopRightCorner) {
    constexpr int W = 80, H = 80;
    Director::getInstance()->reset();
    Director::getInstance()->setWinSize(Size(W, H));
    auto r = test::makeHeadless(W, H);
    ASSERT_TRUE(r);
    auto grid = GridNode::create();
    auto cover = Sprite::createWithTexture(Texture::create(*solidImage(W, H, {255, 255, 255, 255})));
    cover->setAnchorPoint(Vec2(0, 0));
    grid->addChild(cover.get());
    auto draw = [&] {
        r->beginFrame();
        grid->visit(*r, AffineTransform::identity(), 0);
        auto img = r->readPixels();
        r->endFrame();
        return img;
    };
    const Color4B white{255, 255, 255, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(near(worldPixel(*draw(), 75, 75), white));  // no grid: drawn as is

    auto fade = TileFadeOut::create(1.0f, 8, 8);
    fade->startWithTarget(grid.get());
    auto img = draw();
    EXPECT_TRUE(near(worldPixel(*img, 75, 75), white));  // all tiles whole at the start
    EXPECT_TRUE(near(worldPixel(*img, 4, 4), white));
    fade->step(0.5f);
    img = draw();
    EXPECT_TRUE(near(worldPixel(*img, 75, 75), black));  // top-right tile gone
    // Pixel (1, 1) is near the tile's corner, which a centred shrink uncovers early, so white here
    // means the tile has not begun to shrink.
    EXPECT_TRUE(near(worldPixel(*img, 1, 1), white));    // bottom-left tile whole
    // A shrinking tile shows its own part of the cover, centred.
    fade->step(0.5f);
    img = draw();
    EXPECT_TRUE(near(worldPixel(*img, 4, 4), black));
    EXPECT_TRUE(near(worldPixel(*img, 40, 40), black));
}

// How often the subtree is drawn off-screen, frame by frame, with a cached or an uncached copy.
TEST(GridNodeTest, DrawsItsCopyOnlyWhenShownAndCachedOnlyWhenItsContentChanges) {
    Director::getInstance()->reset();
    auto scene = Scene::create();
    auto grid = GridNode::create();
    auto child = Sprite::createWithTexture(Texture::create(*solidImage(8, 8, {255, 255, 255, 255})));
    grid->addChild(child.get());
    scene->addChild(grid.get());
    Director::getInstance()->runWithScene(scene);
    NullRenderer r(Size{80, 80});
    // One frame: the number of draws into the off-screen copy and onto the window.
    auto frame = [&](bool hidden, int& offscreen, int& window) {
        r.setFrameHidden(hidden);
        r.beginFrame();
        scene->visit(r, AffineTransform::identity(), 0);
        offscreen = window = 0;
        // A draw call with a target went into the copy, one without went to the window; the
        // conditional picks which counter to raise.
        for (const auto& c : r.getDrawCalls()) (c.target ? offscreen : window)++;
        r.endFrame();
    };
    // The text is a trigger as well as a label: the loop compares it to decide what to change, so
    // a row renamed only here loses its action.
    struct Step {
        const char* what;
        bool hidden;
        int offscreen, window;
    };
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "uncached");
        grid->setContentCached(cached);
        grid->setGrid(4, 4);
        // Repaints of the copy expected when nothing has changed since the last one. The window
        // count stays 1 on shown frames, so all 16 tiles go out in a single draw.
        const int again = cached ? 0 : 1;
        const Step steps[] = {
            {"first shown frame", false, 1, 1},
            {"second shown frame", false, again, 1},
            {"hidden frame", true, 0, 0},
            {"shown after hidden", false, again, 1},
            {"child starts a fade", true, 0, 0},
            {"fade running", false, 1, 1},
            {"fade ended in the frame before", false, 1, 1},
            {"at rest again", false, again, 1},
            {"moved", false, 1, 1},
            {"invalidated", false, 1, 1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            if (std::string(s.what) == "child starts a fade") child->runAction(FadeTo::create(3.0f / 60.0f, 10));
            if (std::string(s.what) == "moved") grid->setPosition(Vec2(1, 0));
            if (std::string(s.what) == "invalidated") grid->invalidateContent();
            // The row's change comes first, then 1/60 s of actions, then the drawing. The 3/60 s
            // fade so spans the hidden row and the two after it, which expect a repaint even when
            // cached.
            Director::getInstance()->getActionManager()->update(1.0f / 60.0f);
            int offscreen = 0, window = 0;
            frame(s.hidden, offscreen, window);
            EXPECT_EQ(offscreen, s.offscreen);
            EXPECT_EQ(window, s.window);
        }
        // Without this the second pass would set the position the node already has, and its
        // "moved" row would move nothing.
        grid->setPosition(Vec2(0, 0));
    }
    Director::getInstance()->reset();
}

}  // namespace
}  // namespace petal
