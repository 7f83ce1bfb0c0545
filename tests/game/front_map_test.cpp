// The stage map: closed stages, the first-opening overlays and bursts, and the choice of a stage.
#include <gtest/gtest.h>

#include "audio/recording/RecordingAudioEngine.h"
#include "front/MapView.h"
#include "support/FrontFixture.h"
#include "particles/ParticleSystem.h"
#include "state/MivoData.h"

using namespace petal;

namespace {

// Drives the stage map from the home screen, with the open stages set through MivoData before the
// map is requested. That order matters, because the view reads the progress while it is being
// built and uses up the first-visit flag then. Grey overlays cover closed stages; a newly opened
// one shrinks away and ends in a chime and a particle burst. Choosing an open stage plays a click
// and a bounce, and the scene changes after the bounce.
class MapTest : public FrontFixture {
protected:
    void SetUp() override {
        FrontFixture::SetUp();
        bootToHome();
    }
    // Requests the map and runs until its view has just been built (1.0 s after the request).
    void openMap() {
        // Stopping this early lets a test watch the overlays from the start of their shrinking.
        MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
        advance(1.0f);
        ASSERT_NE(dynamic_cast<MapView*>(ui()), nullptr);
    }
    size_t chimes() { return audio().countEffect("lingling.mp3"); }
};

TEST_F(MapTest, OnAFreshLaunchOnlyFaceCareCanBeChosen) {
    switchTo(SCENE_MAP);
    for (const char* overlay : {"makeuphui", "dressuphui", "showhui"}) {
        EXPECT_TRUE(part(overlay)->isVisible()) << overlay;
        EXPECT_FLOAT_EQ(part(overlay)->getScaleX(), 1.0f) << overlay;
    }
    // A touch on a closed stage must leave no trace: no sound, no particles, no added child and no
    // scene change.
    for (const char* closed : {"makeup", "dressup", "show"}) {
        tapWorld(worldCentre(part(closed)));
        advance(0.3f);
        EXPECT_EQ(scene(), "SCENE_MAP") << closed;
        EXPECT_EQ(ui()->getChildrenCount(), 1u);
    }
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 0u);
    EXPECT_EQ(particles(), 0u);
    tapWorld(worldCentre(part("mask")));
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);
    EXPECT_EQ(particles(), 1u);
    EXPECT_EQ(scene(), "SCENE_MAP");
    advance(0.2f);
    EXPECT_EQ(scene(), "SCENE_MASK");
}

TEST_F(MapTest, TheFirstVisitAfterAStageOpensShrinksItsOverlayThenBurstsWithTheChime) {
    MivoData::getInstance()->finishFaceCare();
    openMap();
    Node* overlay = part("makeuphui");
    // Taken before the shrinking ends, to compare with the burst, which lives in another layer and
    // so has its own coordinates.
    Vec2 at = overlay->getParent()->convertToWorldSpace(overlay->getPosition());
    EXPECT_FALSE(MivoData::getInstance()->getMapMaskFirst());
    advance(0.4f);
    // Half the size after 0.4 s and zero after 0.8 s: the shrinking is even, and the chime waits
    // for its end.
    EXPECT_NEAR(overlay->getScaleX(), 0.5f, 0.03f);
    EXPECT_EQ(chimes(), 0u);
    advance(0.4f);
    EXPECT_FLOAT_EQ(overlay->getScaleX(), 0.0f);
    EXPECT_EQ(chimes(), 1u);
    ASSERT_EQ(particles(), 1u);
    Node* burst = MivoEffectLayer::getInstance()->getChildren().back().get();
    EXPECT_EQ(burst->getPosition(), MivoEffectLayer::getInstance()->convertToNodeSpace(at));
    EXPECT_FLOAT_EQ(burst->getScaleX(), 0.9375f);
    // The other overlays stay: their stages are still closed.
    EXPECT_TRUE(part("dressuphui")->isVisible());
    EXPECT_FLOAT_EQ(part("dressuphui")->getScaleX(), 1.0f);
    // Lets the burst die out, so that the particle count after the second visit starts from none.
    advance(1.0f);

    openMap();
    EXPECT_FALSE(part("makeuphui")->isVisible());
    advance(1.5f);
    EXPECT_EQ(chimes(), 1u);
    EXPECT_EQ(particles(), 0u);
}

TEST_F(MapTest, StagesOpenedTogetherShrinkTogether) {
    MivoData* data = MivoData::getInstance();
    data->finishFaceCare();
    data->enterMakeupStage();
    openMap();
    advance(0.8f);
    // Both reach zero at the same moment and each rings its own chime, hence two.
    EXPECT_FLOAT_EQ(part("makeuphui")->getScaleX(), 0.0f);
    EXPECT_FLOAT_EQ(part("dressuphui")->getScaleX(), 0.0f);
    EXPECT_TRUE(part("showhui")->isVisible());
    EXPECT_EQ(chimes(), 2u);
}

TEST_F(MapTest, AnOpenedStageIsChosenAndASecondTouchDuringTheBounceIsIgnored) {
    MivoData::getInstance()->finishFaceCare();
    switchTo(SCENE_MAP);
    Node* makeup = part("makeup");
    tapWorld(worldCentre(makeup));
    // The touch on mask comes while makeup is still bouncing; it adds no second click and does not
    // change the destination.
    EXPECT_GT(makeup->getScaleX(), 1.0f);  // the bounce
    tapWorld(worldCentre(part("mask")));
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);
    advance(0.2f);
    EXPECT_EQ(scene(), "SCENE_MAKEUP");
    advance(0.3f);
    EXPECT_EQ(scene(), "SCENE_MAKEUP");
}

}  // namespace
