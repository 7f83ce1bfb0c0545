// The button bar: what each scene shows, the folding column, sound on and off, and the buttons
// that leave a scene or take a picture.
#include <gtest/gtest.h>

#include "app/LoadingView.h"
#include "audio/recording/RecordingAudioEngine.h"
#include "support/FrontFixture.h"
#include "photo/PrintScreenView.h"
#include "promo/MoreGamesBtnView.h"
#include "state/MivoSoundManager.h"

using namespace petal;

namespace {

// Each test starts on the home screen, drives the bar with switchTo, tapNode and advance, and
// reads the result in two ways. The bar's getters return a button even while it is not shown, so
// its position can be checked then, whereas find gives null for it. A null find therefore means
// "not on screen" here, not "does not exist".
class BarTest : public FrontFixture {
protected:
    void SetUp() override {
        FrontFixture::SetUp();
        bootToHome();
    }
    MivoButtonLayer* bar() { return MivoButtonLayer::getInstance(); }
    // A column slot: (picture height + 10) x S, with 100 x 90 pictures.
    static constexpr float kSlotH = (90.0f + 10.0f) * 0.9375f;
    // The factor 0.9375 is 15/16, so a slot is exactly 93.75 high and 103.125 wide in binary
    // floating point, and positions can be compared with plain equality.
    static constexpr float kSlotW = (100.0f + 10.0f) * 0.9375f;
    // Measured from the column's origin, so a negative y counts downwards and the result does not
    // depend on where the menu itself sits.
    Vec2 moreGamesOffset() {
        return bar()->getMoreGamesBtn()->getPosition() - bar()->getMenu()->getPosition();
    }
    // Looks at the direct children of the effects layer only; a view nested deeper would not be
    // found.
    template <class T>
    bool effectsHold() {
        for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
            if (dynamic_cast<T*>(child.get())) return true;
        return false;
    }
};

TEST_F(BarTest, EachSceneShowsTheButtonsThatFitIt) {
    EXPECT_FALSE(bar()->isVisible());  // the home screen
    struct Case {
        CURRENTSCENE scene;
        bool next, map;
        // Slots from the column's origin down to the more-games button. One slot gives -(93.75 +
        // 20) = -113.75; the show scene needs two, -207.5, because the map button takes the first.
        float moreGamesSlots;
    } cases[] = {
        {SCENE_MAP, false, false, 1}, {SCENE_MASK, true, false, 1}, {SCENE_MAKEUP, true, false, 1},
        {SCENE_DRESS, true, false, 1}, {SCENE_SHOW, false, true, 2},
    };
    // The scenes follow one another in one running game, so a row also proves that the buttons of
    // the scene before it were put away.
    for (const auto& c : cases) {
        SCOPED_TRACE(sceneName(c.scene));
        switchTo(c.scene);
        EXPECT_TRUE(bar()->isVisible());
        EXPECT_NE(find("setOnBtn"), nullptr);
        EXPECT_EQ(find("setOffBtn"), nullptr);
        EXPECT_EQ(find("nextBtn") != nullptr, c.next);
        EXPECT_EQ(find("mapBtn") != nullptr, c.map);
        EXPECT_EQ(find("lastBtn"), nullptr);
        for (const char* folded : {"homeBtn", "musicOnBtn", "musicOffBtn", "saveBtn"}) EXPECT_EQ(find(folded), nullptr) << folded;
        // The map button stays reachable one slot under the closed settings button.
        EXPECT_EQ(bar()->getMapBtn()->getPosition(), Vec2(0, -kSlotH));
        EXPECT_FLOAT_EQ(moreGamesOffset().x, 0.0f);
        EXPECT_FLOAT_EQ(moreGamesOffset().y, -(c.moreGamesSlots * kSlotH + 20.0f));
        EXPECT_FLOAT_EQ(bar()->getMoreGamesBtn()->getRotation(), 0.0f);
    }
    switchTo(SCENE_HOME);
    EXPECT_FALSE(bar()->isVisible());
}

TEST_F(BarTest, TheCornerButtonsSitInTheSafeAreaAndTheColumnHangsFromTheTopLeft) {
    Node* next = bar()->getNextBtn();
    // Half a picture plus the margin, scaled: 60 x 0.9375 = 56.25. That puts the next button at
    // (663.75, 1223.75) and the menu at (56.25, 1223.75).
    float off = (100.0f * 0.5f + 10.0f) * 0.9375f;
    EXPECT_EQ(next->getPosition(), Vec2(720.0f - off, 1280.0f - off));
    EXPECT_EQ(bar()->getMenu()->getPosition(), Vec2(off, 1280.0f - off));
    EXPECT_EQ(bar()->getLastBtn()->getPosition(), bar()->getMenu()->getPosition());
    EXPECT_EQ(bar()->getSetOnBtn()->getPosition(), Vec2(0, 0));
}

TEST_F(BarTest, TheSettingsButtonFoldsTheColumnOutAndIn) {
    // In the show scene the map button is in the column too, so the open slots run music 1, save
    // 2, map 3, more games 4.
    switchTo(SCENE_SHOW);
    ASSERT_TRUE(tapNode("setOnBtn"));
    advance(0.25f);
    EXPECT_LT(bar()->getMoreGamesBtn()->getRotation(), -45.0f);  // turning on the way down
    // The swapped settings buttons and the final positions are due 0.3 s after the tap; the turn
    // of the more-games button has until 0.4 s to come back to zero.
    advance(0.05f);
    EXPECT_EQ(find("setOnBtn"), nullptr);
    EXPECT_NE(find("setOffBtn"), nullptr);
    EXPECT_EQ(bar()->getHomeBtn()->getPosition(), Vec2(kSlotW, 0));
    EXPECT_EQ(bar()->getMusicOnBtn()->getPosition(), Vec2(0, -kSlotH));
    // Both music buttons share one slot, and the sound state decides which of them is shown.
    EXPECT_EQ(bar()->getMusicOffBtn()->getPosition(), Vec2(0, -kSlotH));
    EXPECT_EQ(bar()->getSaveBtn()->getPosition(), Vec2(0, -2 * kSlotH));
    EXPECT_EQ(bar()->getMapBtn()->getPosition(), Vec2(0, -3 * kSlotH));
    for (const char* shown : {"homeBtn", "musicOnBtn", "saveBtn", "mapBtn"}) EXPECT_NE(find(shown), nullptr) << shown;
    EXPECT_EQ(find("musicOffBtn"), nullptr);
    EXPECT_FLOAT_EQ(moreGamesOffset().y, -(4 * kSlotH + 20.0f));
    advance(0.1f);
    EXPECT_FLOAT_EQ(bar()->getMoreGamesBtn()->getRotation(), 0.0f);

    ASSERT_TRUE(tapNode("setOffBtn"));
    advance(0.3f);
    EXPECT_NE(find("setOnBtn"), nullptr);
    EXPECT_EQ(find("setOffBtn"), nullptr);
    for (const char* folded : {"homeBtn", "musicOnBtn", "saveBtn"}) EXPECT_EQ(find(folded), nullptr) << folded;
    EXPECT_EQ(bar()->getMapBtn()->getPosition(), Vec2(0, -kSlotH));
    EXPECT_FLOAT_EQ(moreGamesOffset().y, -(2 * kSlotH + 20.0f));
}

TEST_F(BarTest, SoundOffThroughTheColumnSwapsThePicturesAtOnceAndStopsTheMusic) {
    switchTo(SCENE_MAP);
    ASSERT_EQ(audio().musicState(), RecordingAudioEngine::MusicState::Playing);  // started on the home screen
    ASSERT_TRUE(tapNode("setOnBtn"));
    advance(0.3f);
    // The button is named after the present state, so tapping musicOnBtn turns the sound off. No
    // advance follows, so the swap cannot wait for a fold or another animation.
    ASSERT_TRUE(tapNode("musicOnBtn"));
    EXPECT_FALSE(MivoSoundManager::getInstance()->getIsSound());
    EXPECT_EQ(audio().musicState(), RecordingAudioEngine::MusicState::Paused);
    EXPECT_EQ(find("musicOnBtn"), nullptr);
    Node* off = find("musicOffBtn");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->getPosition(), Vec2(0, -kSlotH));
    // This is a running total, so a count of one also means that opening the column with setOnBtn
    // did not play this click.
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);  // the click of turning it off

    ASSERT_TRUE(tapNode("musicOffBtn"));
    EXPECT_TRUE(MivoSoundManager::getInstance()->getIsSound());
    EXPECT_EQ(audio().musicState(), RecordingAudioEngine::MusicState::Playing);
    EXPECT_NE(find("musicOnBtn"), nullptr);
    EXPECT_EQ(find("musicOffBtn"), nullptr);
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);  // turning it on clicks silently
}

TEST_F(BarTest, NextLeadsToTheMapBehindTheCover) {
    switchTo(SCENE_MASK);
    ASSERT_TRUE(tapNode("nextBtn"));
    // The scene changes with the tap itself, not when the cover goes away.
    EXPECT_EQ(scene(), "SCENE_MAP");
    EXPECT_TRUE(effectsHold<LoadingView>());
    EXPECT_EQ(audio().countEffect("click_btn.mp3"), 1u);
    tap(360, 640);  // taken by the cover
    advance(2.8f);
    EXPECT_EQ(scene(), "SCENE_MAP");
    EXPECT_FALSE(effectsHold<LoadingView>());
    EXPECT_EQ(find("nextBtn"), nullptr);
}

TEST_F(BarTest, TheColumnButtonsCloseItAndAct) {
    struct Case {
        const char* button;
        // Equal ends mark the one button that stays in its scene. The PrintScreenView check below
        // relies on this, since only that row may open the view.
        CURRENTSCENE from, to;
    } cases[] = {{"homeBtn", SCENE_MAKEUP, SCENE_HOME}, {"mapBtn", SCENE_SHOW, SCENE_MAP}, {"saveBtn", SCENE_DRESS, SCENE_DRESS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        switchTo(c.from);
        ASSERT_TRUE(tapNode("setOnBtn"));
        advance(0.3f);
        // Sampled once the column is open, so the difference counts the tested button's click and
        // not those of earlier rows.
        size_t clicks = audio().countEffect("click_btn.mp3");
        ASSERT_TRUE(tapNode(c.button));
        EXPECT_EQ(scene(), sceneName(c.to));
        EXPECT_EQ(audio().countEffect("click_btn.mp3"), clicks + 1);
        EXPECT_EQ(effectsHold<PrintScreenView>(), c.from == c.to);
        advance(0.3f);
        EXPECT_EQ(find("saveBtn"), nullptr);
        EXPECT_EQ(find("homeBtn"), nullptr);
        // Together with the 0.3 s above this makes 2.8 s, after which the cover is gone in the
        // test of the next button, so the following row starts uncovered.
        advance(2.5f);
    }
}

}  // namespace
