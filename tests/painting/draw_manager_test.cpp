// The painting engine as the trays use it: strokes on sprites, the 0.05 s tick, the picture
// caches and the textures the target is given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Node.h"
#include "painting/MivoDrawManager.h"
#include "render/Image.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/TextureCache.h"

using namespace petal;

namespace {

constexpr int kW = 40;
constexpr int kH = 30;

// Each test starts with a reset Director and a new engine, because the engine is a singleton whose
// cached pictures would otherwise carry paint from one test into the next. Tests queue strokes
// through the touch calls, apply them with tick() and read the resulting bytes back with at().
class DrawManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        MivoDrawManager::resetInstance();
        // The process id keeps test processes running side by side out of each other's files.
        // Tests in one process reuse the same path, which works because TearDown removes it.
        dir_ = std::filesystem::temp_directory_path() / ("mivo-painting-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        // Taken only after a scene is running, since the engine is expected to be a child of that
        // scene.
        engine_ = MivoDrawManager::getInstance();
    }
    void TearDown() override {
        MivoDrawManager::resetInstance();
        Director::getInstance()->reset();
        std::error_code ec;
        // With the error_code overload a failed removal is reported in `ec` rather than thrown, so
        // leftover files do not fail a test.
        std::filesystem::remove_all(dir_, ec);
    }

    // A picture file of one colour; returns its path.
    std::string writePicture(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int w = kW,
                             int h = kH) {
        auto image = Image::create(w, h);
        uint8_t* d = image->getData();
        for (size_t i = 0; i < image->getDataLen(); i += 4) {
            d[i] = r;
            d[i + 1] = g;
            d[i + 2] = b;
            d[i + 3] = a;
        }
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(image->saveToPNG(path));
        return path;
    }

    // A sprite showing the file, placed at `origin` with its bottom-left corner.
    RefPtr<Sprite> spriteAt(const std::string& file, Vec2 origin) {
        auto sprite = Sprite::create(file);
        EXPECT_TRUE(sprite);
        // With the anchor in the corner, picture point (x, y) lies at origin + (x, y) in the
        // scene, so a test gets from one to the other by plain addition.
        sprite->setAnchorPoint(Vec2{0, 0});
        sprite->setPosition(origin);
        scene_->addChild(sprite.get(), 0);
        return sprite;
    }

    // Bytes of the node point (x, y) of a picture.
    static const uint8_t* at(Image* image, int x, int y) {
        // Node y counts upward while rows are stored from the top, so the row is height - y. Valid
        // y runs from 1 to the height: in a picture 30 high, y = 30 is row 0, y = 1 is row 29, and
        // y = 0 would point one row past the buffer.
        return image->getData() + (size_t(x) + size_t(image->getWidth()) * (image->getHeight() - y)) * 4;
    }
    static const uint8_t* at(Texture* texture, int x, int y) {
        return texture->getPixels().data() + (size_t(x) + size_t(texture->getWidth()) * (texture->getHeight() - y)) * 4;
    }

    // Passes exactly one interval straight to the engine, so one call is one tick and no frame
    // timing is involved.
    void tick() { engine_->update(MivoDrawManager::kTickInterval); }

    std::filesystem::path dir_;
    RefPtr<Scene> scene_;
    MivoDrawManager* engine_ = nullptr;
};

TEST_F(DrawManagerTest, IsOneNodeInTheRunningSceneTickingEveryFiftiethOfASecond) {
    EXPECT_EQ(MivoDrawManager::getInstance(), engine_);
    EXPECT_EQ(engine_->getParent(), scene_.get());

    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_COPY, 3, false);
    engine_->onDrawBegan(Vec2{10, 10});
    // Two frames of 1/60 s are not yet a tick; the third is.
    Director::getInstance()->stepFrame(1.0f / 60);
    Director::getInstance()->stepFrame(1.0f / 60);
    EXPECT_EQ(engine_->getPending().size(), 1u);
    Director::getInstance()->stepFrame(1.0f / 60);
    // The fourth frame brings the total to about 0.067 s, so the check does not depend on whether
    // three float steps of 1/60 add up to a full 0.05.
    Director::getInstance()->stepFrame(1.0f / 60);
    EXPECT_TRUE(engine_->getPending().empty());
    EXPECT_EQ(at(engine_->getInitImage(), 10, 10)[0], 255);
}

// Without a target the touch calls queue nothing. Once armed, onDrawEnd() is only a request that a
// later tick carries out.
TEST_F(DrawManagerTest, StrokesBeforeArmingOrAfterTheProcessedEndDoNothing) {
    engine_->onDrawBegan(Vec2{5, 5});
    engine_->onDrawMoved(Vec2{9, 5});
    EXPECT_TRUE(engine_->getPending().empty());

    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_COPY, 3, true);
    engine_->onDrawBegan(Vec2{5, 5});
    engine_->onDrawEnd();
    engine_->onDrawMoved(Vec2{9, 5});  // after the end, before the tick: still painted
    // This tick applies the queued stamps and leaves the end pending. The next one finds the queue
    // empty and lets go of the target and the draw picture.
    tick();
    EXPECT_EQ(at(engine_->getInitImage(), 9, 5)[0], 255);
    EXPECT_EQ(engine_->getTarget(), sprite.get());  // the end waits for an empty queue
    tick();
    EXPECT_EQ(engine_->getTarget(), nullptr);
    EXPECT_TRUE(engine_->getDrawIcons().empty());
    EXPECT_EQ(engine_->getDrawImage(), nullptr);
    // The init picture stays cached after the stroke, so its paint is still there when the same
    // file is armed again.
    EXPECT_EQ(engine_->getInitIcons().size(), 1u);

    engine_->onDrawBegan(Vec2{20, 20});
    engine_->onDrawMoved(Vec2{25, 20});
    EXPECT_TRUE(engine_->getPending().empty());
}

TEST_F(DrawManagerTest, ANewStrokeSupersedesAnEndNotYetProcessed) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_CLEAR, 3, false);
    // Nothing is queued here, so the very next tick would carry out this end and drop the target.
    // Arming again has to cancel it, or the move below would be ignored.
    engine_->onDrawEnd();
    // The next tool is picked up before the tick and moves without a first dab.
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_CLEAR, 3, false);
    tick();
    engine_->onDrawMoved(Vec2{8, 8});
    tick();
    // One clear blend of 0 toward 255: 0 * 0.6 + 255 * 0.4 = 102. A second blend of the same pixel
    // would give 163, so the value also shows that the move stamped this point once.
    EXPECT_EQ(at(engine_->getInitImage(), 8, 8)[0], 102);
}

// The sprite stands at (100, 50), so a touch at (110.5, 60.25) becomes node point (10.5, 10.25).
// The fractions are kept, as the stamps do their own truncation.
TEST_F(DrawManagerTest, TouchPointsAreTakenIntoTheTargetsNodeSpace) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{100, 50});
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_COPY, 4, true);
    engine_->onDrawBegan(Vec2{110.5f, 60.25f});
    EXPECT_EQ(engine_->getLastPoint().x, 10.5f);
    EXPECT_EQ(engine_->getLastPoint().y, 10.25f);
    ASSERT_EQ(engine_->getPending().size(), 1u);
    EXPECT_EQ(engine_->getPending()[0], painting::roundStamp(10.5f, 10.25f, 4));
    // Under one unit: the round stamp and one band at the previous point.
    engine_->onDrawMoved(Vec2{110.9f, 60.75f});
    // The queue keeps the order of the calls: the dab of onDrawBegan(), then the round stamp of
    // the move, then the band that joins the two points.
    ASSERT_EQ(engine_->getPending().size(), 3u);
    EXPECT_EQ(engine_->getPending()[2], painting::lineStamp(10.5f, 10.25f, 4, 5, false));
}

TEST_F(DrawManagerTest, WithoutGapFillingAFastFingerLeavesSeparateStamps) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    // The pass without filling has to come first. Both passes paint the same cached init picture,
    // so a filled band from an earlier pass would already have made (15, 15) red.
    for (bool autoFill : {false, true}) {
        engine_->addDrawImage(sprite.get(), init, draw, DRAW_COPY, 2, autoFill);
        engine_->onDrawBegan(Vec2{5, 15});
        engine_->onDrawMoved(Vec2{25, 15});
        tick();
        // Halfway between the two points.
        EXPECT_EQ(at(engine_->getInitImage(), 15, 15)[0], autoFill ? 255 : 0);
    }
}

// A band queued on a small picture paints in full on the larger one that the next tick applies it to.
TEST_F(DrawManagerTest, ABandQueuedBeforeASwitchToALargerPicturePaintsAllOfIt) {
    std::string smallInit = writePicture("small.png", 0, 0, 0, 255);  // 40 x 30
    std::string bigInit = writePicture("big.png", 0, 0, 0, 255, 120, 30);
    std::string bigDraw = writePicture("bigdraw.png", 255, 0, 0, 255, 120, 30);
    auto small = spriteAt(smallInit, Vec2{0, 0});
    auto big = spriteAt(bigInit, Vec2{0, 0});
    engine_->addDrawImage(small.get(), smallInit, bigDraw, DRAW_COPY, 2, true);
    engine_->onDrawBegan(Vec2{5, 15});
    engine_->onDrawMoved(Vec2{110, 15});  // the band runs far past the small picture
    // Arming another target keeps the pending stamps. The band must therefore not be cut to the 40
    // columns of the picture that was armed when it was queued.
    engine_->addDrawImage(big.get(), bigInit, bigDraw, DRAW_COPY, 2, true);
    tick();
    Image* painted = engine_->getInitImage();
    ASSERT_EQ(painted->getWidth(), 120);
    // Samples every fifth column up to 110, far past column 39, where the small picture ends.
    for (int x = 5; x <= 110; x += 5) EXPECT_EQ(at(painted, x, 15)[0], 255) << x;
    EXPECT_EQ(at(painted, 60, 25)[0], 0);  // beyond the band's half-width
}

TEST_F(DrawManagerTest, TheTargetGetsATextureOfItsOwnAndTheFileTextureStaysAsStored) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto first = spriteAt(init, Vec2{0, 0});
    auto other = spriteAt(init, Vec2{0, 0});
    Texture* fileTexture = first->getTexture();
    // Both sprites share one texture for the file. Painting into it would change every sprite that
    // shows the file, so the painted one has to be given another.
    ASSERT_EQ(other->getTexture(), fileTexture);

    engine_->addDrawImage(first.get(), init, draw, DRAW_COPY, 3, false);
    engine_->onDrawBegan(Vec2{10, 10});
    tick();
    Texture* own = first->getTexture();
    ASSERT_NE(own, fileTexture);
    EXPECT_EQ(at(own, 10, 10)[0], 255);
    EXPECT_EQ(at(fileTexture, 10, 10)[0], 0);
    EXPECT_EQ(other->getTexture(), fileTexture);

    // Later ticks show the new paint on the same texture.
    engine_->onDrawMoved(Vec2{20, 20});
    tick();
    // Nobody but the sprite uses this texture now, so the engine updates it and does not replace
    // it on each tick.
    EXPECT_EQ(first->getTexture(), own);
    EXPECT_EQ(at(own, 20, 20)[0], 255);
    EXPECT_EQ(at(fileTexture, 20, 20)[0], 0);

    // A tick that writes nothing gives no texture.
    engine_->onDrawMoved(Vec2{-50, -50});
    tick();
    EXPECT_EQ(first->getTexture(), own);

    // Reset to the file, the sprite shows the file; the next stroke gives it a texture of its own again.
    ASSERT_TRUE(first->setTexture(init));
    EXPECT_EQ(first->getTexture(), fileTexture);
    engine_->onDrawMoved(Vec2{30, 5});
    tick();
    EXPECT_NE(first->getTexture(), fileTexture);
    EXPECT_EQ(at(first->getTexture(), 30, 5)[0], 255);
    EXPECT_EQ(at(first->getTexture(), 10, 10)[0], 255);  // the init picture keeps earlier paint
    EXPECT_EQ(at(fileTexture, 30, 5)[0], 0);
}

TEST_F(DrawManagerTest, ASharedOwnTextureIsNotChangedUnderItsOtherUser) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    std::string draw = writePicture("draw.png", 255, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_COPY, 3, false);
    engine_->onDrawBegan(Vec2{10, 10});
    tick();
    // The second reference is what makes the difference: a texture with another holder must keep
    // its pixels, so the next tick gives the sprite a new one.
    RefPtr<Texture> kept = sprite->getTexture();  // someone else now holds the texture too
    engine_->onDrawMoved(Vec2{20, 20});
    tick();
    EXPECT_NE(sprite->getTexture(), kept.get());
    EXPECT_EQ(at(kept.get(), 20, 20)[0], 0);
    EXPECT_EQ(at(sprite->getTexture(), 20, 20)[0], 255);
}

TEST_F(DrawManagerTest, StrokesOnOneFileAccumulateUntilCleared) {
    std::string init = writePicture("mask.png", 200, 200, 200, 255);
    std::string draw = writePicture("bare.png", 0, 0, 0, 0);
    auto sprite = spriteAt(init, Vec2{0, 0});
    // Each stroke needs two ticks, one to apply the dab and one to carry out the end. The second
    // stroke then arms the same file and blends on top of the first.
    for (int stroke = 0; stroke < 2; ++stroke) {
        engine_->addDrawImage(sprite.get(), init, draw, DRAW_CLEAR, 5, true);
        engine_->onDrawBegan(Vec2{15, 15});
        engine_->onDrawEnd();
        tick();
        tick();
    }
    Image* picture = engine_->getInitImageIcon(init);
    // The colour goes 200 -> 120 -> 72, losing 40 percent each time because the draw picture is
    // all zero. Alpha is blended like the other channels, with 91.8 truncated to 91.
    EXPECT_EQ(at(picture, 15, 15)[0], 72);
    EXPECT_EQ(at(picture, 15, 15)[3], 91);  // 255 -> 153 -> 91

    engine_->clearDrawImage(init);
    // Pointers to the cached picture stay good across a clear, since its bytes are replaced and
    // not the object.
    EXPECT_EQ(engine_->getInitImageIcon(init), picture);  // the same picture, reloaded in place
    EXPECT_EQ(at(picture, 15, 15)[0], 200);
    engine_->addDrawImage(sprite.get(), init, draw, DRAW_CLEAR, 5, true);
    engine_->onDrawBegan(Vec2{15, 15});
    tick();
    // 200 * 0.6 = 120 shows that the blend starts from the file's colour again. Starting from the
    // old paint, 72, would give 43.
    EXPECT_EQ(at(picture, 15, 15)[0], 120);
    EXPECT_EQ(at(sprite->getTexture(), 15, 15)[0], 120);
}

TEST_F(DrawManagerTest, AStrokeOnASecondSpriteLeavesTheFirstPictureAlone) {
    std::string lips = writePicture("lips.png", 10, 10, 10, 255);
    std::string eyes = writePicture("eyes.png", 20, 20, 20, 255);
    std::string colour = writePicture("colour.png", 250, 0, 0, 255);
    auto lipsSprite = spriteAt(lips, Vec2{0, 0});
    auto eyesSprite = spriteAt(eyes, Vec2{0, 0});
    engine_->addDrawImage(lipsSprite.get(), lips, colour, DRAW_COPY, 4, true);
    engine_->onDrawBegan(Vec2{10, 10});
    tick();
    Image* lipsPicture = engine_->getInitImage();
    Texture* lipsTexture = lipsSprite->getTexture();
    // A full copy of the bytes, so that a single stray pixel written by the second stroke shows up
    // in the comparison.
    std::vector<uint8_t> before(lipsPicture->getData(), lipsPicture->getData() + lipsPicture->getDataLen());

    engine_->addDrawImage(eyesSprite.get(), eyes, colour, DRAW_COVER, 4, true);
    engine_->onDrawBegan(Vec2{10, 10});
    engine_->onDrawMoved(Vec2{30, 12});
    tick();
    EXPECT_EQ(std::vector<uint8_t>(lipsPicture->getData(), lipsPicture->getData() + lipsPicture->getDataLen()), before);
    EXPECT_EQ(lipsSprite->getTexture(), lipsTexture);
    // The centre of a cover stamp takes the draw colour whole, so 250 is expected here rather than
    // a mix with the 20 of the file.
    EXPECT_EQ(at(engine_->getInitImage(), 10, 10)[0], 250);
    EXPECT_EQ(at(eyesSprite->getTexture(), 10, 10)[0], 250);
}

TEST_F(DrawManagerTest, AMissingPictureIsNotCachedAndPaintsNothing) {
    std::string init = writePicture("init.png", 0, 0, 0, 255);
    auto sprite = spriteAt(init, Vec2{0, 0});
    Texture* fileTexture = sprite->getTexture();
    // Arming still sets the target and loads the init picture when the draw picture fails to load.
    // Strokes that follow must be harmless, and no empty entry may stay in the cache.
    engine_->addDrawImage(sprite.get(), init, (dir_ / "missing.png").string(), DRAW_COPY, 3, true);
    EXPECT_EQ(engine_->getDrawImage(), nullptr);
    EXPECT_TRUE(engine_->getDrawIcons().empty());
    engine_->onDrawBegan(Vec2{10, 10});
    engine_->onDrawMoved(Vec2{14, 10});
    tick();
    EXPECT_EQ(sprite->getTexture(), fileTexture);
    EXPECT_EQ(at(engine_->getInitImage(), 10, 10)[0], 0);
}

}  // namespace
