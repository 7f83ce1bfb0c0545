// Fitting layouts to the window: the scale functions, every alignment and scaling, and the
// on-screen scale and visibility of nodes.
#include <gtest/gtest.h>

#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

// Checks how a node is scaled and placed in a 1080 x 1920 window, set up without the art pack.
// Most tests write a small JSON layout under a .csb name, load it through MivoReaderManager with
// an alignment, a scale mode and a design size, then read scale and position back from the node.
// The scale is settled first, because the position is worked out from the design size times that
// scale. The last tests build a node tree by hand for the ancestor walks and ask for a layout that
// does not exist.
class FittingTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameBootOptions o;
        o.width = 1080;
        o.height = 1920;
        o.useArtPack = false;
        setUpPlatform(o);
    }
    MivoScreenManager* screen() { return MivoScreenManager::getInstance(); }
};

TEST_F(FittingTest, ScaleFunctionsOnA1080x1920Screen) {
    // The width ratio is 1080 / 768 = 1.40625 and the height ratio 1920 / 1280 = 1.5. The big
    // scale is the larger of the two and covers the window; the small one is the lesser and fits
    // inside it.
    EXPECT_FLOAT_EQ(screen()->getScreenBigScale(768, 1280), 1.5f);
    EXPECT_FLOAT_EQ(screen()->getScreenSmallScale(768, 1280), 1.40625f);
    EXPECT_FLOAT_EQ(screen()->getScreenFullScaleX(768), 1.40625f);
    EXPECT_FLOAT_EQ(screen()->getScreenFullScaleY(1280), 1.5f);
    // The narrower dialog size gives 1080 / 680 = 1.588 against 1920 / 1024 = 1.875, so the width
    // ratio is again the smaller.
    EXPECT_FLOAT_EQ(screen()->getScreenSmallScale(680, 1024), std::min(1080.0f / 680, 1920.0f / 1024));
}

TEST_F(FittingTest, StageBackgroundAndForegroundPlacement) {
    writeLayout("bg.csb", R"({"kind": "node", "name": "bg"})");
    // At 1.5 the design is 1152 wide and 1920 high. Centring gives x = (1080 - 1152) / 2 = -36, so
    // 36 pixels hang over on each side, and y = 0.
    auto bg = MivoReaderManager::getNodeFromLayvo("bg.csb", ALIGN_CENTER, SCALE_BIG, 768, 1280);
    ASSERT_NE(bg, nullptr);
    EXPECT_FLOAT_EQ(bg->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(bg->getPositionX(), -36.0f);
    EXPECT_FLOAT_EQ(bg->getPositionY(), 0.0f);

    // At 1.40625 the design is exactly 1080 wide and 1800 high; bottom alignment keeps y at 0 and
    // leaves the spare 120 pixels at the top.
    auto fg = MivoReaderManager::getNodeFromLayvo("bg.csb", ALIGN_CENTER_BOTTOM, SCALE_SMALL, 768, 1280);
    ASSERT_NE(fg, nullptr);
    EXPECT_FLOAT_EQ(fg->getScaleX(), 1.40625f);
    EXPECT_FLOAT_EQ(fg->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(fg->getPositionY(), 0.0f);
}

TEST_F(FittingTest, EveryAlignment) {
    // The position stored in the file is replaced.
    writeLayout("n.csb", R"({"kind": "node", "name": "n", "position": [11, 22], "scale": [0.5, 0.25]})");
    const float W = 1080, H = 1920, w = 400, h = 500;
    // After SCALE_FULL_X (uniform W / 400 = 2.7) the placed size is 1080 x 1350.
    const float pw = 1080, ph = 1350;
    // As pw equals W, the expected x is 0 throughout and y tells the cases apart: 0 at the bottom,
    // 285 in the middle, 570 at the top. ALIGN_NONE and the unknown value 42 also give (0, 0), not
    // the file's (11, 22).
    struct Case {
        ALIGNTYPE align;
        float x, y;
    } cases[] = {
        {ALIGN_NONE, 0, 0},
        {ALIGN_CENTER, (W - pw) * 0.5f, (H - ph) * 0.5f},
        {ALIGN_LEFT_BOTTOM, 0, 0},
        {ALIGN_LEFT_TOP, 0, H - ph},
        {ALIGN_LEFT_CENTER, 0, (H - ph) * 0.5f},
        {ALIGN_CENTER_TOP, (W - pw) * 0.5f, H - ph},
        {ALIGN_RIGHT_BOTTOM, W - pw, 0},
        {ALIGN_RIGHT_TOP, W - pw, H - ph},
        {ALIGN_RIGHT_CENTER, W - pw, (H - ph) * 0.5f},
        {ALIGN_CENTER_BOTTOM, (W - pw) * 0.5f, 0},
        {static_cast<ALIGNTYPE>(42), 0, 0},
    };
    for (const auto& c : cases) {
        auto n = MivoReaderManager::getNodeFromLayvo("n.csb", c.align, SCALE_FULL_X, w, h);
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(n->getPositionX(), c.x, 1e-3) << c.align;
        EXPECT_NEAR(n->getPositionY(), c.y, 1e-3) << c.align;
    }
}

TEST_F(FittingTest, ScaleFullUsesEachAxisOwnScale) {
    writeLayout("n.csb", R"({"kind": "node", "name": "n"})");
    auto n = MivoReaderManager::getNodeFromLayvo("n.csb", ALIGN_RIGHT_TOP, SCALE_FULL, 600, 800);
    ASSERT_NE(n, nullptr);
    // Each axis fills the window by itself: 1080 / 600 = 1.8 and 1920 / 800 = 2.4.
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.8f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 2.4f);
    // Placed size 1080 x 1920: right-top is the origin.
    EXPECT_NEAR(n->getPositionX(), 0.0f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-3);

    auto c = MivoReaderManager::getNodeFromLayvo("n.csb", ALIGN_CENTER, SCALE_FULL, 1200, 800);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(c->getScaleY(), 2.4f);
    EXPECT_NEAR(c->getPositionX(), 0.0f, 1e-3);
    EXPECT_NEAR(c->getPositionY(), 0.0f, 1e-3);
}

TEST_F(FittingTest, OtherScalesAndTheFileScale) {
    writeLayout("n.csb", R"({"kind": "node", "name": "n", "scale": [0.5, 0.25]})");
    // SCALE_NONE and an unknown mode keep the file's scale; the other modes replace both axes with
    // one uniform value.
    struct Case {
        SCALETYPE scale;
        float sx, sy;
    } cases[] = {
        {SCALE_NONE, 0.5f, 0.25f},
        {SCALE_BIG, 1.5f, 1.5f},
        {SCALE_SMALL, 1.40625f, 1.40625f},
        {SCALE_FULL_X, 1.40625f, 1.40625f},
        {SCALE_FULL_Y, 1.5f, 1.5f},
        {static_cast<SCALETYPE>(9), 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        // Right alignment makes x depend on the resulting scale: 0.5 gives 1080 - 384 = 696, while
        // 1.5 gives 1080 - 1152 = -72.
        auto n = MivoReaderManager::getNodeFromLayvo("n.csb", ALIGN_RIGHT_BOTTOM, c.scale, 768, 1280);
        ASSERT_NE(n, nullptr);
        EXPECT_FLOAT_EQ(n->getScaleX(), c.sx) << c.scale;
        EXPECT_FLOAT_EQ(n->getScaleY(), c.sy) << c.scale;
        EXPECT_NEAR(n->getPositionX(), 1080 - c.sx * 768, 1e-3) << c.scale;  // placement uses the scale read back
    }
}

TEST_F(FittingTest, ScreenNodeScaleAndVisibility) {
    auto root = Node::create();
    auto mid = Node::create();
    auto leaf = Node::create();
    root->setScale(2.0f, 3.0f);
    mid->setScale(0.5f, 0.25f);
    leaf->setScale(1.5f, 2.0f);
    root->addChild(mid.get());
    mid->addChild(leaf.get());
    // The result multiplies the node's own scale by those of its ancestors: 2 x 0.5 x 1.5 across
    // and 3 x 0.25 x 2 up, both 1.5.
    EXPECT_FLOAT_EQ(screen()->getScreenNodeScaleX(leaf.get()), 1.5f);
    EXPECT_FLOAT_EQ(screen()->getScreenNodeScaleY(leaf.get()), 1.5f);

    leaf->setVisible(false);
    EXPECT_TRUE(screen()->getScreenNodeVisible(leaf.get()));  // its own visibility is not examined
    EXPECT_TRUE(screen()->getScreenNodeVisible(root.get()));  // no parent
    root->setVisible(false);
    // Visibility is looked up through the ancestors, so hiding the root hides the leaf two levels
    // down, while the root itself still counts as visible.
    EXPECT_FALSE(screen()->getScreenNodeVisible(leaf.get()));
    EXPECT_TRUE(screen()->getScreenNodeVisible(root.get()));
}

TEST_F(FittingTest, MissingLayoutGivesNullAndOneLogLine) {
    EXPECT_EQ(MivoReaderManager::getNodeFromLayvo("nowhere.csb", ALIGN_CENTER, SCALE_BIG, 768, 1280), nullptr);
    // A repeated request fails in the same way but adds no second log line.
    EXPECT_EQ(MivoReaderManager::getNodeFromLayvo("nowhere.csb", ALIGN_CENTER, SCALE_BIG, 768, 1280), nullptr);
    EXPECT_EQ(countLogs("cannot load layout nowhere.csb"), 1u);
}

}  // namespace
