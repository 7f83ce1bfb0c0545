// The stage background layer and the effects layer as the shell uses them.
#include <gtest/gtest.h>

#include "app/MivoScreenManager.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "core/Director.h"
#include "layers/MivoBgLayer.h"
#include "layers/MivoEffectLayer.h"
#include "layers/MivoUiLayer.h"
#include "render/Sprite.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

// A touch probe for a layer below the effects layer. It counts the touches that reach it and
// claims each of them, so an unchanged count proves that something else took the touch first.
class ClaimAll : public MivoBaseView {
public:
    MIVO_CREATE_FUNC(ClaimAll)
    bool onTouchBegan(Touch*, Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class LayersTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameBootOptions o;
        o.useArtPack = false;
        o.consent = true;
        setUpPlatform(o);
        // The pictures are written between setting up the platform and booting, so they are in
        // place when the game starts without the art pack.
        writePicture("xingxing.png", 8, 8);
        writePicture("bg.png", 100, 200);
        boot(o);
    }
    size_t stars() {
        size_t n = 0;
        // The cast gives null for a child that is no Sprite, so the comparison adds 1 for a sprite
        // and 0 for anything else.
        for (const auto& c : MivoEffectLayer::getInstance()->getChildren()) n += dynamic_cast<Sprite*>(c.get()) != nullptr;
        return n;
    }
};

TEST_F(LayersTest, StarsComeInBurstsOfFiveOnlyWhileTheSparkleIsOn) {
    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    effects->setIsScreenStar(false);
    // Other sprites in the layer would be counted as stars, so the test starts from an empty
    // layer.
    effects->removeAllChildren();
    advance(0.5f);
    EXPECT_EQ(stars(), 0u);
    effects->setIsScreenStar(true);
    advance(0.1f);
    EXPECT_EQ(stars(), 5u);
    advance(2.0f);  // each star lives 1.1 s: about eleven bursts on screen
    // A burst of five about every 0.1 s and a life of 1.1 s give 11 x 5 = 55 stars; the bounds
    // allow one burst either way.
    EXPECT_GE(stars(), 50u);
    EXPECT_LE(stars(), 60u);
    effects->setIsScreenStar(false);
    // Longer than a star's life of 1.1 s, so even the last burst has gone.
    advance(1.2f);
    EXPECT_EQ(stars(), 0u);
}

TEST_F(LayersTest, ADraggedCopyTakesEveryNewTouch) {
    auto below = ClaimAll::create();
    MivoUiLayer::getInstance()->addChild(below.get());
    advance(3.3f);  // past the logo and the cover of the home switch
    tap(100, 100);
    EXPECT_EQ(below->touches, 1);
    auto copy = Node::create();
    // The tag alone has to mark the drag, as this plain node carries no picture.
    copy->setTag(MivoEffectLayer::kDragTag);
    MivoEffectLayer::getInstance()->addChild(copy.get());
    tap(100, 100);
    EXPECT_EQ(below->touches, 1);
    copy->removeFromParent();
    tap(100, 100);
    EXPECT_EQ(below->touches, 2);
}

TEST_F(LayersTest, ParticleChimeOncePerCall) {
    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    effects->addParticle("none.plist", Vec2(10, 10), true);
    // The two calls differ only in the last argument, so the single chime counted below shows that
    // this argument decides it.
    effects->addParticle("none.plist", Vec2(10, 10), false);
    EXPECT_EQ(audio().countEffect("lingling.mp3"), 1u);
}

TEST_F(LayersTest, BackgroundPictureCoversTheWindowAndReplacesTheOldOne) {
    MivoBgLayer* bg = MivoBgLayer::getInstance();
    // Gives the picture an old background to replace; otherwise the count of one below would not
    // show that the old node went.
    bg->setBgNode(Node::create().get());
    bg->setBgPngUrl("bg.png");
    ASSERT_EQ(bg->getChildrenCount(), 1u);
    Node* pic = bg->getChildren()[0].get();
    // The scale follows from a size of 768 x 1280, not from the 100 x 200 of the file written in
    // SetUp.
    EXPECT_FLOAT_EQ(pic->getScale(), MivoScreenManager::getInstance()->getScreenBigScale(768, 1280));
    EXPECT_FLOAT_EQ(pic->getPositionX(), 360.0f);
    EXPECT_FLOAT_EQ(pic->getPositionY(), 640.0f);
    bg->setBgNode(nullptr);
    EXPECT_EQ(bg->getChildrenCount(), 0u);
}

}  // namespace
