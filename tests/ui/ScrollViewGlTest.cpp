// The scroll view's clipping drawn for real: headless on SDL's OpenGL renderer, checked at chosen
// pixels of the frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "core/Director.h"
#include "render/Image.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/sdl/SdlRenderer.h"
#include "ui/ScrollView.h"

namespace petal::test {
namespace {

constexpr int kW = 200, kH = 200;

RefPtr<Texture> solid(int w, int h, Color4B c) {
    RefPtr<Image> img = Image::create(w, h);
    for (size_t i = 0; i < img->getDataLen(); i += 4) {
        img->getData()[i] = c.r;
        img->getData()[i + 1] = c.g;
        img->getData()[i + 2] = c.b;
        img->getData()[i + 3] = c.a;
    }
    return Texture::create(*img);
}

// Pixel at world point (x, y) of a top-row-first frame.
Color4B at(const Image& img, int x, int y) {
    const uint8_t* p = img.pixelAt(x, img.getHeight() - 1 - y);
    return Color4B{p[0], p[1], p[2], p[3]};
}

bool isColor(Color4B got, Color4B want) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(got.r, want.r) <= 3 && d(got.g, want.g) <= 3 && d(got.b, want.b) <= 3;
}

class ScrollViewGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setWinSize(Size(kW, kH));
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Video and the GL library stay loaded for the whole process (unloading Mesa would hide
        // its one-time allocations from the leak checker).
        static bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)video;
        r = createHeadlessRenderer(kW, kH);
        ASSERT_TRUE(r);
    }
    void TearDown() override {
        r.reset();
        Director::getInstance()->reset();
    }
    RefPtr<Image> frame(Node* root) {
        r->beginFrame();
        root->visit(*r, AffineTransform::identity(), 0);
        RefPtr<Image> img = r->readPixels();
        r->endFrame();
        return img;
    }
    std::unique_ptr<SdlRenderer> r;
};

TEST_F(ScrollViewGlTest, ContentOutsideTheViewIsNotDrawnAndScrollingMovesIt) {
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    auto root = Node::create();
    auto view = ScrollView::create(Size(100, 80));
    view->setPosition(Vec2(50, 60));  // the view: world x 50..150, y 60..140
    view->setDirection(ScrollView::Direction::Vertical);
    view->setContentSize(Size(100, 400));
    root->addChild(view.get());
    // A red sheet much larger than the view, with a green mark on it.
    auto sheet = Sprite::createWithTexture(solid(300, 400, red));
    sheet->setAnchorPoint(Vec2(0, 0));
    sheet->setPosition(Vec2(-100, 0));
    view->addChild(sheet.get());
    auto mark = Sprite::createWithTexture(solid(20, 20, green));
    mark->setAnchorPoint(Vec2(0, 0));
    mark->setPosition(Vec2(40, 100));  // content y 100..120
    view->addChild(mark.get());

    view->setContentOffset(Vec2(0, -60));  // content y 60..140 shows; the mark at world y 100..120
    RefPtr<Image> img = frame(root.get());
    ASSERT_TRUE(img);
    EXPECT_TRUE(isColor(at(*img, 55, 65), red)) << "inside the view";
    EXPECT_TRUE(isColor(at(*img, 100, 110), green)) << "the mark";
    EXPECT_TRUE(isColor(at(*img, 45, 100), black)) << "left of the view";
    EXPECT_TRUE(isColor(at(*img, 155, 100), black)) << "right of the view";
    EXPECT_TRUE(isColor(at(*img, 100, 55), black)) << "below the view";
    EXPECT_TRUE(isColor(at(*img, 100, 145), black)) << "above the view";

    view->setContentOffset(Vec2(0, -100));  // the mark moves down by 40: world y 60..80
    img = frame(root.get());
    ASSERT_TRUE(img);
    EXPECT_TRUE(isColor(at(*img, 100, 70), green));
    EXPECT_TRUE(isColor(at(*img, 100, 110), red));

    view->setContentOffset(Vec2(0, -130));  // the mark now lies at world y 30..50, below the view
    img = frame(root.get());
    EXPECT_TRUE(isColor(at(*img, 100, 62), red));
    EXPECT_TRUE(isColor(at(*img, 100, 40), black));
}

}  // namespace
}  // namespace petal::test
