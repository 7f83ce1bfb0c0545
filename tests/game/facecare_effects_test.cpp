// What the face-care tools do on the face: their working points, the dirt and cream counters, wet
// spots and lips coming up and drying, pimples and their water, the fruit slices, and the steps of
// a drop end.
#include <gtest/gtest.h>

#include "core/Action.h"
#include "support/FaceCareFixture.h"

using namespace petal;

namespace {

class FaceCareEffectsTest : public FaceCareFixture {
protected:
    bool shows(Node* n, const std::string& file) const {
        auto* s = dynamic_cast<Sprite*>(n);
        return s && s->getTexture() && s->getTexture() == TextureCache::getInstance()->getTextureForKey(file).get();
    }
    Node* wetSpot(const char* name) const { return layer("shi")->getChildByName(name); }
    Node* pimplePart(const char* name, int tag) const { return childTagged(layer("doudou"), name, tag); }
    void dip() {
        ASSERT_TRUE(pickUp("haimian"));
        moveTo(worldCentre(trayNode("tool4", "haimian_0001_1_1")));
        lift();
    }
};

TEST_F(FaceCareEffectsTest, PaintingToolsActAtTheirWorkingPoint) {
    // The stamp of a move lands at the working point, whatever the copy's anchor, scale or rotation.
    struct Case {
        const char* tool;
        const char* surface;
        float dx, dy;  // working point minus finger, in copy units (100 x 120 copy)
    } cases[] = {
        {"pentou1", "mianmo", -50, 0},    {"mianmopu", "mianmo", 0, 0},     {"yanshuang", "yanshuangtouming", -150, 115},
        {"chungao", "mouth1", -50, -10},  {"chuncai", "mouth1", -50, -10},  {"mianmo1", "mianmo", -50, 10},
        {"mianmo4", "mianmo", -50, 10},   {"hufu2", "mianmo", 0, -60},      {"haimian2", "mianmo", 0, -20},
    };
    MivoDrawManager* paint = MivoDrawManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(pickUp(c.tool));
        advance(0.1f);  // the first dab is painted
        Vec2 finger = at(300, 700);
        moveOnly(finger);
        ASSERT_FALSE(paint->getPending().empty());
        const DrawRect& stamp = paint->getPending().front();  // the round stamp comes before the band
        Vec2 world = layer(c.surface)->convertToWorldSpace(Vec2(static_cast<float>(stamp.x), static_cast<float>(stamp.y)));
        EXPECT_NEAR(world.x, finger.x + c.dx * kUnit, 1.0f);
        EXPECT_NEAR(world.y, finger.y + c.dy * kUnit, 1.0f);
        lift();
    }
}

TEST_F(FaceCareEffectsTest, TheDirtGoesOnTheEleventhSprayOverItCountedOverStrokes) {
    Node* dirt = layer("zangni");
    Vec2 on = fingerFor("pentou1", worldCentre(dirt));
    Vec2 off = fingerFor("pentou1", at(400, 300));
    // Strokes of 4, 3 (with moves beside the dirt that do not count) and 3 moves over it.
    stroke("pentou1", {on, on, on, on});
    stroke("pentou1", {off, on, off, on, on});
    stroke("pentou1", {on, on, on});
    EXPECT_EQ(tray()->getDirtCount(), 10);
    EXPECT_TRUE(dirt->isVisible());
    stroke("pentou1", {off, on});
    EXPECT_EQ(tray()->getDirtCount(), 11);
    EXPECT_FALSE(dirt->isVisible());
    stroke("pentou1", {on});
    EXPECT_EQ(tray()->getDirtCount(), 11);  // gone: no longer hit
}

TEST_F(FaceCareEffectsTest, TheCreamBlobFadesOnTheSixthMoveAndThePaintedCreamAtEveryDropEnd) {
    Node* blob = layer("yanshuang");
    auto* cream = dynamic_cast<Sprite*>(layer("yanshuangtouming"));
    Vec2 on = fingerFor("yanshuang", worldCentre(blob));
    Vec2 creamAt = fingerFor("yanshuang", at(270, 500));  // on the cream layer, beside the blob
    ASSERT_TRUE(pickUp("yanshuang"));
    for (int i = 0; i < 5; ++i) moveTo(on);
    EXPECT_EQ(blob->getNumberOfRunningActions(), 0u);
    moveTo(creamAt);
    advance(0.1f);
    EXPECT_GT(pixel(initPicture("3/3.png"), 20, 50).a, 0);  // the cream is painted
    moveTo(on);
    EXPECT_EQ(blob->getNumberOfRunningActions(), 1u);
    lift(0.25f);
    // The painted cream fades out, then the layer shows its file's picture, unpainted.
    EXPECT_LT(cream->getOpacity(), 255);
    EXPECT_GT(cream->getOpacity(), 0);
    advance(0.3f);
    EXPECT_EQ(blob->getOpacity(), 0);
    EXPECT_EQ(cream->getOpacity(), 255);
    EXPECT_TRUE(shows(cream, "3/3.png"));
    EXPECT_EQ(pixel(initPicture("3/3.png"), 20, 50).a, 0);
    // A stroke that never touches the blob fades the painted cream all the same.
    stroke("yanshuang", {creamAt}, 0.2f);
    EXPECT_LT(cream->getOpacity(), 255);
    advance(0.4f);
    EXPECT_EQ(cream->getOpacity(), 255);
    EXPECT_EQ(tray()->getCreamCount(), 6);
}

TEST_F(FaceCareEffectsTest, WetSpotsComeUpUnderTheSprayerAndDryUnderTheTowel) {
    Node* shi = wetSpot("shi");
    Node* mist = wetSpot("shuiqi");
    Vec2 spray = fingerFor("pentou1", worldCentre(shi)), sprayMist = fingerFor("pentou1", worldCentre(mist));
    Vec2 wipe = fingerFor("maojin", worldCentre(shi)), wipeMist = fingerFor("maojin", worldCentre(mist));

    ASSERT_TRUE(pickUp("pentou1"));
    moveOnly(spray);
    EXPECT_EQ(shi->getOpacity(), 2);
    float size = shi->getScaleX();
    EXPECT_TRUE(size == 0.5f || size == 0.6f || size == 0.7f) << size;
    ASSERT_EQ(shi->getChildrenCount(), 1u);  // a running drop, from the centre of the spot
    Node* drop = shi->getChildren()[0].get();
    EXPECT_EQ(drop->getPosition(), Vec2(30, 30));
    frames(1);
    moveTo(spray);  // fading in: left alone
    EXPECT_EQ(shi->getChildrenCount(), 1u);
    moveTo(sprayMist);
    EXPECT_EQ(mist->getChildrenCount(), 0u);  // only spots named "shi" run drops
    // The drop runs down 100 units while fading over 1 s, then starts again.
    advance(0.45f);
    EXPECT_NEAR(drop->getPositionY(), 30 - 50, 2.0f);
    EXPECT_NEAR(drop->getOpacity(), 127, 6);
    advance(0.5f);
    EXPECT_NEAR(drop->getPositionY(), 30, 2.0f);
    EXPECT_GT(drop->getOpacity(), 240);
    lift(0.6f);
    EXPECT_EQ(shi->getOpacity(), 255);

    // The towel dries both; a spot still fading in is not taken.
    ASSERT_TRUE(pickUp("maojin"));
    moveOnly(wipe);
    EXPECT_EQ(shi->getOpacity(), 254);
    EXPECT_EQ(shi->getChildrenCount(), 0u);
    moveTo(wipeMist);
    advance(0.55f);
    EXPECT_EQ(shi->getOpacity(), 1);
    EXPECT_EQ(mist->getOpacity(), 1);
    lift();

    // Dried spots come up again.
    ASSERT_TRUE(pickUp("pentou1"));
    moveOnly(spray);
    EXPECT_EQ(shi->getOpacity(), 2);
    EXPECT_EQ(shi->getChildrenCount(), 1u);
    frames(1);
    lift(0.1f);
    ASSERT_TRUE(pickUp("maojin"));
    moveTo(wipe);
    EXPECT_GT(shi->getOpacity(), 2);
    EXPECT_LT(shi->getOpacity(), 255);
    lift();
}

TEST_F(FaceCareEffectsTest, ThePimplePenTurnsAPimpleIntoWaterThatTheSwabWipesAway) {
    Node* pimple = pimplePart("doudou", 1);
    Node* water = pimplePart("doudoushui", 1);
    Node* otherWater = pimplePart("doudoushui", 2);
    stroke("qudoubi", {fingerFor("qudoubi", worldCentre(pimple))}, 0.25f);
    EXPECT_FALSE(pimple->isVisible());
    EXPECT_TRUE(water->isVisible());
    EXPECT_FALSE(otherWater->isVisible());
    EXPECT_GT(water->getScaleX(), 0.0f);
    EXPECT_LT(water->getScaleX(), 1.0f);  // grows from nothing
    advance(0.3f);
    EXPECT_FLOAT_EQ(water->getScaleX(), 1.0f);
    EXPECT_TRUE(pimplePart("doudou", 2)->isVisible());

    stroke("mianbang", {fingerFor("mianbang", worldCentre(water))}, 0.25f);
    EXPECT_TRUE(water->isVisible());
    EXPECT_LT(water->getOpacity(), 255);
    advance(0.3f);
    EXPECT_FALSE(water->isVisible());
}

TEST_F(FaceCareEffectsTest, TheLipGlossWetsTheLipsAndTheWetSpongeDriesThem) {
    Node* wet = layer("mouth_shi");
    Node* flakes = layer("mouth_pi");
    Vec2 lips = worldCentre(wet);
    ASSERT_TRUE(pickUp("chuncai"));
    moveOnly(fingerFor("chuncai", lips));
    EXPECT_FALSE(flakes->isVisible());
    EXPECT_EQ(wet->getOpacity(), 2);
    ASSERT_EQ(wet->getChildrenCount(), 1u);
    EXPECT_TRUE(shows(wet->getChildren()[0].get(), "3/shi.png"));
    advance(0.1f);
    EXPECT_EQ(pixel(initPicture("3/_0089_1.png"), 90, 50).r, 216);  // 200 * 0.6 + 240 * 0.4, once
    lift();
    EXPECT_EQ(wet->getOpacity(), 255);

    dip();
    stroke("haimian_0001_1_1", {lips}, 0.55f);
    EXPECT_EQ(wet->getOpacity(), 1);
    EXPECT_EQ(wet->getChildrenCount(), 0u);
    // Wet again under the gloss.
    stroke("chuncai", {fingerFor("chuncai", lips)});
    EXPECT_EQ(wet->getOpacity(), 255);
}

TEST_F(FaceCareEffectsTest, ASliceLaidOnAnEyeEndsTheDragAndClosesTheEyes) {
    Node* leftSlice = layer("alpha0_70");
    Node* lids = layer("biyan");
    // Dropped anywhere else, the slice flies back and nothing is laid.
    stroke("shuiguo1", {at(400, 950)});
    EXPECT_TRUE(shows(leftSlice, "alpha0"));
    EXPECT_FALSE(lids->isVisible());

    ASSERT_TRUE(pickUp("shuiguo1"));
    moveTo(worldCentre(layer("shuiguo1")));
    EXPECT_TRUE(shows(leftSlice, "3/shuiguopian_4.png"));
    EXPECT_TRUE(lids->isVisible());
    EXPECT_EQ(copy(), nullptr);
    EXPECT_EQ(tray()->getDropNode(), nullptr);
    EXPECT_TRUE(trayNode("tool6", "shuiguo1")->isVisible());
    moveTo(worldCentre(layer("shuiguo2")));  // the finger is still down: nothing more happens
    EXPECT_TRUE(shows(layer("alpha0_71"), "alpha0"));
    lift();

    // A second slice on the same eye replaces the first.
    ASSERT_TRUE(pickUp("shuiguo3"));
    moveTo(worldCentre(layer("shuiguo1")));
    lift();
    EXPECT_TRUE(shows(leftSlice, "3/shuiguopian_2.png"));
    stroke("shuiguo4", {worldCentre(layer("shuiguo2"))});
    EXPECT_TRUE(shows(layer("alpha0_71"), "3/shuiguopian_1.png"));
}

TEST_F(FaceCareEffectsTest, TheSecondSpongeSlidesTheSlicesOffAndOpensTheEyes) {
    stroke("shuiguo2", {worldCentre(layer("shuiguo1"))});
    stroke("shuiguo1", {worldCentre(layer("shuiguo2"))});
    Node* left = layer("alpha0_70");
    Node* right = layer("alpha0_71");
    Vec2 leftHome = left->getPosition(), rightHome = right->getPosition();
    Vec2 over = fingerFor("haimian2", worldCentre(layer("shuiguo1")));
    ASSERT_TRUE(pickUp("haimian2"));
    moveTo(over);
    EXPECT_FALSE(layer("biyan")->isVisible());
    advance(0.5f);
    EXPECT_LT(left->getPositionY(), leftHome.y - 100);
    // Every move over the eye starts a new slide; the first to finish empties the spot, the last
    // one to finish puts it home.
    moveTo(over);
    moveTo(over);
    advance(1.2f);
    EXPECT_TRUE(shows(left, "alpha0"));
    EXPECT_NE(left->getPosition(), leftHome);
    advance(0.4f);
    EXPECT_TRUE(shows(left, "alpha0"));
    EXPECT_EQ(left->getPosition(), Vec2(277.78f, 627.2f));
    EXPECT_EQ(left->getPosition(), leftHome);
    EXPECT_TRUE(shows(right, "3/shuiguopian_4.png"));  // the other eye keeps its slice
    EXPECT_EQ(right->getPosition(), rightHome);
    moveTo(fingerFor("haimian2", worldCentre(layer("shuiguo2"))));
    lift(1.6f);
    EXPECT_TRUE(shows(right, "alpha0"));
    EXPECT_EQ(right->getPosition(), Vec2(520.94f, 624.64f));
}

TEST_F(FaceCareEffectsTest, WipingToolsTakeMaskPasteOffAndSkincareClearsTheMaskAtItsEnd) {
    Image* mask = initPicture("3/mianmotouming.png");
    Vec2 centre = worldCentre(layer("mianmo"));
    stroke("mianmopu", {centre, centre, centre});
    Rgba pasted = pixel(mask, 200, 250);
    ASSERT_GT(pasted.a, 150);
    // The sprayer and the second sponge blend back toward the bare layer.
    stroke("pentou1", {fingerFor("pentou1", centre)});
    Rgba sprayed = pixel(mask, 200, 250);
    EXPECT_LT(sprayed.a, pasted.a);
    stroke("haimian2", {fingerFor("haimian2", centre)});
    EXPECT_LT(pixel(mask, 200, 250).a, sprayed.a);

    // A skincare stroke paints, then the whole mask layer fades and comes back bare.
    auto* layerSprite = dynamic_cast<Sprite*>(layer("mianmo"));
    stroke("mianmo2", {fingerFor("mianmo2", centre)});
    ASSERT_GT(pixel(mask, 200, 250).a, 0);
    ASSERT_TRUE(pickUp("hufu3"));
    moveTo(fingerFor("hufu3", centre + Vec2(40, 0)));
    advance(0.1f);
    EXPECT_FALSE(shows(layerSprite, "3/mianmotouming.png"));
    lift(0.25f);
    EXPECT_LT(layerSprite->getOpacity(), 255);
    advance(0.3f);
    EXPECT_EQ(layerSprite->getOpacity(), 255);
    EXPECT_TRUE(shows(layerSprite, "3/mianmotouming.png"));
    EXPECT_EQ(pixel(mask, 200, 250).a, 0);
    EXPECT_EQ(pixel(mask, 240, 250).a, 0);
}

}  // namespace
