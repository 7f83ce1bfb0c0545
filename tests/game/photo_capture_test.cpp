// The made-up face carried on from the makeup stage: captured into a window-sized texture held by
// the game state when the stage is left, replaced by the next capture, and put on a girl's face.
#include <gtest/gtest.h>

#include "core/Director.h"
#include "framework/ScreenFit.h"
#include "render/RenderTexture.h"
#include "render/Sprite.h"
#include "state/MivoData.h"
#include "support/MakeUpFixture.h"

using namespace petal;

namespace {

// A later stage in miniature: a UI node with "girl"/"face".
class GirlView : public SaveFaceView {
public:
    MIVO_CREATE_FUNC(GirlView)
    void onRun() override {
        auto ui = Node::create();
        auto girl = Node::create();
        girl->setName("girl");
        auto face = Node::create();
        face->setName("face");
        face->setContentSize(Size(160, 201));
        face->addChild(Node::create().get());  // what the layout put there
        girl->addChild(face.get());
        ui->addChild(girl.get());
        addChild(ui.get());
        setUINode(ui.get());
    }
    Node* face() const { return part("girl")->getChildByName("face"); }
};

class FaceCaptureTest : public MakeUpFixture {
protected:
    // Paints a stroke of lipstick so the capture has makeup on it, then leaves for the map.
    RenderTexture* paintAndLeave() {
        Vec2 at = pull("kouhong1");
        Vec2 lips = worldCentre(face("mouth"));
        touchMove(lips + Vec2(40, 60));
        frames(4);
        touchUp(lips);
        advance(0.6f);
        (void)at;
        MakeUpView* leaving = stage();
        MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
        RenderTexture* capture = MivoData::getInstance()->getSaveFace();
        EXPECT_NE(capture, nullptr);
        if (capture) {
            EXPECT_EQ(capture->getParent(), leaving);
            // Not drawn over the stage it was taken from (it would sit at the view's origin).
            EXPECT_FALSE(capture->isVisible());
        }
        advance(2.8f);
        return capture;
    }
};

TEST_F(FaceCaptureTest, LeavingTheStageCapturesTheFaceAsItLiesOnScreen) {
    Node* faceNode = stage()->getUINode()->getChildByName("face");
    Vec2 world = faceNode->getParent()->convertToWorldSpace(faceNode->getPosition());
    Size faceSize = faceNode->getContentSize();
    float sx = ScreenFit::getScreenNodeScaleX(faceNode), sy = ScreenFit::getScreenNodeScaleY(faceNode);
    RenderTexture* capture = paintAndLeave();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->getPixelWidth(), 720);
    EXPECT_EQ(capture->getPixelHeight(), 1280);
    EXPECT_FLOAT_EQ(capture->getSprite()->getAnchorPoint().x, world.x / 720.0f);
    EXPECT_FLOAT_EQ(capture->getSprite()->getAnchorPoint().y, world.y / 1280.0f);
    EXPECT_FLOAT_EQ(capture->getContentSize().width, faceSize.width * sx);
    EXPECT_FLOAT_EQ(capture->getContentSize().height, faceSize.height * sy);
    // The makeup view has gone with the switch; the game state still holds the face.
    EXPECT_EQ(capture->getParent(), nullptr);
    EXPECT_EQ(MivoData::getInstance()->getSaveFace(), capture);
}

TEST_F(FaceCaptureTest, LeavingTwiceReplacesTheCaptureAndFreesTheFirst) {
    RefPtr<RenderTexture> first = paintAndLeave();
    ASSERT_TRUE(first);
    enterStage();
    RenderTexture* second = paintAndLeave();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(MivoData::getInstance()->getSaveFace(), second);
    EXPECT_EQ(first->refCount(), 1u);  // only this test's reference is left
}

TEST_F(FaceCaptureTest, TheCaptureDrawsOnlyRoundTheFaceAndEveryTexelWhereItWasTaken) {
    Node* faceNode = stage()->getUINode()->getChildByName("face");
    Rect face = faceNode->getWorldBoundingBox();
    Vec2 point = faceNode->getParent()->convertToWorldSpace(faceNode->getPosition());
    RenderTexture* capture = paintAndLeave();
    ASSERT_NE(capture, nullptr);
    Sprite* sprite = capture->getSprite();
    // The anchor is still the face's point as a fraction of the window.
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().x, point.x / 720.0f);
    EXPECT_FLOAT_EQ(sprite->getAnchorPoint().y, point.y / 1280.0f);
    // The sprite drawn 1:1 with its anchor on the face's point: each corner shows the texel of what
    // lay there (u W, v H from the top) when the face was taken, and the corners hold the face.
    Vec2 anchor = sprite->getAnchorPointInPoints();
    Quad quad = sprite->makeQuad(AffineTransform::translation(point.x - anchor.x, point.y - anchor.y));
    Rect drawn(quad.v[0].pos.x, quad.v[0].pos.y, 0, 0);
    for (const TexVertex& corner : quad.v) {
        drawn = drawn.unionWithRect(Rect(corner.pos.x, corner.pos.y, 0, 0));
        EXPECT_NEAR(corner.uv.x * 720.0f, corner.pos.x, 0.01f);
        EXPECT_NEAR((1.0f - corner.uv.y) * 1280.0f, corner.pos.y, 0.01f);
    }
    EXPECT_LE(drawn.getMinX(), face.getMinX());
    EXPECT_LE(drawn.getMinY(), face.getMinY());
    EXPECT_GE(drawn.getMaxX(), face.getMaxX());
    EXPECT_GE(drawn.getMaxY(), face.getMaxY());
    EXPECT_LT(drawn.size.width * drawn.size.height, 0.8f * 720.0f * 1280.0f);
}

TEST_F(FaceCaptureTest, ALaterStagePutsTheCaptureOnTheGirlsFace) {
    auto empty = GirlView::create();
    empty->addSaveFace();  // nothing captured yet: the face stays as the layout made it
    ASSERT_EQ(empty->face()->getChildren().size(), 1u);
    EXPECT_EQ(dynamic_cast<RenderTexture*>(empty->face()->getChildren()[0].get()), nullptr);

    RenderTexture* capture = paintAndLeave();
    ASSERT_NE(capture, nullptr);
    Size shown = capture->getContentSize();
    for (int visit = 0; visit < 2; ++visit) {  // dress-up, then the show takes it over
        SCOPED_TRACE(visit);
        auto view = GirlView::create();
        view->addSaveFace();
        Node* girlFace = view->face();
        ASSERT_EQ(girlFace->getChildren().size(), 1u);
        EXPECT_EQ(girlFace->getChildren()[0].get(), capture);
        EXPECT_TRUE(capture->isVisible());
        EXPECT_EQ(capture->getPosition(), Vec2(80, 100.5f));
        EXPECT_FLOAT_EQ(capture->getScaleX(), 160 / shown.width);
        EXPECT_FLOAT_EQ(capture->getScaleY(), 201 / shown.height);
    }
}

}  // namespace
