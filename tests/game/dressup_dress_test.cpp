// The dress-up stage: the girl dressed from the game state, items chosen from the strip, the tray
// that makes room for the dress and the shoes, map progress and the captured face.
#include <gtest/gtest.h>

#include <algorithm>

#include "layers/MivoEffectLayer.h"
#include "particles/ParticleSystem.h"
#include "render/RenderTexture.h"
#include "stages/dressup/DressCatalogue.h"
#include "stages/dressup/DressListIconView.h"
#include "state/MivoData.h"
#include "support/DressFixture.h"

using namespace petal;

namespace {

class DressTest : public DressFixture {
protected:
    // Counts the particle systems among the effect layer's children, each successful cast adding
    // 1. Earlier bursts may still be there, so callers compare the count before and after instead
    // of expecting a fixed number.
    size_t particles() const {
        size_t n = 0;
        for (const auto& child : MivoEffectLayer::getInstance()->getChildren())
            n += dynamic_cast<ParticleSystem*>(child.get()) != nullptr;
        return n;
    }
    // Gives null when there is no strip, when the index is past its end or when the icon is of
    // another type. A category tap replaces the icons, so look them up again after each one.
    DressListIconView* icon(size_t i) const {
        if (!list() || i >= list()->getIcons().size()) return nullptr;
        return dynamic_cast<DressListIconView*>(list()->getIcons()[i].get());
    }
};

// The default hair is picture 0, unlike the other items, which start at 1; that is why the back
// hair part for hair 0 is the visible one.
TEST_F(DressTest, AFreshGameWearsTheDefaultsInBothStages) {
    for (CURRENTSCENE scene : {SCENE_DRESS, SCENE_SHOW}) {
        SCOPED_TRACE(sceneName(scene));
        enter(scene);
        ASSERT_NE(girl(), nullptr);
        EXPECT_TRUE(wears("shoe", "6/XZ_0001_1.png"));
        EXPECT_TRUE(wears("earring", "6/EH_0001_1.png"));
        EXPECT_TRUE(wears("neck", "6/XL_0001_1.png"));
        EXPECT_TRUE(wears("dress", "6/YF_0001_1.png"));
        EXPECT_TRUE(wears("hair", "6/TF_0000_1.png"));
        EXPECT_TRUE(wears("shouchi", "6/SZW_0001_1.png"));
        EXPECT_TRUE(girlPart("toushi")->getChildren().empty());  // no headwear before one is chosen
        EXPECT_TRUE(girlPart(kHairPart0)->isVisible());
        EXPECT_FALSE(girlPart(kHairPart8)->isVisible());
    }
}

TEST_F(DressTest, ChoosingAnItemStoresItAndWearsItsPictureWithABurst) {
    // The numbers in the file names are not padded alike. Dresses keep four digits, so 3 gives
    // 0003 and 12 gives 0012, while shoe 11 and hair 15 put three zeros before the number: 00011
    // and 00015. The dress cases 9 and 10 sit on both sides of the change to two digits.
    struct Case {
        const char* button;
        size_t item;
        const char* holder;
        const char* picture;
        int32_t (MivoData::*field)() const;
    } cases[] = {
        {"dress", 12, "dress", "6/YF_0012_1.png", &MivoData::getLianYiQun},
        {"dress", 3, "dress", "6/YF_0003_1.png", &MivoData::getLianYiQun},
        {"dress", 9, "dress", "6/YF_0009_1.png", &MivoData::getLianYiQun},
        {"dress", 10, "dress", "6/YF_0010_1.png", &MivoData::getLianYiQun},
        {"shoe", 11, "shoe", "6/XZ_00011_1.png", &MivoData::getXieZi},
        {"toushi", 2, "toushi", "6/TS_0002_1.png", &MivoData::getTouShi},
        {"earring", 0, "earring", "6/EH_0000_1.png", &MivoData::getErHuan},
        {"neck", 5, "neck", "6/XL_0005_1.png", &MivoData::getXiangLian},
        {"hair", 15, "hair", "6/TF_00015_1.png", &MivoData::getTouFa},
        {"shouchi", 4, "shouchi", "6/SZW_0004_1.png", &MivoData::getShouChi},
    };
    enter(SCENE_DRESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.item));
        // A dress or shoe case leaves the tray lowered, so it is brought back before the next
        // category button is tapped. The 1.6 s cover the whole return, up to the Up button
        // shrinking to nothing.
        if (tray()->getIsAway()) {
            tapWorld(worldCentre(trayPart("Up_Button")));
            advance(1.6f);
        }
        tapButton(c.button);
        advance(0.6f);
        ASSERT_NE(icon(c.item), nullptr);
        size_t before = particles();
        // Called directly, since an item far down the strip, such as dress 12, may not be in view
        // to be touched. The way from a touch to the click has its own test,
        // ATouchedCellOfTheStripDressesTheGirl.
        icon(c.item)->onClick();
        EXPECT_EQ((MivoData::getInstance()->*c.field)(), static_cast<int32_t>(c.item));
        EXPECT_TRUE(wears(c.holder, c.picture));
        // No frame runs between the two counts, so no older burst can end in between and the
        // difference is exactly the new one.
        EXPECT_EQ(particles(), before + 1);
    }
}

// The order matters: the fresh girl shows the part for hair 0, so hair 8 must swap the two, hair 3
// must hide both, and hair 0 must bring its own back.
TEST_F(DressTest, Hair8AndHair0ShowTheirOwnBackHair) {
    enter(SCENE_DRESS);
    tapButton("hair");
    advance(0.6f);
    struct Case {
        size_t item;
        bool part0, part8;
    } cases[] = {{8, false, true}, {3, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        icon(c.item)->onClick();
        EXPECT_EQ(girlPart(kHairPart0)->isVisible(), c.part0);
        EXPECT_EQ(girlPart(kHairPart8)->isVisible(), c.part8);
    }
}

TEST_F(DressTest, ATouchedCellOfTheStripDressesTheGirl) {
    enter(SCENE_DRESS);
    tapButton("earring");
    advance(1.0f);  // slid in and scrolled back to the first icon
    ASSERT_NE(icon(0), nullptr);
    ASSERT_NE(icon(0)->getParent(), nullptr);  // its cell is in the table
    // Drawn at 0.8 while the icon (and so its cell) keeps the full picture size.
    auto* picture = dynamic_cast<Sprite*>(icon(0)->getChildByTag(MivoListIconView::kPictureTag));
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0.8f);
    EXPECT_EQ(icon(0)->getContentSize(), picture->getContentSize());
    // The cell follows the unscaled picture height with the strip's minimum of 100, not the height
    // drawn at 0.8.
    EXPECT_FLOAT_EQ(list()->getIconSize(0).height, std::max(100.0f, picture->getContentSize().height));
    // A fresh girl wears earring picture 1, so item 0 on her ear can only come from this touch.
    tapWorld(worldCentre(icon(0)));
    EXPECT_EQ(MivoData::getInstance()->getErHuan(), 0);
    EXPECT_TRUE(wears("earring", "6/EH_0000_1.png"));
}

// Tapping the same category twice must give a new set of the same length in a strip that is still
// shown and at home, and a different category must only change the set.
TEST_F(DressTest, EveryCategoryTapRebuildsTheStripAndItNeverSlidesOut) {
    enter(SCENE_DRESS);
    EXPECT_FALSE(list()->isVisible());
    tapButton("hair");
    advance(0.6f);
    const TableView* first = list()->getTableView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list()->getIcons().size(), 16u);
    // Kept only to compare addresses. The second tap replaces the set, so this pointer must not be
    // followed after it.
    const MivoListIconView* firstIcon = list()->getIcons()[0].get();
    tapButton("hair");
    advance(1.0f);
    EXPECT_NE(list()->getIcons()[0].get(), firstIcon);  // a new set, not a toggle
    EXPECT_EQ(list()->getIcons().size(), 16u);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->getUINode()->getPosition(), list()->getHomePosition());
    tapButton("neck");
    advance(1.0f);
    EXPECT_EQ(list()->getIcons().size(), 6u);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->getUINode()->getPosition(), list()->getHomePosition());
}

// Follows one full cycle for each of the two categories: the tray drops, the Up button grows and
// pulses, and a tap on it raises the panel first, then the buttons, and shrinks the Up button
// last. The pass for the dress starts from the tray that the shoe pass has put back.
TEST_F(DressTest, TheTrayMakesRoomForDressAndShoesAndTheUpButtonBringsItBack) {
    enter(SCENE_DRESS);
    Node* tool = trayPart("tool");
    Node* bg = trayPart("bg");
    Node* up = trayPart("Up_Button");
    ASSERT_TRUE(tool && bg && up);
    for (const char* name : {"shoe", "dress"}) {
        SCOPED_TRACE(name);
        tapButton(name);
        // Read after the tap, so it is the page the tray really left from. Pages are 768 wide and
        // page 1 stands at x = 0, so page 2 gives (1 - 2) * 768 = -768.
        int page = tray()->getCurrentPage();
        float pageX = (1.0f - static_cast<float>(page)) * 768.0f;
        EXPECT_EQ(list()->getIcons().size(), std::string(name) == "shoe" ? 12u : 24u);
        advance(0.55f);
        EXPECT_FLOAT_EQ(tool->getPosition().y, -1000.0f);
        EXPECT_FLOAT_EQ(bg->getPosition().y, -1000.0f);
        EXPECT_TRUE(tray()->getIsAway());
        EXPECT_FALSE(tray()->getPageDots()->isVisible());
        advance(0.5f);
        EXPECT_NEAR(up->getScaleX(), 1.0f, 0.02f);  // grown, now pulsing
        // The pulse has reached its low point of 0.9 by now. The scale keeps moving, hence the
        // tolerance of 0.02 in both checks.
        advance(1.5f);
        EXPECT_NEAR(up->getScaleX(), 0.9f, 0.02f);

        tapWorld(worldCentre(up));
        // A quarter of a second after the tap the panel is already up while the buttons are still
        // at -1000, which shows that the two parts return separately.
        advance(0.25f);
        EXPECT_NEAR(bg->getPosition().y, 114.86f, 0.01f);
        EXPECT_FLOAT_EQ(tool->getPosition().y, -1000.0f);  // the buttons wait half a second
        advance(0.8f);
        EXPECT_FLOAT_EQ(tool->getPosition().y, 0.0f);
        EXPECT_FLOAT_EQ(tool->getPosition().x, pageX);  // back on the page it left from
        EXPECT_EQ(tray()->getCurrentPage(), page);
        EXPECT_TRUE(tray()->getPageDots()->isVisible());
        EXPECT_GT(up->getScaleX(), 0.0f);
        // This is 0.25 + 0.8 + 0.55 = 1.6 s after the tap. The Up button was still showing 0.55 s
        // earlier, so the tray counts as back only once this last step is checked.
        advance(0.55f);
        EXPECT_FLOAT_EQ(up->getScaleX(), 0.0f);
        EXPECT_FALSE(tray()->getIsAway());
    }
}

TEST_F(DressTest, OtherCategoriesLeaveTheTrayInPlace) {
    enter(SCENE_DRESS);
    for (const char* name : {"toushi", "hair", "neck", "earring", "shouchi"}) {
        SCOPED_TRACE(name);
        tapButton(name);
        advance(0.6f);
        EXPECT_FALSE(tray()->getIsAway());
        EXPECT_FLOAT_EQ(trayPart("tool")->getPosition().y, 0.0f);
        // A scale of 0 is the hidden state of the Up button, so it must not have started to grow.
        EXPECT_FLOAT_EQ(trayPart("Up_Button")->getScaleX(), 0.0f);
    }
}

// The first-time flag marks the change from closed to open, not the open state: with makeup done
// and the show already open, the third case keeps the show open but leaves the flag down.
TEST_F(DressTest, EnteringOpensTheShowOnlyAfterMakeup) {
    struct Case {
        bool makeup, dressBefore;
        bool dress, dressFirst;
    } cases[] = {{true, false, true, true}, {false, false, false, false}, {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.makeup) + std::to_string(c.dressBefore));
        MivoData* data = MivoData::getInstance();
        // The flags are set before the stage is entered, because entering is what reads and
        // updates them.
        data->setMapMakeup(c.makeup);
        data->setMapDress(c.dressBefore);
        data->setMapDressFirst(false);
        enter(SCENE_DRESS);
        EXPECT_EQ(data->getMapDress(), c.dress);
        EXPECT_EQ(data->getMapDressFirst(), c.dressFirst);
        // Goes to the map so that the next case enters the dress-up stage anew with its own flags.
        enter(SCENE_MAP);
    }
}

TEST_F(DressTest, TheFaceCapturedInMakeupIsWornInDressUpAndInTheShow) {
    enter(SCENE_DRESS);
    Node* face = girlPart("face");
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->getChildren().size(), 1u);
    EXPECT_EQ(face->getChildren()[0]->getName(), "default_face");  // nothing captured yet

    // The capture is there once the makeup stage has been entered and left again, so both switches
    // are needed before it is read.
    enter(SCENE_MAKEUP);
    enter(SCENE_MAP);
    RenderTexture* captured = MivoData::getInstance()->getSaveFace();
    ASSERT_NE(captured, nullptr);
    for (CURRENTSCENE scene : {SCENE_DRESS, SCENE_SHOW}) {
        SCOPED_TRACE(sceneName(scene));
        enter(scene);
        // Looked up again after each switch, because the girl belongs to the stage just entered
        // and the earlier pointer is out of date.
        face = girlPart("face");
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->getChildren().size(), 1u);
        // The same node is worn in both stages, not a copy, so it has to outlive the first stage
        // and be free to join the second.
        EXPECT_EQ(face->getChildren()[0].get(), captured);
        // Scaled onto the face holder: it covers the holder's box.
        Rect box = captured->getBoundingBox();
        // The bounding box includes the node's scale, which the content size does not, so this
        // measures the face as it is laid on the holder.
        EXPECT_NEAR(box.size.width, face->getContentSize().width, 0.5f);
        EXPECT_NEAR(box.size.height, face->getContentSize().height, 0.5f);
    }
}

// The headwear has no default picture, so seeing it after a switch shows that the choice was kept
// in the game state and put on again as the girl was built. No strip is opened in either later
// visit.
TEST_F(DressTest, AHeadwearChosenOnceIsWornOnTheNextVisitAndInTheShow) {
    enter(SCENE_DRESS);
    tapButton("toushi");
    advance(0.6f);
    icon(4)->onClick();
    EXPECT_TRUE(wears("toushi", "6/TS_0004_1.png"));
    for (CURRENTSCENE scene : {SCENE_SHOW, SCENE_DRESS}) {
        SCOPED_TRACE(sceneName(scene));
        enter(scene);
        EXPECT_TRUE(wears("toushi", "6/TS_0004_1.png"));
    }
}

}  // namespace
