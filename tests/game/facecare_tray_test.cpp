// The face-care tray: its start state, what picking every tool up does, the hints of a tap, the
// sponge puzzle with its reset on a page change, the stage completion and leaving the stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/recording/RecordingAudioEngine.h"
#include "particles/ParticleSystem.h"
#include "state/MivoData.h"
#include "state/MivoSoundManager.h"
#include "support/FaceCareFixture.h"

using namespace petal;

namespace {

class FaceCareTrayTest : public FaceCareFixture {
protected:
    bool showsPicture(Sprite* s, const std::string& file) const {
        return s && s->getTexture() && s->getTexture() == TextureCache::getInstance()->getTextureForKey(file).get();
    }
    Node* shadowOf(const std::string& tool) const {
        Node* t = trayNode(pageOf(tool), tool);
        return t ? childTagged(t->getParent(), "yingzi", t->getTag()) : nullptr;
    }
    bool jumping(Node* n) const { return n && n->getNumberOfRunningActions() > 0; }
    // Dips the dry sponge into the basin and lifts the finger there.
    void dip() {
        ASSERT_TRUE(pickUp("haimian"));
        moveTo(worldCentre(trayNode("tool4", "haimian_0001_1_1")));
        lift();
    }
};

TEST_F(FaceCareTrayTest, TheTraySlidesInFromTheLastPageWithTheSpongeSpotsFaint) {
    // A fresh stage: the tray is built 1.0 s after the switch and its slide takes 0.7 s.
    MivoScreenManager::getInstance()->changeScene(SCENE_MASK);
    advance(1.05f);
    Node* tool = tray()->getUINode()->getChildByName("tool");
    EXPECT_EQ(tray()->getMaxPage(), 8);
    EXPECT_NEAR(tool->getPositionX(), -7 * 768.0f, 768.0f * 7 * 0.1f);
    advance(0.7f);
    EXPECT_FLOAT_EQ(tool->getPositionX(), 0.0f);
    EXPECT_EQ(trayNode("tool4", "haimian_0001_1_1")->getOpacity(), 1);
    EXPECT_EQ(trayNode("tool4", "head")->getOpacity(), 1);
    for (bool done : tray()->getStepDone()) EXPECT_FALSE(done);
    // Retagged pairs share a small tag, shadow and tool alike.
    struct Case {
        const char* tool;
        int tag;
    } cases[] = {{"mianmo3", 3}, {"mianmo4", 4}, {"shuiguo3", 3}, {"shuiguo4", 4}, {"hufu3", 3}, {"hufu4", 4},
                 {"mianmo1", 51}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(trayNode(pageOf(c.tool), c.tool)->getTag(), c.tag);
        ASSERT_NE(shadowOf(c.tool), nullptr);
    }
}

TEST_F(FaceCareTrayTest, PickingUpEveryToolMakesItsCopyArmsItsSurfaceAndMarksItsGroup) {
    dip();  // so that the wet sponge can be taken
    struct Case {
        const char* tool;
        const char* copy;
        bool keepVisible;
        int group;
        const char* surface;  // "" = none
        const char* init;
        const char* draw;
        int radius;
        bool isAuto, dab;
        float anchorX, anchorY, scale, rotation;
    } cases[] = {
        {"mianmopu", "3/mianmopu.png", false, 0, "mianmo", "3/mianmotouming.png", "3/A_0000_1.png", 50, true, true, 0.5f, 0.5f, kUnit, 0},
        {"pentou1", "3/_0066_1.png", false, 1, "mianmo", "3/mianmotouming.png", "3/mianmotouming.png", 50, false, true, 0.5f, 0.5f, kUnit, 0},
        {"maojin", "3/_0065_1.png", false, 2, "", "", "", 0, false, false, 0.5f, 0.5f, kUnit, 0},
        {"yanshuang", "3/_0056_1.png", false, 3, "yanshuangtouming", "3/3.png", "3/yanshuang.png", 50, false, false, 1, 0, kUnit, 0},
        {"qudoubi", "3/_0061_1.png", false, 4, "", "", "", 0, false, false, 0.5f, 0.5f, kUnit, 0},
        {"mianbang", "3/_0063_1.png", false, 5, "", "", "", 0, false, false, 1, 0, 2, 0},
        {"haimian_0001_1_1", "3/_0051_1.png", false, 7, "", "", "", 0, false, false, 0.5f, 0.5f, kUnit, 0},
        {"chungao", "3/_0044_1.png", false, 8, "mouth1", "3/_0089_1.png", "3/_0090_1.png", 50, true, true, 0.5f, 0.5f, kUnit, 0},
        {"chuncai", "3/_0043_1.png", false, 9, "mouth1", "3/_0089_1.png", "3/chuncaitouming.png", 50, true, true, 0.5f, 0.5f, kUnit, 0},
        {"mianmo2", "3/mianmoshua2.png", true, 10, "mianmo", "3/mianmotouming.png", "3/A_0004_1.png", 30, true, true, 0.5f, 0.5f, kUnit, -45},
        {"mianmo4", "3/mianmoshua4.png", true, 10, "mianmo", "3/mianmotouming.png", "3/A_0006_1.png", 30, true, true, 0.5f, 0.5f, kUnit, -45},
        {"shuiguo3", "3/shuiguopian_2.png", true, 11, "", "", "", 0, false, false, 0.5f, 0.5f, kUnit, 0},
        {"hufu1", "3/hufushua1.png", true, 12, "mianmo", "3/mianmotouming.png", "3/A_0003_1.png", 30, true, true, 0.5f, 0.5f, kUnit, -45},
        {"hufu4", "3/hufushua4.png", true, 12, "mianmo", "3/mianmotouming.png", "3/A_0000_1.png", 30, true, true, 0.5f, 0.5f, kUnit, -45},
        {"haimian2", "3/_0014_1.png", false, 13, "mianmo", "3/mianmotouming.png", "3/mianmotouming.png", 50, false, true, 0.5f, 0.5f, kUnit, 0},
    };
    MivoDrawManager* paint = MivoDrawManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        paint->addDrawImage(nullptr, "3/mianmotouming.png", "3/mianmotouming.png", DRAW_CLEAR, 1, false);
        advance(0.1f);
        Node* tool = trayNode(pageOf(c.tool), c.tool);
        ASSERT_TRUE(pickUp(c.tool));
        Sprite* dragged = copy();
        EXPECT_TRUE(showsPicture(dragged, c.copy));
        EXPECT_EQ(tool->isVisible(), c.keepVisible);
        if (Node* shadow = shadowOf(c.tool)) {
            EXPECT_EQ(shadow->isVisible(), c.keepVisible);
        }
        EXPECT_FLOAT_EQ(dragged->getAnchorPoint().x, c.anchorX);
        EXPECT_FLOAT_EQ(dragged->getAnchorPoint().y, c.anchorY);
        EXPECT_FLOAT_EQ(dragged->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(dragged->getRotation(), c.rotation);
        EXPECT_TRUE(tray()->getStepDone()[c.group]);
        if (*c.surface) {
            EXPECT_EQ(paint->getTarget(), layer(c.surface));
            EXPECT_EQ(paint->getInitImage(), paint->getInitImageIcon(c.init));
            EXPECT_EQ(paint->getDrawImage(), paint->getDrawImageIcon(c.draw));
            EXPECT_EQ(paint->getDrawType(), DRAW_CLEAR);
            EXPECT_EQ(paint->getRadius(), c.radius);
            EXPECT_EQ(paint->getIsAuto(), c.isAuto);
            // The first dab lies at the touch that pulled the tool out (the stroke starts there).
            Vec2 dab = layer(c.surface)->convertToNodeSpace(lastTouch());
            EXPECT_EQ(paint->getLastPoint() == dab, c.dab);
        } else {
            EXPECT_EQ(paint->getTarget(), nullptr);  // the engine is left as it was
        }
        lift();
        EXPECT_TRUE(tool->isVisible());
    }
}

TEST_F(FaceCareTrayTest, TheSprayerCarriesItsMistAndSoundsUntilTheFingerLifts) {
    ASSERT_TRUE(pickUp("pentou1"));
    Sprite* dragged = copy();
    ParticleSystem* mist = nullptr;
    for (const auto& c : dragged->getChildren())
        if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) mist = p;
    ASSERT_NE(mist, nullptr);
    EXPECT_EQ(mist->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(mist->getPositionX(), 0.2f * kCopyW);
    EXPECT_FLOAT_EQ(mist->getPositionY(), 0.65f * kCopyH);
    ASSERT_EQ(audio().soundingLoops().size(), 1u);
    EXPECT_EQ(audio().soundingLoops()[0].file, "pentou.mp3");
    moveTo(at(300, 600));
    lift();
    EXPECT_TRUE(audio().soundingLoops().empty());
    EXPECT_TRUE(MivoSoundManager::getInstance()->getLoopEffects().empty());
}

TEST_F(FaceCareTrayTest, LeavingTheStageMidSprayStopsTheLoop) {
    ASSERT_TRUE(pickUp("pentou1"));
    moveTo(at(300, 600));
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    advance(1.2f);
    EXPECT_TRUE(audio().soundingLoops().empty());
}

TEST_F(FaceCareTrayTest, TheWetSpongeIsRefusedBeforeDippingButItsSpotHintsAtTheDrySponge) {
    Node* wet = trayNode("tool4", "haimian_0001_1_1");
    Node* dry = trayNode("tool4", "haimian");
    EXPECT_FALSE(pickUp("haimian_0001_1_1"));
    touchUp(worldCentre(wet) + Vec2(0, 80));
    frames(1);
    EXPECT_FALSE(tray()->getStepDone()[7]);
    EXPECT_EQ(copy(), nullptr);
    // A tap on the invisible spot makes the dry sponge hop, its shadow hidden for the hop.
    Vec2 home = dry->getPosition();
    tapWorld(worldCentre(wet));
    EXPECT_TRUE(jumping(dry));
    EXPECT_FALSE(shadowOf("haimian")->isVisible());
    advance(0.55f);
    EXPECT_TRUE(shadowOf("haimian")->isVisible());
    EXPECT_EQ(dry->getPosition(), home);
}

TEST_F(FaceCareTrayTest, TapsGiveHints) {
    struct Case {
        const char* tapped;
        Vec2 offset;          // from the tapped tool's centre, in layout units
        const char* jumper;   // the tool that hops
        const char* hidden;   // the shadow hidden for the hop
        bool grayed;
    } cases[] = {
        {"pen_3", {0, -45}, "haimian", "haimian", true},  // below the faint wet sponge lying over it
        {"mianmo", {0, 0}, "mianmopu", "mianmopu", true},
        {"maojin", {0, 0}, "maojin", "maojin", false},
        {"chungao", {0, 0}, "chungao", "chungao", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tapped);
        showPage(std::string(pageOf(c.tapped)).back() - '0');
        Node* tapped = trayNode(pageOf(c.tapped), c.tapped);
        Node* jumper = trayNode(pageOf(c.jumper), c.jumper);
        Vec2 home = jumper->getPosition();
        tapWorld(worldCentre(tapped) + c.offset * kUnit);
        EXPECT_TRUE(jumping(jumper));
        EXPECT_FALSE(shadowOf(c.hidden)->isVisible());
        EXPECT_EQ(tapped->getColor() != (Color3B{255, 255, 255}), c.grayed);
        advance(0.55f);
        EXPECT_TRUE(shadowOf(c.hidden)->isVisible());
        EXPECT_EQ(jumper->getPosition(), home);
        advance(0.6f);
    }
}

TEST_F(FaceCareTrayTest, AHintCutShortLeavesNoToolGray) {
    showPage(4);
    Node* basin = trayNode("tool4", "pen_3");
    tapWorld(worldCentre(basin) + Vec2(0, -45 * kUnit));
    advance(0.2f);
    ASSERT_NE(basin->getColor(), (Color3B{255, 255, 255}));
    ASSERT_TRUE(pickUp("haimian"));  // the pick-up stops every hint
    EXPECT_EQ(basin->getColor(), (Color3B{255, 255, 255}));
    lift();
}

TEST_F(FaceCareTrayTest, AHintCutShortByADragKeepsTheDraggedToolsShadowHidden) {
    showPage(1);
    tapWorld(worldCentre(trayNode("tool1", "maojin")));
    ASSERT_FALSE(shadowOf("maojin")->isVisible());
    ASSERT_TRUE(pickUp("maojin"));
    advance(0.6f);  // past the hint's own end
    EXPECT_FALSE(shadowOf("maojin")->isVisible());
    lift();
    EXPECT_TRUE(shadowOf("maojin")->isVisible());
    // A hint on another tool: its shadow comes back as soon as a drag starts.
    tapWorld(worldCentre(trayNode("tool1", "mianmo")));
    ASSERT_FALSE(shadowOf("mianmopu")->isVisible());
    ASSERT_TRUE(pickUp("pentou1"));
    EXPECT_TRUE(shadowOf("mianmopu")->isVisible());
    lift();
}

TEST_F(FaceCareTrayTest, TheSpongePuzzleEndToEnd) {
    Node* dry = trayNode("tool4", "haimian");
    Node* wet = trayNode("tool4", "haimian_0001_1_1");
    Node* water = trayNode("tool4", "head");
    Vec2 wetHome = wet->getPosition();
    // Picked up: the basin water shows and hops. Dropped away from the basin, the sponge flies home.
    ASSERT_TRUE(pickUp("haimian"));
    EXPECT_EQ(water->getOpacity(), 255);
    EXPECT_TRUE(jumping(water));
    moveTo(at(400, 700));
    lift();
    EXPECT_TRUE(dry->isVisible());
    EXPECT_FALSE(tray()->getSpongeWet());

    // Dipped: the copy ends at once with the finger still down; the wet sponge comes up and hops.
    ASSERT_TRUE(pickUp("haimian"));
    moveTo(worldCentre(wet));
    EXPECT_TRUE(tray()->getSpongeWet());
    EXPECT_EQ(copy(), nullptr);
    EXPECT_EQ(wet->getOpacity(), 255);
    EXPECT_TRUE(jumping(wet));
    EXPECT_EQ(water->getOpacity(), 1);
    EXPECT_FALSE(jumping(water));
    for (int i = 0; i < 10; ++i) moveTo(worldCentre(wet) + Vec2(i % 2 ? 5.0f : -5.0f, 0));  // resting over it
    moveTo(at(400, 700));
    lift(0.0f);
    // The wet sponge hops from its own place and comes back down to it, however long the finger rested.
    float lowest = wet->getPositionY();
    for (int i = 0; i < 36; ++i) {
        frames(1);
        lowest = std::min(lowest, wet->getPositionY());
    }
    EXPECT_NEAR(lowest, wetHome.y, 1.0f);
    advance(0.6f);
    EXPECT_FALSE(dry->isVisible());
    EXPECT_FALSE(shadowOf("haimian")->isVisible());
    EXPECT_EQ(tray()->getDropNode(), nullptr);

    // The wet sponge is taken: the empty basin shows, the sponge's spot goes faint while dragged.
    ASSERT_TRUE(pickUp("haimian_0001_1_1"));
    EXPECT_TRUE(trayNode("tool4", "shuipen_kong")->isVisible());
    EXPECT_EQ(wet->getOpacity(), 1);
    EXPECT_EQ(wet->getPosition(), wetHome);
    moveTo(at(400, 400));
    lift();
    EXPECT_EQ(wet->getOpacity(), 255);
    EXPECT_TRUE(wet->isVisible());
    EXPECT_TRUE(tray()->getSpongeWet());

    // Turning the page while the wet sponge waits brings the dry sponge back.
    showPage(4);
    swipe(-200);
    EXPECT_EQ(tray()->getCurrentPage(), 5);
    EXPECT_FALSE(tray()->getSpongeWet());
    EXPECT_TRUE(dry->isVisible());
    EXPECT_TRUE(shadowOf("haimian")->isVisible());
    EXPECT_EQ(wet->getOpacity(), 1);
    EXPECT_FALSE(pickUp("haimian_0001_1_1"));
    touchUp(worldCentre(wet));
    frames(1);
}

TEST_F(FaceCareTrayTest, AnyFruitSliceMarksItsGroupEvenIfNeverLaid) {
    for (const char* slice : {"shuiguo1", "shuiguo2", "shuiguo3", "shuiguo4"}) {
        SCOPED_TRACE(slice);
        enterStage();
        ASSERT_FALSE(tray()->getStepDone()[11]);
        ASSERT_TRUE(pickUp(slice));
        moveTo(at(400, 1000));  // nowhere near an eye
        lift();
        EXPECT_TRUE(tray()->getStepDone()[11]);
        EXPECT_TRUE(trayNode("tool6", slice)->isVisible());
    }
}

TEST_F(FaceCareTrayTest, TheStageIsFinishedAtTheFirstDropEndAfterTheLastGroupAndOnlyOnce) {
    const char* groups[] = {"mianmopu", "pentou1", "maojin", "yanshuang", "qudoubi", "mianbang", "haimian",
                            "chungao",  "chuncai", "mianmo3", "shuiguo4", "hufu2", "haimian2"};
    dip();  // the dry sponge's group, and the wet sponge can be taken
    MivoData* data = MivoData::getInstance();
    for (const char* tool : groups) {
        if (std::string(tool) == "haimian") continue;
        SCOPED_TRACE(tool);
        stroke(tool, {at(400, 1000)});
        EXPECT_FALSE(data->getMapMask());
    }
    // The fourteenth group: the flags wait for the drop end.
    ASSERT_TRUE(pickUp("haimian_0001_1_1"));
    EXPECT_FALSE(data->getMapMask());
    moveTo(at(400, 1000));
    lift();
    EXPECT_TRUE(data->getMapMask());
    EXPECT_TRUE(data->getMapMaskFirst());
    // The map shows the opening and clears the first-time flag; later drops do not raise it again.
    data->setMapMaskFirst(false);
    stroke("maojin", {at(400, 1000)});
    EXPECT_FALSE(data->getMapMaskFirst());
    // A fresh visit starts counting again, but a finished stage stays finished without a new opening.
    enterStage();
    EXPECT_FALSE(tray()->getStepDone()[0]);
    EXPECT_TRUE(data->getMapMask());
}

TEST_F(FaceCareTrayTest, LeavingRestoresTheMaskPictureWhileTheLipsKeepTheirPaint) {
    stroke("mianmopu", {fingerFor("mianmopu", at(400, 650)), fingerFor("mianmopu", at(420, 660))});
    stroke("chungao", {fingerFor("chungao", at(400, 400)), fingerFor("chungao", at(410, 400))});
    Image* mask = initPicture("3/mianmotouming.png");
    Image* lips = initPicture("3/_0089_1.png");
    Rgba painted = pixel(mask, 200, 250);
    ASSERT_GT(painted.a, 0);
    Rgba lipPaint = pixel(lips, 90, 50);
    ASSERT_NE(lipPaint.g, kBareLips.g);

    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    advance(2.8f);
    EXPECT_EQ(pixel(mask, 200, 250).a, 0);
    EXPECT_EQ(pixel(lips, 90, 50).g, lipPaint.g);

    // Back on the stage the lips show the file's picture until the next stroke on them.
    enterStage();
    auto* mouth = dynamic_cast<Sprite*>(layer("mouth1"));
    EXPECT_TRUE(mouth->getTexture() == TextureCache::getInstance()->getTextureForKey("3/_0089_1.png").get());
    stroke("chungao", {fingerFor("chungao", at(330, 380))});
    EXPECT_FALSE(mouth->getTexture() == TextureCache::getInstance()->getTextureForKey("3/_0089_1.png").get());
}

}  // namespace
