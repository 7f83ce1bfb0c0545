/*
 * Exercises sprites, textures, the texture cache and render textures without a graphics context.
 * Pictures are either written as PNG files to a temporary folder and loaded by path, or built in
 * memory and turned straight into textures. What comes out is checked as rects, quads, version
 * numbers and cache sizes, and drawing goes to a NullRenderer that counts quads and records draw
 * calls. The Director and the TextureCache are singletons shared by the whole process, so the
 * fixture resets the one before a test and empties the other after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "RenderTestUtil.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "render/RenderTexture.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "render/null/NullRenderer.h"

namespace petal {
namespace {

using test::solidImage;

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("petal_sprite_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        solidImage(40, 20, {255, 0, 0, 255})->saveToPNG(path("wide.png"));
        solidImage(10, 30, {0, 255, 0, 255})->saveToPNG(path("tall.png"));
    }
    void TearDown() override {
        // Tests in one process use the same folder and so the same cache keys. A texture left
        // behind would be found by the next test and would upset its size counts.
        TextureCache::getInstance()->removeAll();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(SpriteTest, PictureFileSetsRectAndContentSize) {
    auto s = Sprite::create(path("wide.png"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(s->getContentSize(), Size(40, 20));

    // A small rect goes in first, so the check below proves that loading a file replaces it with
    // the whole new picture: 10x10 at (5, 5) becomes 10x30 at (0, 0).
    s->setTextureRect(Rect(5, 5, 10, 10));
    ASSERT_TRUE(s->setTexture(path("tall.png")));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 10, 30));
    EXPECT_EQ(s->getContentSize(), Size(10, 30));

    // A missing picture leaves the sprite as it was.
    Texture* before = s->getTexture();
    EXPECT_FALSE(s->setTexture(path("missing.png")));
    EXPECT_EQ(s->getTexture(), before);
    EXPECT_FALSE(Sprite::create(path("missing.png")));
}

// A rect is in texels, so it still fits a new texture of the same size and is kept. The 20x20 rect
// would reach outside an 8x6 texture, so there it becomes the whole picture, and the content size
// follows it in both cases.
TEST_F(SpriteTest, ReplacingTextureKeepsRectOnlyForSameSize) {
    auto s = Sprite::createWithTexture(Texture::create(*solidImage(40, 20, {})), Rect(0, 0, 20, 20));
    ASSERT_TRUE(s);
    s->setTexture(Texture::create(*solidImage(40, 20, {1, 2, 3, 4})));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 20, 20));
    EXPECT_EQ(s->getContentSize(), Size(20, 20));
    s->setTexture(Texture::create(*solidImage(8, 6, {})));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 8, 6));
    EXPECT_EQ(s->getContentSize(), Size(8, 6));
}

TEST_F(SpriteTest, SpriteWithoutTextureDrawsNothing) {
    NullRenderer r(Size(100, 100));
    auto parent = Node::create();
    parent->addChild(Sprite::create().get());
    auto textured = Sprite::createWithTexture(Texture::create(*solidImage(4, 4, {})));
    parent->addChild(textured.get());
    r.beginFrame();
    parent->visit(r, AffineTransform::identity(), 0);
    // Both children are visited, but only the one with a texture adds a quad.
    EXPECT_EQ(r.getQuadCount(), 1u);
    textured->setOpacity(0);
    // Starting a frame clears the quad count; without it the quad of the first visit would still
    // be counted.
    r.beginFrame();
    parent->visit(r, AffineTransform::identity(), 0);
    EXPECT_EQ(r.getQuadCount(), 0u);
}

TEST_F(SpriteTest, QuadFollowsTransformRectAndFlip) {
    auto tex = Texture::create(*solidImage(40, 20, {}));
    auto s = Sprite::createWithTexture(tex, Rect(10, 0, 20, 10));
    s->setPosition(100, 50);
    s->setScale(2);
    // The content is 20x10 and the scale doubles it to 40x20. The anchor is the centre, placed at
    // (100, 50), so the corners lie 20 to each side and 10 above and below: x from 80 to 120, y
    // from 40 to 60.
    Quad q = s->makeQuad(s->getNodeToWorldTransform());
    EXPECT_EQ(q.v[0].pos, Vec2(80, 40));   // bottom-left
    EXPECT_EQ(q.v[2].pos, Vec2(120, 60));  // top-right
    // Texture coordinates are the rect divided by the texture size: x runs from 10/40 = 0.25 to
    // 30/40 = 0.75, and y from 0 at the top to 10/20 = 0.5 at the bottom.
    EXPECT_FLOAT_EQ(q.v[0].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(q.v[0].uv.y, 0.5f);  // bottom of the rect, counted from the texture top
    EXPECT_FLOAT_EQ(q.v[2].uv.x, 0.75f);
    EXPECT_FLOAT_EQ(q.v[2].uv.y, 0.0f);
    // Flipping swaps the left and right texture coordinates, so the bottom-left corner now takes
    // 0.75.
    s->setFlippedX(true);
    q = s->makeQuad(s->getNodeToWorldTransform());
    EXPECT_FLOAT_EQ(q.v[0].uv.x, 0.75f);
}

TEST_F(SpriteTest, CachePurgeDropsOnlyUnusedTexturesThroughTheDirector) {
    auto* cache = TextureCache::getInstance();
    // This sprite lives to the end of the test and holds its texture, which is why the purge must
    // keep it.
    auto kept = Sprite::create(path("wide.png"));
    {
        auto dropped = Sprite::create(path("tall.png"));
        ASSERT_TRUE(dropped);
        EXPECT_EQ(cache->addImage(path("tall.png")).get(), dropped->getTexture());  // shared by path
    }
    // The second sprite is gone, yet its texture is still cached: the cache holds its own
    // reference until a purge.
    EXPECT_EQ(cache->size(), 2u);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_TRUE(cache->getTextureForKey(path("wide.png")));
    EXPECT_FALSE(cache->getTextureForKey(path("tall.png")));
}

TEST_F(SpriteTest, PreloadCachesEveryPictureOnceAndLeavesReportingToTheLoad) {
    // Enough pictures for every decoding thread, one of them twice, one missing and one broken.
    std::vector<std::string> paths;
    for (int i = 0; i < 9; ++i) {
        std::string name = "p" + std::to_string(i) + ".png";
        // Each picture has its own width, 8 to 16, so the width check after the preload also
        // proves that no texture ended up under another picture's path.
        solidImage(8 + i, 6, {uint8_t(20 * i), 0, 0, 255})->saveToPNG(path(name.c_str()));
        paths.push_back(path(name.c_str()));
    }
    paths.push_back(path("p3.png"));
    std::FILE* broken = std::fopen(path("broken.png").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    // The PNG signature is right but what follows is plain text, so the file looks like a PNG from
    // its first bytes and fails only when it is decoded.
    std::fputs("\x89PNG\r\n\x1a\n not really", broken);
    std::fclose(broken);
    paths.push_back(path("broken.png"));
    paths.push_back(path("missing.png"));
    auto* cache = TextureCache::getInstance();
    test::LogCapture logs;
    cache->preload(paths);
    // Twelve paths went in. The repeated one adds nothing, and the broken and the missing one
    // leave no entry, which makes nine.
    EXPECT_EQ(cache->size(), 9u);
    for (int i = 0; i < 9; ++i) {
        Texture* t = cache->getTextureForKey(paths[i]).get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getWidth(), 8 + i);
    }
    EXPECT_EQ(logs.countContaining("broken.png"), 0);
    // Asked for, the broken picture is reported once, as without the preload.
    EXPECT_FALSE(Sprite::create(path("broken.png")));
    EXPECT_EQ(logs.countContaining("broken.png"), 1);
    // A sprite of a preloaded picture shares its texture.
    EXPECT_EQ(Sprite::create(paths[4])->getTexture(), cache->getTextureForKey(paths[4]).get());
}

TEST_F(SpriteTest, TextureUpdateInPlaceNeedsSameSize) {
    auto tex = Texture::create(*solidImage(4, 4, {1, 1, 1, 1}));
    uint64_t v = tex->getVersion();
    EXPECT_TRUE(tex->update(*solidImage(4, 4, {9, 9, 9, 9})));
    // The pixels differ, so the version must rise; the new value is compared only as greater, not
    // as an exact step.
    EXPECT_GT(tex->getVersion(), v);
    EXPECT_EQ(tex->getPixels()[0], 9);
    EXPECT_FALSE(tex->update(*solidImage(5, 4, {})));
}

// An update notes the texels it changed; backends upload and redraw only those.
TEST_F(SpriteTest, TextureUpdateNotesTheTexelsThatChanged) {
    auto base = solidImage(8, 6, {10, 20, 30, 255});
    auto tex = Texture::create(*base);
    const uint64_t v0 = tex->getVersion();
    Texture::TexelRect r;
    EXPECT_TRUE(tex->update(*base));  // the same picture: nothing changes
    EXPECT_EQ(tex->getVersion(), v0);
    // True with an empty rect means nothing changed, which is not the same as false, the answer
    // when the changes are no longer known.
    EXPECT_TRUE(tex->changedSince(v0, r));
    EXPECT_TRUE(r.empty());
    auto paint = [&](int x, int y) {
        // Adding one to the first byte of the texel always alters it, even on wrapping at 255, so
        // each call is a real change. The picture is 8 wide with 4 bytes a texel: (2, 3) is at (3
        // * 8 + 2) * 4 = 104.
        base->getData()[(y * 8 + x) * 4] = uint8_t(base->getData()[(y * 8 + x) * 4] + 1);
        ASSERT_TRUE(tex->update(*base));
    };
    struct Change {
        int x, y;        // the texel painted
        int x0, y0, x1, y1;  // what changed since v0
    };
    // The changes since v0 add up to one bounding rect whose right and bottom edges are exclusive.
    // Texel (2, 3) gives 2,3 to 3,4; adding (5, 1) stretches it to 2,1 to 6,4; adding (0, 5) to
    // 0,1 to 6,6.
    const Change changes[] = {{2, 3, 2, 3, 3, 4}, {5, 1, 2, 1, 6, 4}, {0, 5, 0, 1, 6, 6}};
    for (const Change& c : changes) {
        paint(c.x, c.y);
        ASSERT_TRUE(tex->changedSince(v0, r));
        EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}), (std::vector<int>{c.x0, c.y0, c.x1, c.y1}));
    }
    // Subtracting one reaches the state just before the last update only because an update that
    // changes pixels raises the version by exactly one.
    ASSERT_TRUE(tex->changedSince(tex->getVersion() - 1, r));  // the last update alone
    EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}), (std::vector<int>{0, 5, 1, 6}));
    EXPECT_EQ(tex->getPixels(), std::vector<uint8_t>(base->getData(), base->getData() + base->getDataLen()));
    for (int i = 0; i < 20; ++i) paint(i % 8, i % 6);
    EXPECT_FALSE(tex->changedSince(v0, r));  // too long ago: not known
}

TEST_F(SpriteTest, RenderTextureWorksWithoutGl) {
    auto rt = RenderTexture::create(64, 32);
    ASSERT_TRUE(rt);
    // No renderer at all: nothing drawn, a transparent picture of the right size.
    EXPECT_FALSE(rt->begin());
    auto img = rt->readPixels();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getWidth(), 64);
    EXPECT_EQ(img->getHeight(), 32);

    NullRenderer r(Size(64, 32));
    // The Director is given the address of a local, so it has to be cleared again before the test
    // returns.
    Director::getInstance()->setRenderer(&r);
    auto node = Sprite::createWithTexture(Texture::create(*solidImage(4, 4, {})));
    EXPECT_TRUE(rt->renderNode(node.get()));
    ASSERT_EQ(r.getDrawCalls().size(), 1u);
    EXPECT_EQ(r.getDrawCalls()[0].target, rt->getTexture());

    auto dir = dir_;
    bool called = false, ok = false;
    // The callback writes to locals of this test, so the frame that runs it has to happen before
    // they go out of scope.
    rt->saveToFile(path("shot.png"), [&](RenderTexture*, const std::string&, bool good) {
        called = true;
        ok = good;
    });
    EXPECT_FALSE(called);  // written as a step of the next frame
    r.beginFrame();
    r.endFrame();
    EXPECT_TRUE(called);
    EXPECT_TRUE(ok);
    auto written = Image::createFromFile(path("shot.png"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->getWidth(), 64);
    Director::getInstance()->setRenderer(nullptr);
}

}  // namespace
}  // namespace petal
