/*
 * Follows a fade that removes a grid's tiles from the top right to the bottom left, from the scale
 * of a single tile up to rendered pixels. The action is either stepped by hand after
 * startWithTarget, which makes elapsed time explicit, or run by the Director's frames. Progress is
 * judged by the number of visible tiles, by the scales of opposite corners and by the colour of
 * chosen pixels.
 */
#include <gtest/gtest.h>

#include "RenderTestUtil.h"
#include "core/Action.h"
#include "core/Director.h"
#include "render/GridNode.h"
#include "render/Sprite.h"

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
    // 89 steps of 1/60 s come to about 1.483 s, so the fade must still be unfinished after the
    // loop, with at least one tile showing.
    for (int frame = 0; frame < 89; ++frame) {  // just short of 1.5 s
        fade->step(dt);
        int visible = grid->getVisibleTileCount();
        EXPECT_LE(visible, lastVisible);  // tile by tile, never back
        lastVisible = visible;
        // The top-right tile is always at least as far gone as the bottom-left one.
        EXPECT_LE(grid->getTileScale(7, 7), grid->getTileScale(0, 0));
        // Remembers whether the corners ever differed in the right direction; equal scales on
        // every frame would satisfy the check above but not this.
        if (grid->getTileScale(7, 7) < 1 && grid->getTileScale(0, 0) == 1) topRightFirst = true;
    }
    EXPECT_TRUE(topRightFirst);
    EXPECT_FALSE(fade->isDone());
    EXPECT_GT(grid->getVisibleTileCount(), 0);
    fade->step(dt);
    fade->step(dt);
    EXPECT_TRUE(fade->isDone());
    EXPECT_EQ(grid->getVisibleTileCount(), 0);
}

// Progress 0 and 1 are tested as well as the middle: every fade has to start from whole tiles and
// end with even the last corner at exactly 0.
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
    for (int i = 0; i < 45; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    int mid = grid->getVisibleTileCount();
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 64);
    // Brings the total to 95 frames, about 1.58 s, a few more than the 90 that 1.5 s needs, so
    // rounding cannot leave a tile behind.
    for (int i = 0; i < 50; ++i) Director::getInstance()->stepFrame(1.0f / 60.0f);
    EXPECT_EQ(grid->getVisibleTileCount(), 0);
    Director::getInstance()->reset();
}

TEST(GridNodeGlTest, CoverDisappearsFromTheTopRightCorner) {
    constexpr int W = 80, H = 80;
    Director::getInstance()->reset();
    Director::getInstance()->setWinSize(Size(W, H));
    auto r = test::makeHeadless(W, H);
    ASSERT_TRUE(r);
    auto grid = GridNode::create();
    auto cover = Sprite::createWithTexture(Texture::create(*solidImage(W, H, {255, 255, 255, 255})));
    // Anchored at its corner with no position set, the 80 x 80 cover fills the window exactly, so
    // black can only show where a tile has shrunk or gone.
    cover->setAnchorPoint(Vec2(0, 0));
    grid->addChild(cover.get());
    // Draws the grid without a scene and reads the pixels while the frame is still open.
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
    // Half of the 1 s fade, the same progress at which the formula test expects 0 for tile (7, 7)
    // and 1 for tile (0, 0).
    fade->step(0.5f);
    img = draw();
    EXPECT_TRUE(near(worldPixel(*img, 75, 75), black));  // top-right tile gone
    EXPECT_TRUE(near(worldPixel(*img, 1, 1), white));    // bottom-left tile whole
    // A shrinking tile shows its own part of the cover, centred.
    fade->step(0.5f);
    img = draw();
    EXPECT_TRUE(near(worldPixel(*img, 4, 4), black));
    EXPECT_TRUE(near(worldPixel(*img, 40, 40), black));
}

}  // namespace
}  // namespace petal
