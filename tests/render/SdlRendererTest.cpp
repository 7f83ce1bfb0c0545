// Golden checks drawn headless on SDL's OpenGL renderer; expectations are computed here and
// compared at chosen pixels with a small tolerance.
#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <algorithm>
#include <filesystem>

#include "../faults/SanitizerBuild.h"
#include "RenderTestUtil.h"
#include "core/Director.h"
#include "render/RenderTexture.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"

namespace petal {
namespace {

using test::near;
using test::solidImage;
using test::worldPixel;

constexpr int kW = 100, kH = 100;

class GlDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        Director::getInstance()->setWinSize(Size(kW, kH));
        r_ = test::makeHeadless(kW, kH);
        ASSERT_TRUE(r_);
        Director::getInstance()->setRenderer(r_.get());
    }
    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        r_.reset();
    }
    // Draws the tree on the window and returns the frame.
    RefPtr<Image> frame(Node* root) {
        r_->beginFrame();
        root->visit(*r_, AffineTransform::identity(), 0);
        RefPtr<Image> img = r_->readPixels();
        r_->endFrame();
        return img;
    }
    std::unique_ptr<SdlRenderer> r_;
};

TEST_F(GlDrawTest, UsesAnOpenGlRenderer) {
    std::string name = r_->getName();
    EXPECT_TRUE(name == "opengl" || name == "opengles2") << name;
    EXPECT_TRUE(r_->usesPremultipliedAlpha());
}

// A 20 x 10 texture: left half red, right half blue.
RefPtr<Texture> halves() {
    auto img = solidImage(20, 10, {255, 0, 0, 255});
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) {
            uint8_t* p = img->getData() + (y * 20 + x) * 4;
            p[0] = 0;
            p[2] = 255;
        }
    return Texture::create(*img);
}

TEST_F(GlDrawTest, TransformsPlaceAndOrientTheSprite) {
    const Color4B red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY;
        bool flipX;
        std::vector<std::pair<Vec2, Color4B>> probes;  // world points
    };
    // Sprite centred at (50, 40).
    std::vector<Case> cases = {
        {"plain", 0, 1, 1, false, {{{45, 40}, red}, {{55, 40}, blue}, {{50, 47}, black}, {{38, 40}, black}}},
        {"scaled", 0, 2, 3, false, {{{35, 40}, red}, {{65, 40}, blue}, {{45, 53}, red}, {{45, 57}, black}}},
        // Clockwise: the sprite's right half points down.
        {"rotated", 90, 2, 2, false, {{{50, 30}, blue}, {{50, 50}, red}, {{38, 40}, black}, {{50, 62}, black}}},
        {"flipped", 0, 1, 1, true, {{{45, 40}, blue}, {{55, 40}, red}}},
        {"mirrored by scale", 0, -1, 1, false, {{{45, 40}, blue}, {{55, 40}, red}}},
    };
    auto tex = halves();
    for (const Case& c : cases) {
        auto root = Node::create();
        auto s = Sprite::createWithTexture(tex);
        s->setPosition(50, 40);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setFlippedX(c.flipX);
        root->addChild(s.get());
        auto img = frame(root.get());
        ASSERT_TRUE(img);
        for (auto& [pt, want] : c.probes)
            EXPECT_TRUE(near(worldPixel(*img, int(pt.x), int(pt.y)), want)) << c.name << " at " << pt.x << "," << pt.y;
    }
}

// The window read as the driver holds it gives the pixels readPixelsTo gives, in its row order:
// on the OpenGL renderer from the bottom (no flip, no conversion), else from the top.
TEST_F(GlDrawTest, WindowReadAsHeldHasTheRowsOfTheReadFromTheTop) {
    auto root = Node::create();
    auto low = Sprite::createWithTexture(halves());
    low->setPosition(Vec2(30, 12));
    low->setScale(2.0f);
    root->addChild(low);
    auto faded = Sprite::createWithTexture(halves());
    faded->setPosition(Vec2(60, 80));
    faded->setOpacity(100);
    faded->setRotation(30);
    root->addChild(faded);
    const size_t line = size_t(kW) * 4;
    for (size_t pitch : {line, line + 8}) {
        r_->beginFrame();
        root->visit(*r_, AffineTransform::identity(), 0);
        std::vector<uint8_t> top(pitch * kH), held(pitch * kH, 0x11);
        ASSERT_TRUE(r_->readPixelsTo(top.data(), pitch));
        bool fromBottom = false;
        ASSERT_TRUE(r_->readPixelsAsHeld(held.data(), pitch, fromBottom));
        r_->endFrame();
        if (std::string(r_->getName()) == "opengl") {
            EXPECT_EQ(fromBottom, pitch == line);
        }
        for (int y = 0; y < kH; ++y) {
            const uint8_t* want = top.data() + size_t(y) * pitch;
            const uint8_t* got = held.data() + size_t(fromBottom ? kH - 1 - y : y) * pitch;
            ASSERT_EQ(0, std::memcmp(want, got, line)) << "row " << y << " from the top, pitch " << pitch;
        }
    }
}

TEST_F(GlDrawTest, OpacityAndColourCascadeToChildren) {
    struct Case {
        uint8_t parentOpacity, childOpacity;
        Color3B parentColor, childColor;
        Color4B texColor;
        Color4B want;  // on black
    };
    std::vector<Case> cases = {
        {255, 255, {255, 255, 255}, {255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {128, 255, {255, 255, 255}, {255, 255, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}},
        {128, 128, {255, 255, 255}, {255, 255, 255}, {255, 255, 255, 255}, {64, 64, 64, 255}},
        {255, 255, {255, 0, 255}, {255, 255, 0}, {255, 255, 255, 255}, {255, 0, 0, 255}},
        {255, 255, {255, 255, 255}, {0, 255, 255}, {200, 100, 50, 255}, {0, 100, 50, 255}},
        {255, 255, {255, 255, 255}, {255, 255, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        auto root = Node::create();
        auto parent = Node::create();
        parent->setOpacity(c.parentOpacity);
        parent->setColor(c.parentColor);
        auto s = Sprite::createWithTexture(Texture::create(*solidImage(20, 20, c.texColor)));
        s->setOpacity(c.childOpacity);
        s->setColor(c.childColor);
        s->setPosition(50, 50);
        parent->addChild(s.get());
        root->addChild(parent.get());
        auto img = frame(root.get());
        EXPECT_TRUE(near(worldPixel(*img, 50, 50), c.want)) << "case " << i;
    }
}

TEST_F(GlDrawTest, RenderTextureReadBackIsStraightAndDrawsAgainWithoutFringes) {
    // Half-transparent white drawn into a transparent render texture.
    auto rt = RenderTexture::create(kW, kH);
    auto s = Sprite::createWithTexture(Texture::create(*solidImage(40, 40, {255, 255, 255, 128})));
    s->setPosition(30, 70);
    ASSERT_TRUE(rt->renderNode(s.get()));
    auto px = rt->readPixels();
    ASSERT_TRUE(px);
    EXPECT_TRUE(near(worldPixel(*px, 30, 70), {255, 255, 255, 128}));
    EXPECT_TRUE(near(worldPixel(*px, 80, 20), {0, 0, 0, 0}, 0));

    // Drawn again over white it stays white (no dark fringe); over black it is half grey.
    auto root = Node::create();
    auto white = Sprite::createWithTexture(Texture::create(*solidImage(kW / 2, kH, {255, 255, 255, 255})));
    white->setAnchorPoint(Vec2(0, 0));
    root->addChild(white.get());
    rt->setPosition(kW / 2.0f, kH / 2.0f);  // lands where it was captured
    root->addChild(rt.get());
    // Move the captured square so it straddles the white half and the black half.
    s->setPosition(50, 70);
    ASSERT_TRUE(rt->renderNode(s.get()));
    auto img = frame(root.get());
    EXPECT_TRUE(near(worldPixel(*img, 40, 70), {255, 255, 255, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 60, 70), {128, 128, 128, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 60, 20), {0, 0, 0, 255}));
}

TEST_F(GlDrawTest, CaptureKeepsItsPlaceThroughTheSpriteAnchor) {
    // A square captured at (30, 70) is shown by a render texture whose sprite anchor is the
    // captured point's share of the window, placed at that point: it lands where it was.
    auto red = Sprite::createWithTexture(Texture::create(*solidImage(10, 10, {255, 0, 0, 255})));
    red->setPosition(30, 70);
    auto holder = Node::create();
    holder->addChild(red.get());
    auto rt = RenderTexture::create(kW, kH);
    ASSERT_TRUE(rt->renderNode(holder.get()));
    rt->getSprite()->setAnchorPoint(Vec2(30.0f / kW, 70.0f / kH));
    rt->setContentSize(Size(10, 10));
    rt->setPosition(30, 70);
    auto root = Node::create();
    root->addChild(rt.get());
    auto img = frame(root.get());
    EXPECT_TRUE(near(worldPixel(*img, 30, 70), {255, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 27, 73), {255, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 40, 70), {0, 0, 0, 255}));

    // Scaled about that point (as a face holder does), the capture stays centred on it.
    rt->setScale(2);
    img = frame(root.get());
    EXPECT_TRUE(near(worldPixel(*img, 38, 70), {255, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 22, 62), {255, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 42, 70), {0, 0, 0, 255}));
}

TEST_F(GlDrawTest, SavedRenderTextureIsWrittenAtTheNextFrame) {
    auto rt = RenderTexture::create(kW, kH);
    auto s = Sprite::createWithTexture(Texture::create(*solidImage(10, 10, {0, 255, 0, 128})));
    s->setPosition(5, 5);
    ASSERT_TRUE(rt->renderNode(s.get()));
    std::string path = ::testing::TempDir() + "petal_rt_" + std::to_string(::getpid()) + ".png";
    bool ok = false;
    rt->saveToFile(path, [&](RenderTexture*, const std::string&, bool good) { ok = good; });
    auto root = Node::create();
    frame(root.get());
    ASSERT_TRUE(ok);
    auto back = Image::createFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(near(worldPixel(*back, 5, 5), {0, 255, 0, 128}));
    EXPECT_TRUE(near(worldPixel(*back, 50, 50), {0, 0, 0, 0}, 0));
    std::remove(path.c_str());
}

TEST_F(GlDrawTest, ClipLimitsDrawingAndNests) {
    auto tex = Texture::create(*solidImage(100, 100, {255, 255, 255, 255}));
    r_->beginFrame();
    r_->pushClip(Rect(10, 10, 50, 50));
    r_->pushClip(Rect(30, 0, 100, 100));  // intersected: x 30..60, y 10..60
    auto s = Sprite::createWithTexture(tex);
    s->setPosition(50, 50);
    s->visit(*r_, AffineTransform::identity(), 0);
    r_->popClip();
    r_->popClip();
    auto img = r_->readPixels();
    r_->endFrame();
    EXPECT_TRUE(near(worldPixel(*img, 45, 30), {255, 255, 255, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 20, 30), {0, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 45, 70), {0, 0, 0, 255}));
}

TEST_F(GlDrawTest, PictureTextureUpdatedInPlaceIsRedrawn) {
    auto img = solidImage(10, 10, {255, 0, 0, 255});
    auto tex = Texture::create(*img);
    auto s = Sprite::createWithTexture(tex);
    s->setPosition(50, 50);
    auto root = Node::create();
    root->addChild(s.get());
    EXPECT_TRUE(near(worldPixel(*frame(root.get()), 50, 50), {255, 0, 0, 255}));
    ASSERT_TRUE(tex->update(*solidImage(10, 10, {0, 0, 255, 255})));
    EXPECT_TRUE(near(worldPixel(*frame(root.get()), 50, 50), {0, 0, 255, 255}));
}

// A picture whose pixels are all alike is kept on the GPU as one texel and draws exactly as the
// whole picture would: here against a picture alike but for a corner texel its draws never reach
// (so it keeps a whole copy), scaled, turned and blended over a background; once its pixels
// differ it gets a whole copy and draws them.
TEST_F(GlDrawTest, APictureAllAlikeIsKeptAsOneTexelAndDrawsTheSame) {
    auto background = Image::create(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = background->getData() + (size_t(y) * kW + x) * 4;
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t(255 - x - y), p[3] = 255;
        }
    auto ground = Sprite::createWithTexture(Texture::create(*background));
    ground->setPosition(kW / 2.0f, kH / 2.0f);
    const Color4B tint{200, 40, 90, 128};
    auto alike = Texture::create(*solidImage(64, 64, tint));
    auto cornered = solidImage(64, 64, tint);
    std::memset(cornered->getData(), 255, 4);  // texel (0, 0) opaque white
    auto whole = Texture::create(*cornered);
    auto frameOf = [&](RefPtr<Texture> tex) {
        auto s = Sprite::createWithTexture(tex);
        s->setTextureRect(Rect(8, 8, 48, 48));  // samples reach texels 7 to 56 at most
        s->setPosition(48.3f, 51.6f);
        s->setScale(1.37f);
        s->setRotation(30);
        auto root = Node::create();
        root->addChild(ground.get());
        root->addChild(s.get());
        RefPtr<Image> img = frame(root.get());
        ground->removeFromParent();
        return img;
    };
    auto same = [](const RefPtr<Image>& a, const RefPtr<Image>& b) {
        return a && b && a->getDataLen() == b->getDataLen() && std::memcmp(a->getData(), b->getData(), a->getDataLen()) == 0;
    };
    frameOf(whole);  // the background's copy and the whole picture's
    const size_t before = r_->getTextureBytes();
    RefPtr<Image> fromWhole = frameOf(whole);
    RefPtr<Image> fromAlike = frameOf(alike);
    EXPECT_EQ(r_->getTextureBytes() - before, 4u);
    EXPECT_TRUE(same(fromAlike, fromWhole));
    EXPECT_FALSE(near(worldPixel(*fromAlike, 48, 52), worldPixel(*frame(ground.get()), 48, 52), 10)) << "the picture shows";

    ASSERT_TRUE(alike->update(*cornered));
    EXPECT_TRUE(same(frameOf(alike), fromWhole));
    EXPECT_EQ(r_->getTextureBytes() - before, 64u * 64u * 4u);
    alike = nullptr;
    EXPECT_EQ(r_->getTextureBytes(), before);
}

// A picture file's texture keeps only its GPU copy once drawn, and makes its pixels again from the
// file when they are needed: read on the CPU, or uploaded anew after the GPU copy is lost.
TEST_F(GlDrawTest, FileTextureDropsItsPixelsOnceUploadedAndMakesThemAgain) {
    auto dir = std::filesystem::temp_directory_path() / ("petal_gl_drop_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string red = (dir / "red.png").string(), gone = (dir / "gone.png").string();
    ASSERT_TRUE(solidImage(10, 10, {255, 0, 0, 255})->saveToPNG(red));
    ASSERT_TRUE(solidImage(10, 10, {0, 255, 0, 255})->saveToPNG(gone));
    auto* cache = TextureCache::getInstance();
    cache->removeAll();
    RefPtr<Texture> tex = cache->addImage(red), lost = cache->addImage(gone);
    ASSERT_TRUE(tex && lost);
    auto root = Node::create();
    for (auto [t, x] : {std::pair{tex, 30}, std::pair{lost, 70}}) {
        auto s = Sprite::createWithTexture(t);
        s->setPosition(float(x), 50);
        root->addChild(s.get());
    }
    // A texture made in code has nowhere to get its pixels again: it keeps them.
    auto made = Texture::create(*solidImage(4, 4, {0, 0, 255, 255}));
    auto madeSprite = Sprite::createWithTexture(made);
    madeSprite->setPosition(50, 20);
    root->addChild(madeSprite.get());
    RefPtr<Image> img = frame(root.get());
    EXPECT_TRUE(near(worldPixel(*img, 30, 50), {255, 0, 0, 255}));
    EXPECT_TRUE(near(worldPixel(*img, 70, 50), {0, 255, 0, 255}));
    EXPECT_FALSE(tex->hasPixels());
    EXPECT_FALSE(lost->hasPixels());
    EXPECT_TRUE(made->hasPixels());
    ASSERT_EQ(tex->getPixels().size(), 10u * 10u * 4u);  // made again from the file
    EXPECT_EQ(tex->getPixels()[0], 255);
    EXPECT_EQ(tex->getPixels()[1], 0);
    EXPECT_TRUE(near(worldPixel(*frame(root.get()), 30, 50), {255, 0, 0, 255}));  // its GPU copy is current

    // The GPU copies go with their renderer; the next one uploads from the file, and a file that
    // is gone by then is reported once and leaves its sprite undrawn.
    std::filesystem::remove(gone);
    Director::getInstance()->setRenderer(nullptr);
    r_.reset();
    r_ = test::makeHeadless(kW, kH);
    ASSERT_TRUE(r_);
    Director::getInstance()->setRenderer(r_.get());
    test::LogCapture logs;
    for (int i = 0; i < 2; ++i) {
        img = frame(root.get());
        EXPECT_TRUE(near(worldPixel(*img, 30, 50), {255, 0, 0, 255}));
        EXPECT_TRUE(near(worldPixel(*img, 70, 50), {0, 0, 0, 255}));
        EXPECT_TRUE(near(worldPixel(*img, 50, 20), {0, 0, 255, 255}));
    }
    EXPECT_EQ(logs.countContaining("cannot make the pixels"), 1);
    EXPECT_FALSE(tex->hasPixels());  // made again for the upload, then dropped again

    // Pixels given by update are the texture's own from then on: kept, and redrawn.
    ASSERT_TRUE(tex->update(*solidImage(10, 10, {0, 0, 255, 255})));
    EXPECT_TRUE(near(worldPixel(*frame(root.get()), 30, 50), {0, 0, 255, 255}));
    EXPECT_TRUE(tex->hasPixels());
    EXPECT_FALSE(tex->hasPixelSource());
    cache->removeAll();
    std::filesystem::remove_all(dir);
}

// Frames that start with an opaque background are drawn from a kept copy of the draws that did
// not change; frame by frame they must equal frames drawn without it, whatever moves or changes.
TEST(KeptDrawsGlTest, FramesEqualFramesDrawnWithoutTheCopy) {
    auto kept = test::makeHeadless(kW, kH, false, true);
    auto plain = test::makeHeadless(kW, kH, false, false);
    ASSERT_TRUE(kept && plain);
    auto gradient = Image::create(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = gradient->getData() + (y * 40 + x) * 4;
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 6), p[2] = uint8_t((x * y) & 255), p[3] = 255;
        }
    // One tree per renderer (a texture belongs to the renderer that uploaded it).
    struct Tree {
        RefPtr<Node> root;
        RefPtr<Sprite> bg, under, mover, above, aside;
    };
    auto build = [&] {
        Tree t;
        t.root = Node::create();
        t.bg = Sprite::createWithTexture(Texture::create(*gradient));  // magnified 2.5x over the window
        t.bg->setAnchorPoint(Vec2(0, 0));
        t.bg->setScale(2.5f);
        t.under = Sprite::createWithTexture(Texture::create(*solidImage(30, 30, {0, 200, 0, 160})));
        t.mover = Sprite::createWithTexture(Texture::create(*solidImage(16, 16, {255, 0, 0, 200})));
        t.above = Sprite::createWithTexture(Texture::create(*solidImage(20, 20, {0, 0, 255, 128})));
        t.aside = Sprite::createWithTexture(Texture::create(*solidImage(12, 12, {255, 255, 0, 255})));
        t.under->setPosition(30, 30);
        t.above->setPosition(60, 40);  // the mover passes under it
        t.aside->setPosition(85, 85);
        for (Sprite* n : {t.bg.get(), t.under.get(), t.mover.get(), t.above.get(), t.aside.get()}) t.root->addChild(n);
        return t;
    };
    Tree a = build(), b = build();
    auto draw = [](SdlRenderer& r, Tree& t) {
        r.beginFrame();
        t.root->visit(r, AffineTransform::identity(), 0);
        RefPtr<Image> img = r.readPixels();
        r.endFrame();
        return img;
    };
    for (int f = 0; f < 30; ++f) {
        SCOPED_TRACE(f);
        for (Tree* t : {&a, &b}) {
            // Rests for a few frames, then moves under the blue square; the green one fades once,
            // the background grows once.
            int step = f < 6 ? 0 : f - 6;
            t->mover->setPosition(float(20 + 3 * step), 40.0f);
            if (f == 16) t->under->setOpacity(90);
            if (f == 22) t->bg->setScale(2.6f);
        }
        auto pa = draw(*kept, a), pb = draw(*plain, b);
        ASSERT_TRUE(pa && pb);
        ASSERT_EQ(pa->getDataLen(), pb->getDataLen());
        EXPECT_EQ(std::memcmp(pa->getData(), pb->getData(), pa->getDataLen()), 0);
    }
}

// Pictures drawn with blending cover only their visible columns, band by band; the frame must be
// the one the whole quad gives (up to the rounding of texture coordinates interpolated from the
// cut corners), however the picture is placed, scaled, flipped, cut, tinted or blended.
TEST(TrimmedDrawsGlTest, FramesEqualFramesDrawnOverTheWholeQuad) {
    ASSERT_TRUE(test::makeHeadless(1, 1));  // video started as the other tests have it
    SdlRendererOptions whole;
    whole.keepDraws = false;
    whole.trimTransparent = false;
    SdlRendererOptions cut = whole;
    cut.trimTransparent = true;
    auto trimmed = createHeadlessRenderer(kW, kH, cut), plain = createHeadlessRenderer(kW, kH, whole);
    ASSERT_TRUE(trimmed && plain);
    // A soft ring with a hole, a lone texel far from it and transparent margins.
    constexpr int pw = 64, ph = 96;
    auto picture = Image::create(pw, ph);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            float dx = (float(x) - 30.0f) / 22.0f, dy = (float(y) - 50.0f) / 34.0f, d = dx * dx + dy * dy;
            int a = d < 1.0f && d > 0.2f ? int(255.0f * (1.0f - d)) + 40 : 0;
            if (x == 60 && y == 3) a = 255;
            uint8_t* p = picture->getData() + (y * pw + x) * 4;
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 2), p[2] = 200, p[3] = uint8_t(std::min(a, 255));
        }
    auto background = Image::create(kW, kH);
    for (size_t i = 0; i < background->getDataLen(); i += 4) {
        uint8_t* p = background->getData() + i;
        p[0] = uint8_t(i * 7 / 4 % 251), p[1] = uint8_t(i / 400), p[2] = 90, p[3] = 255;
    }
    struct Case {
        const char* name;
        std::function<void(Sprite&)> set;
    };
    const Case cases[] = {
        {"1:1", [](Sprite& s) { s.setPosition(50, 50); }},
        {"scaled at a fraction", [](Sprite& s) { s.setPosition(47.3f, 51.6f), s.setScale(1.37f); }},
        {"shrunk", [](Sprite& s) { s.setPosition(30.5f, 40.25f), s.setScale(0.43f); }},
        {"flipped", [](Sprite& s) { s.setPosition(50.5f, 49.5f), s.setFlippedX(true), s.setScaleY(-1.1f); }},
        {"part of the picture", [](Sprite& s) { s.setPosition(50, 50), s.setTextureRect(Rect(10, 20, 40, 70)), s.setScale(1.2f); }},
        {"tinted, half opaque", [](Sprite& s) { s.setPosition(52, 48), s.setColor(Color3B{255, 120, 40}), s.setOpacity(128); }},
        {"additive", [](Sprite& s) { s.setPosition(50, 50), s.setScale(0.9f), s.setBlendAdditive(true); }},
        {"turned", [](Sprite& s) { s.setPosition(50, 50), s.setRotation(30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Image> frames[2];
        SdlRenderer* renderers[2] = {trimmed.get(), plain.get()};
        for (int k = 0; k < 2; ++k) {
            auto root = Node::create();
            auto bg = Sprite::createWithTexture(Texture::create(*background));
            bg->setAnchorPoint(Vec2(0, 0));
            auto s = Sprite::createWithTexture(Texture::create(*picture));
            c.set(*s);
            root->addChild(bg.get());
            root->addChild(s.get());
            SdlRenderer& r = *renderers[k];
            r.beginFrame();
            root->visit(r, AffineTransform::identity(), 0);
            frames[k] = r.readPixels();
            r.endFrame();
            ASSERT_TRUE(frames[k]);
        }
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!near(worldPixel(*frames[0], x, y), worldPixel(*frames[1], x, y), 2)) {
                    if (++differ <= 3) ADD_FAILURE() << "at " << x << "," << y << ": " << near(worldPixel(*frames[0], x, y), worldPixel(*frames[1], x, y), 2).message();
                }
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
}  // namespace petal

namespace petal {
namespace {

// An opaque 50 x 50 picture whose every texel differs from its neighbours.
RefPtr<Image> gradientImage() {
    auto img = Image::create(50, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t* p = img->getData() + (y * 50 + x) * 4;
            p[0] = uint8_t(x * 5), p[1] = uint8_t(y * 5), p[2] = uint8_t((x * y) & 255), p[3] = 255;
        }
    return img;
}

Quad rectQuad(float x, float y, float w, float h, float alpha = 1.0f) {
    Quad q;
    q.v[0] = TexVertex{Vec2{x, y}, Vec2{0, 1}};
    q.v[1] = TexVertex{Vec2{x + w, y}, Vec2{1, 1}};
    q.v[2] = TexVertex{Vec2{x + w, y + h}, Vec2{1, 0}};
    q.v[3] = TexVertex{Vec2{x, y + h}, Vec2{0, 0}};
    q.color.a = alpha;
    return q;
}

// Retained frames redraw only where this frame's draws differ from the last frame's (on the
// window when it keeps its pixels, else in a canvas copied to it); frame by frame they must equal
// frames drawn whole, byte for byte, whatever moves, appears, goes, changes order, is clipped, is
// cleared, or comes from a picture or a render target that changed, and when only some quads of a
// draw move, go or change order.
TEST(RetainedFramesGlTest, FramesEqualFramesDrawnWhole) {
    ASSERT_TRUE(test::makeHeadless(1, 1));  // video started as the other tests have it
    SdlRendererOptions whole;
    whole.recordDraws = false;
    SdlRendererOptions canvasBlit;
    canvasBlit.useWindowPixels = false;
    SdlRendererOptions canvasDraw = canvasBlit;
    canvasDraw.blitCanvas = false;
    SdlRendererOptions listWhole;  // the list drawn whole every frame, cut round what covers it
    listWhole.keepDraws = false;
    SdlRendererOptions canvasWhole = listWhole;
    canvasWhole.useWindowPixels = false;
    SdlRendererOptions noOcclusion;
    noOcclusion.occlude = false;
    const std::pair<const char*, SdlRendererOptions> modes[] = {
        {"on the window", SdlRendererOptions{}}, {"canvas blitted", canvasBlit}, {"canvas drawn", canvasDraw},
        {"list drawn whole", listWhole},         {"list drawn whole on the canvas", canvasWhole},
        {"nothing left out", noOcclusion}};
    auto gradient = gradientImage();
    struct Scene {
        RefPtr<Texture> bg, red, blue, target, paint;
        RefPtr<Image> painted;
    };
    auto build = [&] {
        Scene s{Texture::create(*gradient), Texture::create(*solidImage(16, 16, {255, 0, 0, 200})),
                Texture::create(*solidImage(12, 12, {0, 0, 255, 128})), Texture::createTarget(20, 20),
                Texture::create(*solidImage(40, 40, {30, 60, 90, 100})), solidImage(40, 40, {30, 60, 90, 100})};
        return s;
    };
    // A few texels painted (a picture updated in part, drawn magnified and filtered).
    auto paint = [](Scene& s, int x, int y, Color4B c) {
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) {
                uint8_t* p = s.painted->getData() + ((y + dy) * 40 + x + dx) * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        s.paint->update(*s.painted);
    };
    // Frame f's draws; `mid` reads the window back half way (the frame goes on after it).
    auto draw = [&paint](SdlRenderer& r, Scene& s, int f) {
        if (f == 16) s.red->update(*solidImage(16, 16, {255, 160, 0, 220}));
        if (f >= 2 && f % 3 == 2) paint(s, f, 20 + f / 2, Color4B{uint8_t(f * 10), 255, 90, uint8_t(120 + f * 5)});
        if (f == 24) paint(s, 0, 0, Color4B{255, 255, 255, 255});  // a corner of the picture
        if ((f >= 5 && f <= 7) || f == 15 || f == 22) {  // the target filled again, its content changing at 15
            r.pushTarget(s.target.get());
            r.clearTarget(f < 15 ? Color4F{0, 1, 0, 0.5f} : Color4F{1, 0, 1, 0.75f});
            Quad dot = rectQuad(4, 4, 8, 8);
            r.drawQuads(s.red.get(), &dot, 1, BlendMode::Normal);
            r.popTarget();
        }
        if (f != 18 && f != 19 && f != 21) {  // without a background from 18 to 19, nothing at 21
            Quad bg = rectQuad(0, 0, kW, kH);
            bg.v[0].uv = Vec2{0.1f, 0.9f}, bg.v[1].uv = Vec2{0.9f, 0.9f}, bg.v[2].uv = Vec2{0.9f, 0.1f};
            bg.v[3].uv = Vec2{0.1f, 0.1f};  // magnified and filtered
            r.drawQuads(s.bg.get(), &bg, 1, BlendMode::Normal);
        }
        if (f == 21) return;
        Quad painted = rectQuad(2, 3, 61, 57);
        r.drawQuads(s.paint.get(), &painted, 1, BlendMode::Normal);
        if (f == 20) r.clearTarget(Color4F{0.2f, 0.3f, 0.4f, 1});
        Quad mover = rectQuad(f < 3 ? 10.0f : 10.0f + 3.3f * float(f), 30.5f, 16, 16);
        Quad blue = rectQuad(50, 40, 12, 12);
        bool blueShown = f % 7 != 3;
        bool blueFirst = f >= 8 && f < 12;
        if (blueShown && blueFirst) r.drawQuads(s.blue.get(), &blue, 1, BlendMode::Normal);
        r.drawQuads(s.red.get(), &mover, 1, f == 13 ? BlendMode::Additive : BlendMode::Normal);
        if (blueShown && !blueFirst) r.drawQuads(s.blue.get(), &blue, 1, BlendMode::Normal);
        // Clipped: a square that moves at 10 under a clip that changes at 14.
        r.pushClip(f < 14 ? Rect(20, 60, 40, 20) : Rect(25, 55, 40, 25));
        Quad clipped = rectQuad(f < 10 ? 15.0f : 30.0f, 58, 30, 30, 0.8f);
        r.drawQuads(s.blue.get(), &clipped, 1, BlendMode::Normal);
        r.popClip();
        // Tiles of one draw, overlapping, that shrink, go, come back and swap places frame by frame.
        std::vector<Quad> tiles;
        for (int k = 0; k < 6; ++k) {
            if (f >= 17 && k == f % 6) continue;
            float side = (k + f) % 4 == 0 ? 4.0f : 10.0f;
            Quad t = rectQuad(60.0f + float(k % 3) * 7 + (10 - side) / 2, 2.0f + float(k / 3) * 7 + (10 - side) / 2, side, side);
            t.color = Color4F{k % 2 ? 0.2f : 1.0f, 1, k % 3 ? 1.0f : 0.3f, 1};
            tiles.push_back(t);
        }
        if (f % 5 == 1) std::swap(tiles[0], tiles[1]);
        r.drawQuads(s.red.get(), tiles.data(), tiles.size(), BlendMode::Normal);
        Quad shown = rectQuad(72, 72, 20, 20);
        r.drawQuads(s.target.get(), &shown, 1, BlendMode::Normal);
        Quad plain = rectQuad(5, 85, 10, 10, 0.5f);
        plain.color = Color4F{1, 1, 0, 0.5f};
        r.drawQuads(nullptr, &plain, 1, BlendMode::Normal);
        if (f == 9 || f == 10) {  // the target shown above filled again and shown once more
            r.pushTarget(s.target.get());
            r.clearTarget(Color4F{0, 0.5f, 1, 1});
            r.popTarget();
            Quad again = rectQuad(80, 5, 20, 20);
            r.drawQuads(s.target.get(), &again, 1, BlendMode::Normal);
        }
        if (f == 11) r.readTarget(s.target.get());  // read, not changed
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.first);
        auto retained = createHeadlessRenderer(kW, kH, mode.second), plain = createHeadlessRenderer(kW, kH, whole);
        ASSERT_TRUE(retained && plain);
        Scene a = build(), b = build();
        for (int f = 0; f < 28; ++f) {
            SCOPED_TRACE(f);
            RefPtr<Image> frames[2];
            SdlRenderer* renderers[2] = {retained.get(), plain.get()};
            Scene* scenes[2] = {&a, &b};
            for (int k = 0; k < 2; ++k) {
                SdlRenderer& r = *renderers[k];
                r.beginFrame();
                draw(r, *scenes[k], f);
                if (f == 12) r.readPixels();  // read back half way, then one more draw
                if (f == 12) {
                    Quad extra = rectQuad(40, 10, 10, 10);
                    r.drawQuads(scenes[k]->blue.get(), &extra, 1, BlendMode::Normal);
                }
                // Read back in the frame and after it, by turns.
                if (f % 2 == 0) frames[k] = r.readPixels();
                r.endFrame();
                if (f % 2 == 1) frames[k] = r.readPixels();
                ASSERT_TRUE(frames[k]);
            }
            ASSERT_EQ(frames[0]->getDataLen(), frames[1]->getDataLen());
            EXPECT_EQ(std::memcmp(frames[0]->getData(), frames[1]->getData(), frames[0]->getDataLen()), 0);
        }
    }
}

// Listed draws are left out, or cut round, where later opaque draws paint over them: an opaque
// picture at full opacity, the opaque core of a picture with soft edges, a render target while
// every pixel of it is opaque, a clear of the window.
// The frames must equal frames drawn as the draws come, byte for byte, as the covers move, scale,
// flip, fade (no longer covering), turn (not upright) and are clipped.
TEST(RetainedFramesGlTest, FramesWithHiddenDrawsLeftOutEqualFramesDrawnWhole) {
    ASSERT_TRUE(test::makeHeadless(1, 1));  // video started as the other tests have it
    SdlRendererOptions whole;
    whole.recordDraws = false;
    SdlRendererOptions listWhole;
    listWhole.keepDraws = false;
    SdlRendererOptions canvas;
    canvas.useWindowPixels = false;
    const std::pair<const char*, SdlRendererOptions> modes[] = {
        {"retained", SdlRendererOptions{}}, {"list drawn whole", listWhole}, {"canvas", canvas}};
    auto gradient = gradientImage(), ring = Image::create(60, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Opaque inside a radius of 26, fading out to 29.5, with a see-through slit above the
            // centre (opaque columns on both sides of it); a colour that shows every texel.
            float d = std::hypot(float(x) - 29.5f, float(y) - 29.5f), slit = std::fabs(float(x) - 29.5f);
            uint8_t* p = ring->getData() + (y * 60 + x) * 4;
            p[0] = uint8_t(x * 4), p[1] = uint8_t(200 - y * 3), p[2] = uint8_t(x ^ y);
            p[3] = uint8_t(y >= 18 && y < 26 && slit < 3 ? (slit < 1.5f ? 0 : 90) : d < 26 ? 255 : d < 29.5f ? 60 : 0);
        }
    auto draw = [](SdlRenderer& r, Texture& bg, Texture& soft, Texture& cover, Texture& tint, Texture& shot, int f) {
        // A render target filled opaque by a clear, then by an opaque picture over all of it, then
        // left half transparent (a clear to transparent, a picture over part of it).
        if (f % 4 == 0) {
            r.pushTarget(&shot);
            r.clearTarget(f < 6 ? Color4F{0.9f, 0.4f, 0.1f, 1} : Color4F{0, 0, 0, 0});
            Quad part = f < 12 ? rectQuad(0, 0, 40, 40) : rectQuad(5, 5, 20, 30);
            if (f >= 6) r.drawQuads(&bg, &part, 1, BlendMode::Normal);
            r.popTarget();
        }
        Quad back = rectQuad(0, 0, kW, kH);
        back.v[0].uv = Vec2{0.1f, 0.9f}, back.v[1].uv = Vec2{0.9f, 0.9f}, back.v[2].uv = Vec2{0.9f, 0.1f};
        back.v[3].uv = Vec2{0.1f, 0.1f};
        r.drawQuads(&bg, &back, 1, BlendMode::Normal);
        Quad under = rectQuad(20.0f + float(f), 30, 40, 35, 0.7f);
        r.drawQuads(&tint, &under, 1, BlendMode::Normal);
        // The soft picture: moved, scaled at 8, flipped at 9.
        float scale = f == 8 ? 1.3f : 1.0f;
        Quad core = rectQuad(10.5f + 2.0f * float(f), 15.25f, 60 * scale, 60 * scale);
        if (f == 9) std::swap(core.v[0].uv, core.v[1].uv), std::swap(core.v[2].uv, core.v[3].uv);
        r.drawQuads(&soft, &core, 1, BlendMode::Normal);
        Quad small = rectQuad(60, 70, 14, 14);
        r.drawQuads(&tint, &small, 1, BlendMode::Normal);
        // The opaque cover: faded at 6 and 7, turned at 10, clipped at 12 and 13.
        Quad top = rectQuad(50.0f - float(f), 45, 40, 40, f == 6 || f == 7 ? 0.6f : 1.0f);
        if (f == 10) {
            const float c = std::cos(0.3f), s = std::sin(0.3f);
            for (TexVertex& v : top.v) {
                float x = v.pos.x - 70, y = v.pos.y - 65;
                v.pos = Vec2{70 + x * c - y * s, 65 + x * s + y * c};
            }
        }
        if (f == 12 || f == 13) r.pushClip(Rect(40, 40, 30, 50));
        r.drawQuads(&cover, &top, 1, BlendMode::Normal);
        if (f == 12 || f == 13) r.popClip();
        Quad shown = rectQuad(8.5f, 52, 36, 40);
        r.drawQuads(&shot, &shown, 1, BlendMode::Normal);
        if (f == 15) r.clearTarget(Color4F{0.3f, 0.1f, 0.5f, 1});  // everything before hidden
        Quad dot = rectQuad(55, 50, 12, 12, 0.5f);
        r.drawQuads(&tint, &dot, 1, BlendMode::Normal);
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.first);
        auto listed = createHeadlessRenderer(kW, kH, mode.second), plain = createHeadlessRenderer(kW, kH, whole);
        ASSERT_TRUE(listed && plain);
        SdlRenderer* renderers[2] = {listed.get(), plain.get()};
        RefPtr<Texture> bg[2], soft[2], cover[2], tint[2], shot[2];
        for (int k = 0; k < 2; ++k) {
            shot[k] = Texture::createTarget(40, 40);
            bg[k] = Texture::create(*gradient), soft[k] = Texture::create(*ring);
            cover[k] = Texture::create(*solidImage(8, 8, {250, 200, 10, 255}));
            tint[k] = Texture::create(*solidImage(8, 8, {20, 90, 250, 160}));
        }
        for (int f = 0; f < 18; ++f) {
            SCOPED_TRACE(f);
            RefPtr<Image> frames[2];
            for (int k = 0; k < 2; ++k) {
                SdlRenderer& r = *renderers[k];
                r.beginFrame();
                draw(r, *bg[k], *soft[k], *cover[k], *tint[k], *shot[k], f);
                r.endFrame();
                frames[k] = r.readPixels();
                ASSERT_TRUE(frames[k]);
            }
            ASSERT_EQ(frames[0]->getDataLen(), frames[1]->getDataLen());
            EXPECT_EQ(std::memcmp(frames[0]->getData(), frames[1]->getData(), frames[0]->getDataLen()), 0);
        }
    }
}

// Draws into a render target are kept until the target changes and drawn then with what later
// opaque draws there hide left out (a clear under a picture over all of it, a background under
// opaque pictures); the target must hold the same bytes as when every draw is drawn as it comes,
// and the pixels filled are fewer where something was hidden.
TEST(RenderTargetsGlTest, HiddenDrawsLeftOutGiveTheSamePixels) {
    ASSERT_TRUE(test::makeHeadless(1, 1));
    SdlRendererOptions asTheyCome;
    asTheyCome.recordDraws = false;
    auto gradient = gradientImage();
    struct Pictures {
        RefPtr<Texture> bg, tint, cover, changing, inner;
    };
    auto make = [&] {
        return Pictures{Texture::create(*gradient), Texture::create(*solidImage(8, 8, {20, 90, 250, 160})),
                        Texture::create(*solidImage(8, 8, {250, 200, 10, 255})),
                        Texture::create(*solidImage(8, 8, {90, 10, 40, 255})), Texture::createTarget(20, 20)};
    };
    constexpr int kTw = 60, kTh = 40;
    struct Case {
        const char* what;
        std::function<void(Renderer&, Pictures&)> draw;
        bool hides;  // something drawn is hidden: fewer pixels filled
    };
    const Case cases[] = {
        {"a clear under a picture over all of it", [](Renderer& r, Pictures& p) {
             r.clearTarget(Color4F{0, 0, 0, 0});
             Quad all = rectQuad(0, 0, kTw, kTh);
             r.drawQuads(p.bg.get(), &all, 1, BlendMode::Normal);
         }, true},
        {"a background under an opaque picture and a soft one", [](Renderer& r, Pictures& p) {
             r.clearTarget(Color4F{0.2f, 0.4f, 0.6f, 1});
             Quad all = rectQuad(0, 0, kTw, kTh);
             r.drawQuads(p.bg.get(), &all, 1, BlendMode::Normal);
             Quad cover = rectQuad(10.5f, 5.25f, 30, 25);
             r.drawQuads(p.cover.get(), &cover, 1, BlendMode::Normal);
             Quad tint = rectQuad(20, 10, 30, 20, 0.8f);
             r.drawQuads(p.tint.get(), &tint, 1, BlendMode::Normal);
         }, true},
        {"clipped, faded and a clear in the middle", [](Renderer& r, Pictures& p) {
             Quad all = rectQuad(0, 0, kTw, kTh);
             r.drawQuads(p.tint.get(), &all, 1, BlendMode::Normal);
             r.clearTarget(Color4F{0.5f, 0, 0.5f, 0.5f});
             r.pushClip(Rect(5, 5, 30, 20));
             r.drawQuads(p.bg.get(), &all, 1, BlendMode::Normal);
             r.popClip();
             Quad faded = rectQuad(0, 0, 40, 40, 0.5f);
             r.drawQuads(p.cover.get(), &faded, 1, BlendMode::Normal);
             Quad add = rectQuad(30, 10, 20, 20);
             r.drawQuads(p.tint.get(), &add, 1, BlendMode::Additive);
         }, true},
        {"a picture changed between two draws of it", [](Renderer& r, Pictures& p) {
             r.clearTarget(Color4F{0, 0, 0, 0});
             Quad left = rectQuad(0, 0, 30, 40), right = rectQuad(25, 0, 35, 40, 0.7f);
             r.drawQuads(p.changing.get(), &left, 1, BlendMode::Normal);
             p.changing->update(*solidImage(8, 8, {10, 250, 40, 200}));
             r.drawQuads(p.changing.get(), &right, 1, BlendMode::Normal);
         }, false},
        {"another target filled in between, then drawn", [](Renderer& r, Pictures& p) {
             r.clearTarget(Color4F{0, 0, 0, 0});
             Quad all = rectQuad(0, 0, kTw, kTh);
             r.drawQuads(p.tint.get(), &all, 1, BlendMode::Normal);
             ASSERT_TRUE(r.pushTarget(p.inner.get()));
             r.clearTarget(Color4F{1, 0.5f, 0, 1});
             Quad dot = rectQuad(5, 5, 10, 10);
             r.drawQuads(p.bg.get(), &dot, 1, BlendMode::Normal);
             r.popTarget();
             Quad shown = rectQuad(12, 8, 20, 20);
             r.drawQuads(p.inner.get(), &shown, 1, BlendMode::Normal);
         }, false},
        {"read back half way", [](Renderer& r, Pictures& p) {
             r.clearTarget(Color4F{0, 0, 0, 0});
             Quad half = rectQuad(0, 0, 30, 40);
             r.drawQuads(p.bg.get(), &half, 1, BlendMode::Normal);
             ASSERT_TRUE(r.readPixels());
             Quad over = rectQuad(20, 0, 40, 40, 0.6f);
             r.drawQuads(p.tint.get(), &over, 1, BlendMode::Normal);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto listed = createHeadlessRenderer(kW, kH), plain = createHeadlessRenderer(kW, kH, asTheyCome);
        ASSERT_TRUE(listed && plain);
        SdlRenderer* renderers[2] = {listed.get(), plain.get()};
        RefPtr<Image> pixels[2];
        uint64_t filled[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            Pictures p = make();
            auto target = Texture::createTarget(kTw, kTh);
            SdlRenderer& r = *renderers[k];
            r.beginFrame();
            ASSERT_TRUE(r.pushTarget(target.get()));  // its copy made (and cleared) before the count
            const uint64_t before = r.getFilledPixels();
            c.draw(r, p);
            r.popTarget();
            r.finish();
            filled[k] = r.getFilledPixels() - before;
            r.endFrame();
            pixels[k] = r.readTarget(target.get());
            ASSERT_TRUE(pixels[k]);
        }
        ASSERT_EQ(pixels[0]->getDataLen(), pixels[1]->getDataLen());
        EXPECT_EQ(std::memcmp(pixels[0]->getData(), pixels[1]->getData(), pixels[0]->getDataLen()), 0);
        if (c.hides) {
            EXPECT_LT(filled[0], filled[1]);
        } else {
            EXPECT_LE(filled[0], filled[1]);
        }
    }
    // A clear under a picture over all of the target: one target of pixels and the clear's edge
    // (what the picture covers is found on whole pixels strictly inside it), not two.
    auto r = createHeadlessRenderer(kW, kH);
    auto target = Texture::createTarget(kTw, kTh);
    Pictures p = make();
    r->beginFrame();
    ASSERT_TRUE(r->pushTarget(target.get()));
    const uint64_t before = r->getFilledPixels();
    cases[0].draw(*r, p);
    r->popTarget();
    EXPECT_LE(r->getFilledPixels() - before, uint64_t(kTw * kTh + 2 * (kTw + kTh)));
    r->endFrame();
}

// A target made for a drawing that covers it (a capture of the whole screen) is not cleared first
// as well: its starting clear is drawn with that drawing, which hides it. One used before it is
// drawn into shows transparent.
TEST(RenderTargetsGlTest, ANewTargetsClearIsLeftOutUnderWhatCoversIt) {
    ASSERT_TRUE(test::makeHeadless(1, 1));
    constexpr int kTw = 60, kTh = 40;
    auto opaque = Texture::create(*solidImage(8, 8, {250, 200, 10, 255}));
    auto r = createHeadlessRenderer(kW, kH);
    ASSERT_TRUE(r);
    r->beginFrame();
    const uint64_t before = r->getFilledPixels();
    auto target = Texture::createTarget(kTw, kTh);
    ASSERT_TRUE(r->pushTarget(target.get()));
    Quad all = rectQuad(0, 0, kTw, kTh);
    r->drawQuads(opaque.get(), &all, 1, BlendMode::Normal);
    r->popTarget();
    r->finish();
    // The picture and the clear's edge (what it covers is found on whole pixels strictly inside it).
    EXPECT_LE(r->getFilledPixels() - before, uint64_t(kTw * kTh + 2 * (kTw + kTh)));
    auto drawn = r->readTarget(target.get());
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(test::near(test::worldPixel(*drawn, kTw / 2, kTh / 2), Color4B{250, 200, 10, 255}, 0));
    // Shown before anything was drawn into it: transparent over a red window.
    auto unused = Texture::createTarget(kTw, kTh);
    r->clearTarget(Color4F{1, 0, 0, 1});
    Quad shown = rectQuad(0, 0, kTw, kTh);
    r->drawQuads(unused.get(), &shown, 1, BlendMode::Normal);
    auto window = r->readPixels();
    ASSERT_TRUE(window);
    EXPECT_TRUE(test::near(test::worldPixel(*window, kTw / 2, kTh / 2), Color4B{255, 0, 0, 255}, 0));
    r->endFrame();
}

// A pop-up opening over a screen that stays as it was: its draws come at the end of the list and
// are drawn over the pixels the window (or canvas) kept, once what changed below them is drawn
// again, so the screen under a see-through backdrop is not drawn again; the frames equal frames
// drawn whole (with a canvas too, where such a frame is drawn whole).
TEST(RetainedFramesGlTest, NewDrawsAtTheEndAreDrawnOverTheKeptFrame) {
    ASSERT_TRUE(test::makeHeadless(1, 1));
    SdlRendererOptions whole;
    whole.recordDraws = false;
    SdlRendererOptions canvas;
    canvas.useWindowPixels = false;
    const std::pair<const char*, SdlRendererOptions> modes[] = {{"on the window", SdlRendererOptions{}}, {"canvas", canvas}};
    auto gradient = gradientImage();
    auto draw = [](Renderer& r, Texture& bg, Texture& tint, Texture& panel, int f) {
        Quad back = rectQuad(0, 0, kW, kH);
        r.drawQuads(&bg, &back, 1, BlendMode::Normal);
        Quad star = rectQuad(f == 2 ? 12.0f : 10.0f, 70, 8, 8, 0.7f);  // moves under the open pop-up at 2
        r.drawQuads(&tint, &star, 1, BlendMode::Normal);
        if (f >= 1 && f != 3) {  // open from 1, closed at 3, open again at 4
            Quad dim = rectQuad(0, 0, kW, kH, 0.5f);
            dim.color = Color4F{0, 0, 0, 0.5f};
            r.drawQuads(nullptr, &dim, 1, BlendMode::Normal);
            Quad frame = rectQuad(20, 20, 60, 50);
            r.drawQuads(&panel, &frame, 1, BlendMode::Normal);
            Quad soft = rectQuad(30.5f, 30, 30, 20, 0.6f);
            r.drawQuads(&tint, &soft, 1, BlendMode::Normal);
        }
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.first);
        auto kept = createHeadlessRenderer(kW, kH, mode.second), plain = createHeadlessRenderer(kW, kH, whole);
        ASSERT_TRUE(kept && plain);
        SdlRenderer* renderers[2] = {kept.get(), plain.get()};
        RefPtr<Texture> bg[2], tint[2], panel[2];
        for (int k = 0; k < 2; ++k) {
            bg[k] = Texture::create(*gradient);
            tint[k] = Texture::create(*solidImage(8, 8, {20, 90, 250, 160}));
            panel[k] = Texture::create(*solidImage(8, 8, {250, 200, 10, 255}));
        }
        for (int f = 0; f < 5; ++f) {
            SCOPED_TRACE(f);
            RefPtr<Image> frames[2];
            uint64_t filled = 0;
            for (int k = 0; k < 2; ++k) {
                SdlRenderer& r = *renderers[k];
                const uint64_t before = r.getFilledPixels();
                r.beginFrame();
                draw(r, *bg[k], *tint[k], *panel[k], f);
                r.endFrame();
                if (k == 0) filled = r.getFilledPixels() - before;
                frames[k] = r.readPixels();
                ASSERT_TRUE(frames[k]);
            }
            ASSERT_EQ(frames[0]->getDataLen(), frames[1]->getDataLen());
            EXPECT_EQ(std::memcmp(frames[0]->getData(), frames[1]->getData(), frames[0]->getDataLen()), 0);
            // Opening on the window: the backdrop over the kept screen and the panel, not the
            // screen again (a whole frame is the background and the backdrop: two windows).
            if (mode.second.useWindowPixels && (f == 1 || f == 4)) {
                EXPECT_LT(filled, uint64_t(kW * kH) * 3 / 2);
            }
        }
    }
}

}  // namespace
}  // namespace petal

namespace petal {
namespace {

// The pixel counter: each draw counts the area of its quads inside the target and the clip, each
// clear the target's pixels inside the clip; drawn as they come, the window's own clear is one
// window of pixels at the frame's first draw.
#if defined(__GLIBC__)
// A render target's storage goes with its texture, though SDL keeps the framebuffer it drew the
// target through (the driver's copy of a texture this large is a block of the C library's heap of
// its own, given back when freed; AddressSanitizer's heap keeps freed blocks and counts none).
TEST(TargetStorageGlTest, GoesWithItsTexture) {
    if (mivo::faults::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's heap does not count blocks";
    auto r = test::makeHeadless(kW, kH);
    ASSERT_TRUE(r);
    constexpr int kSide = 1024;  // 4 MB
    auto target = Texture::createTarget(kSide, kSide);
    ASSERT_TRUE(target);
    r->beginFrame();
    ASSERT_TRUE(r->pushTarget(target.get()));
    r->clearTarget(Color4F{1, 0, 0, 1});
    r->popTarget();
    Quad q = rectQuad(0, 0, kW, kH);
    r->drawQuads(target.get(), &q, 1, BlendMode::Normal);
    r->endFrame();
    r->finish();
    const size_t held = mallinfo2().hblkhd;
    target = nullptr;
    r->beginFrame();
    r->endFrame();
    r->finish();
    EXPECT_GE(held - std::min(held, size_t(mallinfo2().hblkhd)), size_t(kSide) * kSide * 4);
}
#endif

// A window drawn through a canvas is copied from it through the framebuffer SDL keeps for targets
// of the window's size, to which the target of that size drawn last is attached: in a frame that
// draws nothing new on the window, after another target of that size was drawn (and kept or
// dropped), the copy still shows the canvas.
TEST(TargetStorageGlTest, AWindowSizedTargetDrawnOrDroppedLeavesTheCanvasToCopy) {
    test::makeHeadless(kW, kH).reset();  // video and the GL library loaded
    SdlRendererOptions o;
    o.useWindowPixels = false;
    auto r = createHeadlessRenderer(kW, kH, o);
    ASSERT_TRUE(r);
    auto red = Texture::create(*solidImage(kW, kH, {255, 0, 0, 255}));
    Quad whole = rectQuad(0, 0, kW, kH);
    std::vector<RefPtr<Texture>> kept;
    for (int frame = 0; frame < 4; ++frame) {
        auto other = Texture::createTarget(kW, kH);
        ASSERT_TRUE(other);
        r->beginFrame();
        ASSERT_TRUE(r->pushTarget(other.get()));
        r->clearTarget(Color4F{0, 0, 1, 1});
        r->popTarget();
        if (frame % 2) kept.push_back(other);
        other = nullptr;
        r->drawQuads(red.get(), &whole, 1, BlendMode::Normal);
        r->endFrame();
        RefPtr<Image> got = r->readPixels();
        ASSERT_TRUE(got);
        EXPECT_TRUE(near(worldPixel(*got, 50, 50), {255, 0, 0, 255})) << "frame " << frame;
    }
}

// A target dropped while another is drawn into leaves that one's clip and viewport in force.
TEST(TargetStorageGlTest, DroppingOneWhileAnotherIsDrawnIntoKeepsItsClip) {
    auto r = test::makeHeadless(kW, kH);
    ASSERT_TRUE(r);
    auto into = Texture::createTarget(64, 64), dropped = Texture::createTarget(32, 32);
    auto white = Texture::create(*solidImage(4, 4, {255, 255, 255, 255}));
    ASSERT_TRUE(into && dropped && white);
    r->beginFrame();
    ASSERT_TRUE(r->pushTarget(dropped.get()));
    r->clearTarget(Color4F{0, 0, 1, 1});
    r->popTarget();
    ASSERT_TRUE(r->pushTarget(into.get()));
    r->clearTarget(Color4F{0, 0, 0, 0});
    r->pushClip(Rect(0, 0, 32, 64));
    dropped = nullptr;
    Quad q = rectQuad(0, 0, 64, 64);
    r->drawQuads(white.get(), &q, 1, BlendMode::Normal);
    r->popClip();
    r->popTarget();
    r->endFrame();
    RefPtr<Image> got = r->readTarget(into.get());
    ASSERT_TRUE(got);
    EXPECT_TRUE(near(worldPixel(*got, 16, 32), {255, 255, 255, 255}));
    EXPECT_TRUE(near(worldPixel(*got, 48, 32), {0, 0, 0, 0}));
}

TEST(FilledPixelsGlTest, CountsTheAreaEachDrawAndClearFills) {
    auto r = test::makeHeadless(kW, kH, false, false);  // drawn as they come
    ASSERT_TRUE(r);
    auto tex = Texture::create(*solidImage(8, 8, {255, 255, 255, 255}));
    auto target = Texture::createTarget(16, 8);
    ASSERT_TRUE(target);
    r->beginFrame();  // the target's copy made (and cleared) before the cases
    ASSERT_TRUE(r->pushTarget(target.get()));
    r->popTarget();
    r->endFrame();
    Quad diamond = rectQuad(0, 0, 1, 1);
    diamond.v[0].pos = Vec2{50, 40};
    diamond.v[1].pos = Vec2{60, 50};
    diamond.v[2].pos = Vec2{50, 60};
    diamond.v[3].pos = Vec2{40, 50};
    struct Case {
        const char* what;
        std::function<void(Renderer&)> draw;
        double pixels;
    } cases[] = {
        {"inside", [&](Renderer& g) { Quad q = rectQuad(10, 10, 20, 20); g.drawQuads(tex.get(), &q, 1, BlendMode::Normal); }, 400},
        {"past a corner", [&](Renderer& g) { Quad q = rectQuad(-10, -10, 20, 20); g.drawQuads(tex.get(), &q, 1, BlendMode::Normal); }, 100},
        {"two quads", [&](Renderer& g) {
             Quad q[2] = {rectQuad(0, 0, 10, 10), rectQuad(95, 95, 10, 10)};
             g.drawQuads(tex.get(), q, 2, BlendMode::Opaque);
         }, 125},
        {"clipped", [&](Renderer& g) {
             g.pushClip(Rect(30, 10, 30, 50));
             Quad q = rectQuad(0, 0, 100, 100);
             g.drawQuads(tex.get(), &q, 1, BlendMode::Normal);
             g.popClip();
         }, 1500},
        {"turned", [&](Renderer& g) { g.drawQuads(tex.get(), &diamond, 1, BlendMode::Normal); }, 200},
        {"target cleared", [&](Renderer& g) {
             ASSERT_TRUE(g.pushTarget(target.get()));
             g.clearTarget(Color4F{0, 0, 0, 0});
             g.popTarget();
         }, 128},
    };
    for (const Case& c : cases) {
        r->beginFrame();
        Quad first = rectQuad(0, 0, 0, 0);  // an empty draw: the window's clear, nothing of its own
        r->drawQuads(tex.get(), &first, 1, BlendMode::Normal);
        const uint64_t before = r->getFilledPixels();
        c.draw(*r);
        r->finish();
        EXPECT_NEAR(double(r->getFilledPixels() - before), c.pixels, 0.5) << c.what;
        r->endFrame();
    }
}

}  // namespace
}  // namespace petal
