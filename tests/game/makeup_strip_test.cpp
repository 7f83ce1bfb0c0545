// The makeup stage's swatch strip: which tray taps open, replace and close it, what each swatch
// stores in the game state and what it shows at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "layers/MivoEffectLayer.h"
#include "stages/makeup/MakeUpCatalogue.h"
#include "stages/makeup/MakeUpListIconView.h"
#include "state/MivoData.h"
#include "support/MakeUpFixture.h"

using namespace petal;

namespace {

// The tests reach the strip either by tapping tools in the tray or by calling the stage's
// onAddList directly, and then read the stage's current list, the strip's icons and the game
// state. A current list of -1 means that no strip is open. Opening, closing and scrolling take
// time, hence the 0.7 s waits before a swatch is tapped or visibility is checked.
class MakeUpStripTest : public MakeUpFixture {
protected:
    // Opens the category through the stage and taps swatch i once the strip has settled.
    void choose(int32_t list, int i) {
        // Asking for the category that is already open would close it, so the call is skipped
        // then. This lets a test choose twice from one strip.
        if (stage()->getCurrentList() != list) stage()->onAddList(list);
        advance(0.7f);
        // The parameter hides the fixture's list() method, hence this->. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_LT(i, static_cast<int>(this->list()->getIcons().size()));
        tapWorld(worldCentre(this->list()->getIcons()[i].get()));
        frames(2);
    }
};

TEST_F(MakeUpStripTest, EnteringTheStageOpensDressUpOnlyAfterFaceCare) {
    MivoData* data = MivoData::getInstance();
    EXPECT_FALSE(data->getMapMakeup());  // entered in SetUp before face care was finished
    EXPECT_FALSE(data->getMapMakeupFirst());
    // Face care is what the flags wait for: entering before it changed nothing, and the next entry
    // sets both.
    data->finishFaceCare();
    enterStage();
    EXPECT_TRUE(data->getMapMakeup());
    EXPECT_TRUE(data->getMapMakeupFirst());
    data->setMapMakeupFirst(false);  // the map has shown the opening
    // A further entry must not raise the first-time flag again once it has been cleared, or the
    // opening would be shown twice.
    enterStage();
    EXPECT_FALSE(data->getMapMakeupFirst());
}

TEST_F(MakeUpStripTest, TrayTapsOpenReplaceAndCloseTheStrip) {
    struct Step {
        const char* tap;
        int32_t currentList;
        // Closing hides the strip but keeps its swatches. After the second tap on bi2 the list is
        // -1 and the strip hidden, yet five icons remain; the box in the last step likewise still
        // finds the five of jiemaogao3.
        size_t swatches;  // of the strip shown
        bool shown;       // after the slide has run
    } steps[] = {
        {"bi2", MAKEUP_MEIMAO2, 5, true},
        {"bi2", -1, 5, false},
        {"bi2", MAKEUP_MEIMAO2, 5, true},
        {"kouhong1", MAKEUP_KOUHONG, 8, true},
        {"yanyingshua", MAKEUP_YANYING, 8, true},
        {"yanxian", MAKEUP_YANXIAN, 12, true},
        {"jiemaogao3", MAKEUP_JIEMAO3, 5, true},
        {"jiemaogao3", -1, 5, false},
        {"meibihe1", -1, 5, false},  // a box opens no strip
    };
    // The steps build on each other in one stage, so their order is part of the test: the same tap
    // on bi2 opens, closes and opens again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tap);
        // The rfind call with position 0 tests for a name that starts with meibihe. Those boxes
        // are tapped 70 to the left, where no pencil covers them.
        tapTool(s.tap, std::string(s.tap).rfind("meibihe", 0) == 0 ? -70.0f : 0.0f);
        advance(0.7f);
        EXPECT_EQ(stage()->getCurrentList(), s.currentList);
        EXPECT_EQ(list()->getIcons().size(), s.swatches);
        EXPECT_EQ(list()->isVisible(), s.shown);
    }
}

TEST_F(MakeUpStripTest, AReopenedStripIsRebuiltAndScrolledFromItsEndToItsStart) {
    stage()->onAddList(MAKEUP_YANXIAN);
    advance(0.7f);
    Node* first = list()->getIcons()[0].get();
    // The second call closes the strip and the third opens it anew, which is when fresh swatches
    // have to be made.
    stage()->onAddList(MAKEUP_YANXIAN);
    advance(0.7f);
    stage()->onAddList(MAKEUP_YANXIAN);
    TableView* table = list()->getTableView();
    ASSERT_NE(table, nullptr);
    EXPECT_NE(list()->getIcons()[0].get(), first);  // new swatches
    frames(1);
    // The smallest offset puts the first swatch at the top, so a larger value one frame after
    // opening means that the scroll is still under way.
    EXPECT_GT(table->getContentOffset().y, table->minContainerOffset().y);  // at the end, moving
    advance(0.6f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);  // the first swatch at the top
}

TEST_F(MakeUpStripTest, EverySwatchStoresItsCategorysValue) {
    struct Case {
        int32_t list;
        int swatch;
        int32_t (MivoData::*field)() const;
        // Most categories store the swatch index itself. The eye colour and the eyeliner count
        // from one, so eye swatch 4 stores 5 and eyeliner swatch 5 stores 6.
        int32_t value;
    } cases[] = {
        {MAKEUP_KOUHONG, 0, &MivoData::getKouHong, 0},   {MAKEUP_KOUHONG, 5, &MivoData::getKouHong, 5},
        {MAKEUP_YANJING, 0, &MivoData::getYanJing, 1},   {MAKEUP_YANJING, 4, &MivoData::getYanJing, 5},
        {MAKEUP_MEIMAO1, 3, &MivoData::getMeiMao1, 3},   {MAKEUP_MEIMAO2, 4, &MivoData::getMeiMao2, 4},
        {MAKEUP_MEIMAO3, 0, &MivoData::getMeiMao3, 0},   {MAKEUP_YANYING, 6, &MivoData::getYanYing, 6},
        {MAKEUP_YANXIAN, 0, &MivoData::getYanXian, 1},   {MAKEUP_YANXIAN, 5, &MivoData::getYanXian, 6},
        {MAKEUP_JIEMAO1, 2, &MivoData::getJieMao1, 2},   {MAKEUP_JIEMAO2, 4, &MivoData::getJieMao2, 4},
        {MAKEUP_JIEMAO3, 1, &MivoData::getJieMao3, 1},   {MAKEUP_SAIHONG, 7, &MivoData::getSaiHong, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.list << " swatch " << c.swatch);
        choose(c.list, c.swatch);
        // The getter is called through a member pointer; the inner brackets are needed because a
        // call binds tighter than ->*.
        EXPECT_EQ((MivoData::getInstance()->*c.field)(), c.value);
    }
}

TEST_F(MakeUpStripTest, TheThreePencilsShareTheirSwatchesButNotTheirChoice) {
    MivoData* data = MivoData::getInstance();
    // Three different values, so that a field shared by two pencils would show: the last choice,
    // 0, would overwrite the 2 or the 4.
    choose(MAKEUP_MEIMAO1, 2);
    choose(MAKEUP_MEIMAO2, 4);
    choose(MAKEUP_MEIMAO3, 0);
    EXPECT_EQ(data->getMeiMao1(), 2);
    EXPECT_EQ(data->getMeiMao2(), 4);
    EXPECT_EQ(data->getMeiMao3(), 0);
    EXPECT_TRUE(shows(list()->getIcons()[0]->getChildByTag(MivoListIconView::kPictureTag), "4/_0012_1.png"));
}

TEST_F(MakeUpStripTest, AnEyelinerSwatchIsItsColourCentredOnAPlateThatSizesTheCell) {
    // No time passes before the checks, so the swatches must be complete when onAddList returns,
    // even though the strip is still sliding.
    stage()->onAddList(MAKEUP_YANXIAN);
    const auto& icons = list()->getIcons();
    ASSERT_EQ(icons.size(), 12u);
    Node* plate = icons[3]->getChildByTag(MivoListIconView::kPictureTag);
    EXPECT_TRUE(shows(plate, "4/_0081_1.png"));
    ASSERT_EQ(plate->getChildren().size(), 1u);
    EXPECT_TRUE(shows(plate->getChildren()[0].get(), "4/_0071_1.png"));
    Size size = plate->getContentSize();
    EXPECT_EQ(icons[3]->getContentSize(), size);
    EXPECT_EQ(plate->getChildren()[0]->getPosition(), Vec2(size.width * 0.5f, size.height * 0.5f));
    Size region = list()->getUINode()->getChildByName("quyu")->getContentSize();
    // A cell is as wide as the strip's region and at least 100 high: a plate 80 high gets a cell
    // of 100, one 130 high gets 130.
    EXPECT_EQ(list()->getIconSize(3), Size(region.width, std::max(size.height, 100.0f)));
}

TEST_F(MakeUpStripTest, AnEyeSwatchChangesTheEyesAtOnceWithABurstAndNoHint) {
    MivoEffectLayer* effects = MivoEffectLayer::getInstance();
    // Taken before the choice, so that the extra children afterwards are the burst.
    size_t before = effects->getChildren().size();
    choose(MAKEUP_YANJING, 3);
    EXPECT_EQ(MivoData::getInstance()->getYanJing(), 4);
    EXPECT_TRUE(shows(face("eye"), "4/4.png"));
    EXPECT_GT(effects->getChildren().size(), before);
    // Walks the tray's pages and the tools on them. No tool may hop, because an eye colour is not
    // applied with a tool.
    for (const auto& page : tray()->getUINode()->getChildByName("tool")->getChildren())
        for (const auto& t : page->getChildren()) EXPECT_FALSE(hopping(t.get())) << t->getName();
}

TEST_F(MakeUpStripTest, ALipstickSwatchPutsItsColourOnTheLipstickThatHopsUntilTheNextTap) {
    choose(MAKEUP_KOUHONG, 3);
    Node* lipstick = tool("kouhong1");
    EXPECT_TRUE(shows(tipOf(lipstick), "4/A_0003_1.png"));
    EXPECT_TRUE(hopping(lipstick));
    // A tool's shadow is a sibling named yingzi that carries the same tag. It must be hidden while
    // the tool hops above it.
    for (const auto& n : lipstick->getParent()->getChildren()) {
        if (n->getName() == "yingzi" && n->getTag() == lipstick->getTag()) {
            EXPECT_FALSE(n->isVisible());
        }
    }
    EXPECT_TRUE(list()->isVisible());  // the strip stays open
    // Stops while the lipstick is away from its place, so the position check at the end proves
    // that the tap puts it back and does not merely freeze it.
    advance(0.2f);  // mid-hop
    // The first entry is just a starting value; the loop replaces it with the place that the tray
    // recorded for kouhong1.
    Vec2 home = tray()->getToolPositions()[0].position;
    for (const auto& h : tray()->getToolPositions())
        if (h.name == "kouhong1") home = h.position;
    tapTool("yanyinghe");
    EXPECT_FALSE(hopping(lipstick));
    EXPECT_EQ(lipstick->getPosition(), home);
}

TEST_F(MakeUpStripTest, TurningThePageClosesTheStripAndStopsTheHint) {
    // The page is turned before choosing, since turning it afterwards would close the strip and
    // end the hint under test.
    showPageOf("kouhong1");
    choose(MAKEUP_KOUHONG, 2);
    ASSERT_TRUE(hopping(tool("kouhong1")));
    showPageOf("yanxian");
    // The list is given up and the hint stopped at once, while the strip itself needs the time
    // below to slide away.
    EXPECT_EQ(stage()->getCurrentList(), -1);
    EXPECT_FALSE(hopping(tool("kouhong1")));
    advance(0.7f);
    EXPECT_FALSE(list()->isVisible());
}

}  // namespace
