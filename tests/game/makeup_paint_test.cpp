// Painting with the makeup tools: what a pull starts, where the brush point lies, when the brush
// sounds, how a drag ends, and what a later visit shows.
#include <gtest/gtest.h>

#include "audio/recording/RecordingAudioEngine.h"
#include "layers/MivoEffectLayer.h"
#include "stages/makeup/MakeUpToolTable.h"
#include "state/MivoData.h"
#include "support/MakeUpFixture.h"

using namespace petal;

namespace {

// The tests pull a tool out of the tray, move and lift the finger, and compare the painter's state
// with the dragged copy. While a drag runs, the tool in the tray is hidden and the copy lives in
// the effects layer. A test that pulls several tools therefore waits after each lift until the
// copy has landed, or the next pull would start with the old copy still in flight.
class MakeUpPaintTest : public MakeUpFixture {
protected:
    // Finds the dragged copy by its tag. The result is null when no drag is running, and also when
    // the tagged node is not a Sprite.
    Sprite* copy() const { return dynamic_cast<Sprite*>(MivoEffectLayer::getInstance()->getChildByTag(10000)); }
};

TEST_F(MakeUpPaintTest, APullPaintsTheToolsFacePartWithTheChosenPictures) {
    struct Case {
        const char* tool;
        const char* part;
        // The picture the face part is painted from, as opposed to the picture that the brush lays
        // on it, which follows from the player's choice.
        const char* init;
        const char* draw;   // with the game state's defaults
        const char* copy;
        // Tip and draw numbers may differ for one choice: the lipstick's default is 2, which gives
        // tip A_0002 but paint Z_00003, one higher.
        const char* tip;    // "" for none
        int32_t radius;
    } cases[] = {
        {"bi1", "meimao", "4/MM_0014_1.png", "4/MM_0001_1.png", "4/C_0001_1.png", "4/B_0006_1.png", 25},
        {"kouhong1", "mouth", "4/Z_00001_1.png", "4/Z_00003_1.png", "4/1.png", "4/A_0002_1.png", 25},
        {"yanyingshua", "yanyingtouming", "4/YJ_00000_1.png", "4/YJ_003_1.png", "4/_0041_1.png", "", 25},
        {"yanxian", "yanxian", "4-1/B_0013_1.png", "4-1/B_0013_1.png", "4-2/2.png", "4-2/B_0001_1.png", 25},
        {"jiemaogao2", "jiemaotouming", "4/YJ_0000_1.png", "4/YJ_0006_1.png", "4/_0057_1.png", "", 25},
        {"saihong", "saihong", "4-1/C_0000_1.png", "4-1/C_0002_1.png", "4-2/5.png", "4-2/E_0002_1.png", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Vec2 at = pull(c.tool);
        ASSERT_NE(copy(), nullptr);
        EXPECT_TRUE(shows(copy(), c.copy));
        EXPECT_FALSE(tool(c.tool)->isVisible());
        EXPECT_EQ(painter()->getTarget(), face(c.part));
        // Compares pointers: the painter has to use the very image that it keeps under this name,
        // not a second copy of the same file.
        EXPECT_EQ(painter()->getInitImage(), painter()->getInitImageIcon(c.init));
        EXPECT_TRUE(drawsWith(c.draw));
        EXPECT_EQ(painter()->getRadius(), c.radius);
        EXPECT_EQ(painter()->getDrawType(), DRAW_COPY);
        EXPECT_TRUE(painter()->getIsAuto());
        // The painter keeps its last point in the target's own space, so the world position of the
        // finger must be converted before the two are compared.
        Vec2 dab = painter()->getTarget()->convertToNodeSpace(at);  // the first dab, at the finger
        EXPECT_NEAR(painter()->getLastPoint().x, dab.x, 1e-3f);
        EXPECT_NEAR(painter()->getLastPoint().y, dab.y, 1e-3f);
        Node* tip = copy()->getChildren().empty() ? nullptr : copy()->getChildren()[0].get();
        if (*c.tip) {
            EXPECT_TRUE(shows(tip, c.tip));
            // Place and depth of the tip are read from the tool table, so moving a tip there needs
            // no change here.
            const MakeUpTool* row = makeUpTool(c.tool);
            EXPECT_EQ(tip->getPosition(), row->tipPosition);
            EXPECT_EQ(tip->getLocalZOrder(), row->tipZ);
        } else {
            EXPECT_EQ(tip, nullptr);
        }
        touchUp(at);
        // Gives the copy time to land, which is when the tool shows again and the next row can
        // pull.
        advance(0.6f);
        EXPECT_TRUE(tool(c.tool)->isVisible());
    }
}

TEST_F(MakeUpPaintTest, TheBrushPointIsTheCopysTopLeftCornerTheEyelinerFurtherUpAndLeft) {
    struct Case {
        const char* tool;
        // Added to half the copy's size before scaling. A 100 x 80 copy at scale 1 with the finger
        // at (300, 400) has its brush point at (250, 440); the eyeliner's {8, 28} moves that to
        // (242, 468).
        Vec2 offset;  // copy units
    } cases[] = {{"yanxian", {8, 28}}, {"jiemaogao1", {0, 0}}, {"kouhong1", {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Vec2 at = pull(c.tool);
        Sprite* dragged = copy();
        ASSERT_NE(dragged, nullptr);
        Vec2 finger = worldCentre(face("mouth"));
        touchMove(finger);
        // The copy hangs with its centre at the finger, so its top left corner lies half a width
        // to the left and half a height up, in scaled units.
        Size size = dragged->getContentSize();
        Vec2 brush(finger.x - (size.width * 0.5f + c.offset.x) * dragged->getScaleX(),
                   finger.y + (size.height * 0.5f + c.offset.y) * dragged->getScaleY());
        Vec2 expected = painter()->getTarget()->convertToNodeSpace(brush);
        EXPECT_NEAR(painter()->getLastPoint().x, expected.x, 1e-3f);
        EXPECT_NEAR(painter()->getLastPoint().y, expected.y, 1e-3f);
        touchUp(finger);
        advance(0.6f);
        (void)at;
    }
}

TEST_F(MakeUpPaintTest, TheBrushSoundsOverItsPartTheBlushBrushAtTheFinger) {
    // The finger on the part and the brush point (up and left of it) off the part.
    struct Case {
        const char* tool;
        const char* part;
        bool sounds;
    } cases[] = {{"saihongshua", "saihong", true}, {"yanyingshua", "yanyingtouming", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        pull(c.tool);
        // Read after the pull, so a brush sound made while pulling the tool out does not count.
        size_t before = audio().countEffect("shua.mp3");
        Vec2 finger = worldCentre(face(c.part));
        touchMove(finger);
        // The sound is checked after a frame has run, not straight after the move.
        frames(1);
        EXPECT_EQ(audio().countEffect("shua.mp3") > before, c.sounds);
        touchUp(finger);
        advance(0.6f);
    }
    // With the brush point on the part the eyeshadow brush sounds too.
    pull("yanyingshua");
    Sprite* dragged = copy();
    Size size = dragged->getContentSize();
    Vec2 onLids = worldCentre(face("yanyingtouming"));
    // The brush formula solved for the finger: right and down by half the scaled copy. For a 100 x
    // 80 copy at scale 1 and a part centred at (300, 700), the finger goes to (350, 660).
    Vec2 finger(onLids.x + size.width * 0.5f * dragged->getScaleX(), onLids.y - size.height * 0.5f * dragged->getScaleY());
    size_t before = audio().countEffect("shua.mp3");
    touchMove(finger);
    frames(1);
    EXPECT_GT(audio().countEffect("shua.mp3"), before);
    touchUp(finger);
}

TEST_F(MakeUpPaintTest, PullingUpANodeOutsideTheToolTableStartsNoDrag) {
    // A box, and a pencil box where the pencil does not lie on it.
    for (auto [name, dx] : {std::pair<const char*, float>{"yanyinghe", 0.0f}, {"meibihe1", -70.0f}}) {
        SCOPED_TRACE(name);
        Vec2 at = pull(name, dx);
        EXPECT_EQ(copy(), nullptr);
        EXPECT_EQ(tray()->getDropNode(), nullptr);
        EXPECT_TRUE(tool(name)->isVisible());
        // Ends the touch before the next pull. One frame is enough here, because no copy has to
        // fly home.
        touchUp(at);
        frames(1);
    }
}

TEST_F(MakeUpPaintTest, ADragEndsWithTheCopyFlyingHomeAndTheToolBackOnlyAfterLanding) {
    // The order matters for the last check: yanying comes second, so the target it clears is the
    // one looked at after the loop.
    for (const char* name : {"kouhong1", "yanying"}) {
        SCOPED_TRACE(name);
        Vec2 at = pull(name);
        touchMove(at + Vec2(0, 200));
        frames(1);
        touchUp(at + Vec2(0, 200));
        frames(1);
        // One frame after the lift the copy is still there, on its way back, and the tool must
        // stay hidden or it would be seen twice.
        ASSERT_NE(copy(), nullptr);
        EXPECT_FALSE(tool(name)->isVisible());
        advance(0.4f);
        EXPECT_FALSE(tool(name)->isVisible());
        // Brings the time since the lift to just over 0.6 s; the copy is still in the air at 0.4
        // s.
        advance(0.2f);
        EXPECT_EQ(copy(), nullptr);
        EXPECT_TRUE(tool(name)->isVisible());
    }
    // The palette tools end their stroke with the drag; the lipstick keeps its target.
    EXPECT_EQ(painter()->getTarget(), nullptr);
}

TEST_F(MakeUpPaintTest, TheNextVisitShowsTheKeptPaintingAndEyeColour) {
    // Set before leaving, so the face built on the second visit has to take the eye colour from
    // the game state.
    MivoData::getInstance()->setYanJing(9);
    Vec2 at = pull("kouhong1");
    Vec2 lips = worldCentre(face("mouth"));
    // Eight moves with x from -40 to +30 around the centre of the lips, each followed by a frame
    // so that the stroke is worked off step by step.
    for (int i = 0; i < 8; ++i) {
        touchMove(lips + Vec2(-40.0f + 10.0f * i, 40));
        frames(1);
    }
    touchUp(lips);
    advance(0.6f);
    (void)at;
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    advance(2.8f);
    enterStage();
    // The painter's kept image outlives the visit. The mouth must show a texture of its width, yet
    // not the file of the same name, which would mean that the painting was lost.
    Image* kept = painter()->getInitImageIcon("4/Z_00001_1.png");
    auto* mouth = dynamic_cast<Sprite*>(face("mouth"));
    ASSERT_NE(mouth, nullptr);
    EXPECT_FALSE(shows(mouth, "4/Z_00001_1.png"));  // not the clean file
    ASSERT_NE(mouth->getTexture(), nullptr);
    EXPECT_EQ(mouth->getTexture()->getWidth(), kept->getWidth());
    EXPECT_TRUE(shows(face("eye"), "4/9.png"));
}

}  // namespace
