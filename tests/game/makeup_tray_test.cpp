// The makeup tray: its start, the colour tips of the hint, the lenses, the box hints and the
// restore of the one-visit pictures when the stage is left.
#include <gtest/gtest.h>

#include "core/Director.h"
#include "stages/makeup/MakeUpToolTable.h"
#include "state/MivoData.h"
#include "support/MakeUpFixture.h"

using namespace petal;

namespace {

using MakeUpTrayTest = MakeUpFixture;

// At the start the tips show the pictures for value 0, whatever the game state holds: the lipstick
// has A_0000 here, although pulling it with the default choice gives a copy with A_0002. The
// choice reaches the tip in the tray only later, through a hint.
TEST_F(MakeUpTrayTest, StartsWithItsTipsAndClosedBoxes) {
    EXPECT_EQ(tray()->getMaxPage(), 5);
    struct Tip {
        const char* tool;
        const char* picture;
    } tips[] = {{"kouhong1", "4/A_0000_1.png"}, {"bi1", "4/B_0005_1.png"}, {"bi2", "4/B_0010_1.png"},
                {"bi3", "4/B_0000_1.png"}};
    for (const Tip& t : tips) EXPECT_TRUE(shows(tipOf(tool(t.tool)), t.picture)) << t.tool;
    // An open box is a separate node, named like the closed one with "kai" added, so a box is
    // switched by showing one node and hiding the other.
    for (const char* box : {"yanjinghe", "yanyinghe", "saihonghe"}) {
        EXPECT_TRUE(tool(box)->isVisible()) << box;
        EXPECT_FALSE(tool(std::string(box) + "kai")->isVisible()) << box;
    }
}

TEST_F(MakeUpTrayTest, TipAndPaintPicturesFollowTheChoice) {
    // Names only: values past a catalogue's end still follow the rule (both prefixes around 10).
    struct Case {
        const char* tool;
        // The setter is held as a member pointer, so one loop can write a different field of the
        // game state for each row.
        void (MivoData::*set)(int32_t);
        int32_t value;
        // The tip number is the value plus a start that depends on the tool: bi1 adds 5, so 1
        // gives B_0006; bi2 adds 10, so 3 gives B_0013; the lipstick adds nothing.
        const char* tip;   // "" for none
        // The paint number has its own start and its own count of digits: the eyeliner adds 12, so
        // 9 gives B_0021, and yanying adds 38, so 9 gives B_0047. The pencils differ in digits
        // alone, with MM_0001, MM_00003 and MM_000002.
        const char* draw;
    } cases[] = {
        {"bi1", &MivoData::setMeiMao1, 1, "4/B_0006_1.png", "4/MM_0001_1.png"},
        {"bi2", &MivoData::setMeiMao2, 3, "4/B_0013_1.png", "4/MM_00003_1.png"},
        {"bi3", &MivoData::setMeiMao3, 2, "4/B_0002_1.png", "4/MM_000002_1.png"},
        {"kouhong1", &MivoData::setKouHong, 0, "4/A_0000_1.png", "4/Z_00001_1.png"},
        {"kouhong1", &MivoData::setKouHong, 3, "4/A_0003_1.png", "4/Z_00004_1.png"},
        {"yanxian", &MivoData::setYanXian, 9, "4-2/B_0009_1.png", "4-1/B_0021_1.png"},
        {"yanxian", &MivoData::setYanXian, 10, "4-2/B_0010_1.png", "4-1/B_0022_1.png"},
        {"yanying", &MivoData::setYanYing, 9, "4-2/C_0009_1.png", "4-1/B_0047_1.png"},
        {"yanying", &MivoData::setYanYing, 10, "4-2/C_0010_1.png", "4-1/B_0048_1.png"},
        {"saihong", &MivoData::setSaiHong, 9, "4-2/E_0009_1.png", "4-1/C_0009_1.png"},
        {"saihong", &MivoData::setSaiHong, 10, "4-2/E_0010_1.png", "4-1/C_0010_1.png"},
        {"yanyingshua", &MivoData::setYanYing, 7, "", "4/YJ_008_1.png"},
        {"saihongshua", &MivoData::setSaiHong, 0, "", "4/SH_0001_1.png"},
        {"jiemaogao1", &MivoData::setJieMao1, 0, "", "4/YJ_0000_1.png"},
        {"jiemaogao2", &MivoData::setJieMao2, 4, "", "4/YJ_0009_1.png"},
        {"jiemaogao3", &MivoData::setJieMao3, 4, "", "4/YJ_00014_1.png"},
    };
    MivoData* data = MivoData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.value);
        (data->*c.set)(c.value);
        const MakeUpTool* row = makeUpTool(c.tool);
        ASSERT_NE(row, nullptr);
        // A tool without a tip has a null function in its row, so it must be tested before the
        // call; the empty string stands for that case. The numbers are padded to four digits, so 9
        // gives 0009 and 10 gives 0010.
        EXPECT_EQ(row->tip ? row->tip(*data) : std::string(), c.tip);
        EXPECT_EQ(row->draw(*data), c.draw);
    }
}

TEST_F(MakeUpTrayTest, AHintPutsTheChosenColourOnTheToolsTip) {
    struct Case {
        const char* tool;
        void (MivoData::*set)(int32_t);
        int32_t value;
        const char* tip;
    } cases[] = {
        {"bi1", &MivoData::setMeiMao1, 4, "4/B_0009_1.png"},
        {"bi2", &MivoData::setMeiMao2, 2, "4/B_0012_1.png"},
        {"kouhong1", &MivoData::setKouHong, 7, "4/A_0007_1.png"},
        {"yanxian", &MivoData::setYanXian, 9, "4-2/B_0009_1.png"},
        {"yanxian", &MivoData::setYanXian, 11, "4-2/B_0011_1.png"},
        {"yanying", &MivoData::setYanYing, 5, "4-2/C_0005_1.png"},
        {"saihong", &MivoData::setSaiHong, 6, "4-2/E_0006_1.png"},
    };
    // The rows run in one stage, so each hint starts while the one before it may still be going.
    // The eyeliner comes twice in a row, which checks that a second hint on the same tool changes
    // its tip again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.value);
        (MivoData::getInstance()->*c.set)(c.value);
        stage()->onJumpTool(c.tool);
        EXPECT_TRUE(shows(tipOf(tool(c.tool)), c.tip));
        EXPECT_TRUE(hopping(tool(c.tool)));
    }
    stage()->onJumpTool("yanjing");  // the eye colour has no tool to point at: the last hint goes on
    // Looks at saihong because it is the last row above; another last row would need another name
    // here.
    EXPECT_TRUE(hopping(tool("saihong")));
}

TEST_F(MakeUpTrayTest, ALensAppliesItsEyeColour) {
    // The tap goes to a place on the screen, so the page with the lens box has to be shown first.
    showPageOf("meitonghe");
    Node* lens = nullptr;
    for (const auto& l : tool("meitonghe")->getChildren())
        if (l->getTag() == 7) lens = l.get();
    ASSERT_NE(lens, nullptr);
    tapWorld(worldCentre(lens));
    EXPECT_EQ(MivoData::getInstance()->getYanJing(), 7);
    EXPECT_TRUE(shows(face("eye"), "4/7.png"));
}

TEST_F(MakeUpTrayTest, ABoxHintHopsItsBrushAndBringsTheShadowBack) {
    showPageOf("yanyinghe");
    Node* brush = tool("yanyingshua");
    Node* shadow = nullptr;
    // The shadow is matched by tag as well as by name, since the name alone does not say which
    // tool it belongs to.
    for (const auto& n : brush->getParent()->getChildren())
        if (n->getName() == "yingzi" && n->getTag() == brush->getTag()) shadow = n.get();
    ASSERT_NE(shadow, nullptr);
    tapTool("yanyinghe");
    EXPECT_TRUE(hopping(brush));
    EXPECT_FALSE(shadow->isVisible());
    // Past the end of the single hop, which is when the shadow has to be back under the brush.
    advance(0.55f);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_FALSE(hopping(brush));  // one hop only
    EXPECT_FALSE(tool("yanyinghekai")->isVisible());
}

TEST_F(MakeUpTrayTest, APencilBoxHopsThePencilTaggedOneHigherOrOnlyFlashes) {
    Node* box = tool("meibihe2");
    // The link between box and pencil is nothing but this tag step, so renumbering either in the
    // layout would break the hint.
    Node* pencil = box->getParent()->getChildByTag(box->getTag() + 1);
    ASSERT_NE(pencil, nullptr);
    // Aimed 70 to the left so that the tap meets the box and not a pencil lying on it.
    tapTool("meibihe2", -70);
    EXPECT_TRUE(hopping(pencil));
    EXPECT_LT(box->getColor().r, 200);  // the flash
    // Lets the first hop and flash run out; otherwise the checks after the second tap could pass
    // or fail on what is left of them.
    advance(0.6f);
    // Without a tool tagged one higher the box only flashes.
    box->setTag(990);
    tapTool("meibihe2", -70);
    EXPECT_LT(box->getColor().r, 200);
    // With the box's tag at 990 the hint would look for 991. The box itself is left out of the
    // check, as it is the node that flashes.
    for (const auto& t : box->getParent()->getChildren()) {
        if (t.get() != box) {
            EXPECT_FALSE(hopping(t.get())) << t->getName();
        }
    }
}

TEST_F(MakeUpTrayTest, LeavingUndoesTheOneVisitPaintingAndKeepsTheRest) {
    // Paint every init picture of the stage with something, leave, and look at the kept pictures.
    MivoDrawManager* p = painter();
    struct Case {
        const char* init;
        bool restored;
    } cases[] = {{"4-1/B_0013_1.png", true}, {"4-1/yanying.png", true}, {"4-1/C_0000_1.png", true},
                 {"4/MM_0014_1.png", false}, {"4/Z_00001_1.png", false}, {"4/SH_0000_1.png", false}};
    for (const Case& c : cases) {
        Image* image = p->getInitImageIcon(c.init);
        ASSERT_NE(image, nullptr) << c.init;
        // Changing one byte is enough to mark an image, and an XOR with a value other than zero
        // always changes it: 0x00 becomes 0x5a and 0xff becomes 0xa5.
        image->getData()[0] ^= 0x5a;
    }
    // One departure serves the six marked images, so the test also shows that the restore picks
    // out the right ones among them.
    MivoScreenManager::getInstance()->changeScene(SCENE_MAP);
    advance(2.8f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.init);
        // A fresh read of the file gives the clean byte to compare with, since the painter's own
        // image was changed above.
        RefPtr<Image> file = Image::createFromFile(c.init);
        ASSERT_TRUE(file);
        // Fetched again by name after the stage was left, so the check holds whether the restore
        // rewrites the image or puts a new one in its place.
        Image* kept = p->getInitImageIcon(c.init);
        // Checks both directions: a restored image must match its file again, and a kept one must
        // still carry the changed byte.
        EXPECT_EQ(kept->getData()[0] == file->getData()[0], c.restored);
    }
}

}  // namespace
