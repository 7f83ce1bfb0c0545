// The scroll view's clipping drawn for real: headless on SDL's OpenGL renderer, checked at chosen
// pixels of the frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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


// Frames of a scroll view whose content is kept in a target of its own, against the same frames
// drawn whole (the content drawn every frame): within 2 of each channel (the content is blended
// into the target and the target over what lies below, in 8 bits).
class KeptScrollContentGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setWinSize(Size(kW, kH));
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        static bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)video;
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // The scene: a gradient behind a 120 x 100 view at (30, 40) of a 100 x 1500 content: bands of
    // patterned sprites, some translucent, one tinted, one turned.
    struct Scene {
        RefPtr<Node> root;
        RefPtr<ScrollView> view;
        std::vector<RefPtr<Sprite>> sprites;
    };
    static RefPtr<Texture> pattern(int w, int h, int seed, uint8_t alpha) {
        RefPtr<Image> img = Image::create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img->getData() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                p[0] = uint8_t(x * 9 + seed * 40), p[1] = uint8_t(y * 7 + seed * 13), p[2] = uint8_t((x ^ y) * 5);
                p[3] = (x + y) % 7 == 0 ? 0 : alpha;
            }
        return Texture::create(*img);
    }
    static Scene build() {
        Scene s;
        s.root = Node::create();
        auto back = Sprite::createWithTexture(pattern(kW, kH, 9, 255));
        back->setAnchorPoint(Vec2(0, 0));
        s.root->addChild(back.get());
        s.view = ScrollView::create(Size(120, 100));
        s.view->setPosition(Vec2(30, 40));
        s.view->setDirection(ScrollView::Direction::Vertical);
        s.view->setContentKept(true);
        s.view->setContentSize(Size(120, 1500));
        s.root->addChild(s.view.get());
        for (int i = 0; i < 30; ++i) {
            auto sp = Sprite::createWithTexture(pattern(30 + i % 4 * 10, 24 + i % 3 * 9, i, i % 3 == 0 ? 140 : 255));
            sp->setAnchorPoint(Vec2(0, 0));
            sp->setPosition(Vec2(float(5 + i % 5 * 17), float(10 + i * 49) + 0.25f * float(i % 4)));
            if (i % 7 == 3) sp->setColor(Color3B{255, 120, 60});
            if (i == 11) sp->setRotation(30);
            s.view->addChild(sp.get());
            s.sprites.push_back(sp);
        }
        // An opaque card over some of them (what it hides is left out of the target), a translucent
        // one over it.
        for (int i = 0; i < 2; ++i) {
            auto card = Sprite::createWithTexture(solid(90, 70, i == 0 ? Color4B{30, 60, 200, 255} : Color4B{250, 250, 20, 120}));
            card->setAnchorPoint(Vec2(0, 0));
            card->setPosition(Vec2(float(10 + 15 * i), float(200 + 20 * i)));
            s.view->addChild(card.get());
            s.sprites.push_back(card);
        }
        s.view->setContentOffset(s.view->minContainerOffset());
        return s;
    }
    // Each step changes the scene, then a frame is drawn.
    using Step = std::function<void(Scene&)>;
    std::vector<RefPtr<Image>> run(bool keep, const std::vector<std::pair<std::string, Step>>& steps,
                                   size_t* keptBytes = nullptr) {
        SdlRendererOptions o;
        o.keepScrollContent = keep;
        auto r = createHeadlessRenderer(kW, kH, o);
        EXPECT_TRUE(r);
        std::vector<RefPtr<Image>> frames;
        if (!r) return frames;
        Scene s = build();
        for (const auto& step : steps) {
            step.second(s);
            r->beginFrame();
            s.root->visit(*r, AffineTransform::identity(), 0);
            frames.push_back(r->readPixels());
            r->endFrame();
            if (keptBytes) *keptBytes = std::max(*keptBytes, s.view->getKeptContentBytes());
        }
        return frames;
    }
    static int maxDifference(const Image& a, const Image& b) {
        int worst = 0;
        for (size_t i = 0; i < a.getDataLen() && i < b.getDataLen(); ++i)
            worst = std::max(worst, std::abs(int(a.getData()[i]) - int(b.getData()[i])));
        return worst;
    }
    void compare(const std::vector<std::pair<std::string, Step>>& steps) {
        size_t bytes = 0;
        auto kept = run(true, steps, &bytes);
        auto whole = run(false, steps);
        ASSERT_EQ(kept.size(), steps.size());
        ASSERT_EQ(whole.size(), steps.size());
        // The target: the view's 120 columns and its 100 rows with half of them again as margin.
        EXPECT_EQ(bytes, size_t(120 * 150 * 4));
        for (size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(kept[i] && whole[i]) << steps[i].first;
            EXPECT_LE(maxDifference(*kept[i], *whole[i]), 2) << steps[i].first;
        }
    }
    static Step scrollBy(float dy) {
        return [dy](Scene& s) { s.view->setContentOffset(s.view->getContentOffset() + Vec2(0, dy)); };
    }
};

TEST_F(KeptScrollContentGlTest, ScrolledFramesMatchFramesDrawnWhole) {
    std::vector<std::pair<std::string, Step>> steps = {
        {"the top", [](Scene&) {}},
        {"down 10", scrollBy(10)},
        {"down 23", scrollBy(23)},
        {"back up 20 (rows still held)", scrollBy(-20)},
        {"at rest", [](Scene&) {}},
        {"a fractional offset", scrollBy(7.5f)},
        {"down 40 at that phase", scrollBy(40)},
        {"a jump past the target", scrollBy(700)},
        {"back to the top", [](Scene& s) { s.view->setContentOffset(s.view->minContainerOffset()); }},
    };
    // The ring wraps: down past its 150 rows a few times, in steps of 30.
    for (int i = 0; i < 20; ++i) steps.emplace_back("down 30, #" + std::to_string(i), scrollBy(30));
    for (int i = 0; i < 8; ++i) steps.emplace_back("up 45, #" + std::to_string(i), scrollBy(-45));
    compare(steps);
}

TEST_F(KeptScrollContentGlTest, ContentChangesShowWhereTheyHappen) {
    // Sprite 3 lies at content y 157..181 (in view), sprite 5 at 255..288 (above it, in rows the
    // target still holds once they have been in view): changed there, and in view; at rest (drawn
    // as it comes) and while the view scrolls by a few pixels (drawn again in the target).
    auto near = [](Scene& s) { s.view->setContentOffset(Vec2(0, -150)); };  // content y 150..250 shows
    auto added = [](Scene& s) {
        auto sp = Sprite::createWithTexture(pattern(40, 40, 21, 200));
        sp->setAnchorPoint(Vec2(0, 0));
        sp->setPosition(Vec2(60, 230));
        s.view->addChild(sp.get());
    };
    auto updated = [](Scene& s) {
        RefPtr<Image> img = Image::create(40, 42);
        for (size_t i = 0; i < img->getDataLen(); ++i) img->getData()[i] = uint8_t(i * 3 + 1);
        for (size_t i = 3; i < img->getDataLen(); i += 4) img->getData()[i] = 255;
        const_cast<Texture*>(s.sprites[5]->getTexture())->update(*img);
    };
    const std::vector<std::pair<std::string, Step>> changes = {
        {"a sprite in view tinted", [](Scene& s) { s.sprites[3]->setColor(Color3B{40, 255, 90}); }},
        {"a held sprite above the view moved", [](Scene& s) { s.sprites[5]->setPosition(Vec2(50, 262)); }},
        {"a held sprite faded", [](Scene& s) { s.sprites[5]->setOpacity(90); }},
        {"scrolled to show it", scrollBy(-60)},
        {"a sprite added in view", added},
        {"a sprite removed", [](Scene& s) { s.sprites[4]->removeFromParent(); }},
        {"a picture updated in place", updated},
    };
    std::vector<std::pair<std::string, Step>> steps = {
        {"near the changes", near},
        {"up 40: sprite 5 in view", scrollBy(-40)},
        {"back down 40: its rows held above the view", scrollBy(40)},
    };
    for (const auto& c : changes) steps.push_back(c);
    // Again from the start of the content, each change in a frame that scrolls.
    steps.emplace_back("a fresh scene's place", [](Scene& s) {
        s = build();
        s.view->setContentOffset(Vec2(0, -150));
    });
    steps.emplace_back("up 40", scrollBy(-40));
    steps.emplace_back("back down 40", scrollBy(40));
    for (const auto& c : changes)
        steps.emplace_back(c.first + ", scrolling", [c](Scene& s) {
            c.second(s);
            s.view->setContentOffset(s.view->getContentOffset() + Vec2(0, -3));
        });
    steps.emplace_back("the view made shorter", [](Scene& s) { s.view->setViewSize(Size(120, 70)); });
    steps.emplace_back("and scrolled", scrollBy(-25));
    steps.emplace_back("and taller again", [](Scene& s) { s.view->setViewSize(Size(120, 100)); });
    steps.emplace_back("and scrolled again", scrollBy(10));
    compare(steps);
}

}  // namespace
}  // namespace petal::test
