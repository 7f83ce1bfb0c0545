// The more-games buttons: the shared icon counter, the home button's slide-in carrying the add-more
// panel, and the touches that open app walls.
#include <gtest/gtest.h>

#include "layers/MivoButtonLayer.h"
#include "promo/AddMoreView.h"
#include "promo/AppView.h"
#include "promo/MoreGamesBtnView.h"
#include "promo/MoreGamesView.h"
#include "support/PromoFixture.h"

using namespace petal;

namespace {

class MoreGamesTest : public PromoFixture {
protected:
    int appWalls() {
        int n = 0;
        for (const auto& child : runningScene()->getChildren()) n += dynamic_cast<AppView*>(child.get()) != nullptr;
        return n;
    }
};

TEST_F(MoreGamesTest, TheIconCounterRunsOneToSevenAndRoundAgain) {
    bootToHome({});
    MoreGamesView::setMoreIconIndex(1);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) seen.push_back(MoreGamesView::advanceMoreIcon());
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 1, 2}));
    MoreGamesView::setMoreIconIndex(9);  // anything past 7 goes back to 1
    EXPECT_EQ(MoreGamesView::advanceMoreIcon(), 1);
}

// Both buttons exist on the home screen (the bar's is hidden there): every 0.75 s each advances the
// one counter, so it moves by two and each button shows every other picture.
TEST_F(MoreGamesTest, TwoButtonsAdvanceOneCounter) {
    bootToHome({});
    ASSERT_NE(MivoButtonLayer::getInstance()->getMoreGamesBtn(), nullptr);
    auto view = MoreGamesView::create();  // a third button, created now: its first step is 0.75 s away
    runningScene()->addChild(view.get());
    MoreGamesView::setMoreIconIndex(1);
    Node* icon = view->getButton()->getChildByTag(MoreGamesView::kIconTag);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getName(), "icon");
    EXPECT_EQ(icon->getLocalZOrder(), -1);
    int before = MoreGamesView::getMoreIconIndex();
    advance(0.75f * 4 + 0.01f);
    int after = MoreGamesView::getMoreIconIndex();
    EXPECT_EQ((after - before + 7) % 7, (3 * 4) % 7);  // three buttons, four steps each
}

TEST_F(MoreGamesTest, TheHomeButtonSlidesInAfterASecondAndThenShowsThePanel) {
    bootToHome({});
    auto view = MoreGamesView::create();
    view->setName("second_more");
    runningScene()->addChild(view.get());
    Node* b = view->getButton();
    AddMoreView* panel = view->getAddMoreView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), b);
    EXPECT_EQ(panel->getLocalZOrder(), -10);
    EXPECT_EQ(panel->getName(), "addMoreView");
    Vec2 rest = b->getPosition();
    advance(0.95f);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(panel->isVisible());
    advance(0.1f);
    EXPECT_TRUE(b->isVisible());
    EXPECT_LT(b->getPositionX(), rest.x);
    EXPECT_FALSE(panel->isVisible());
    advance(0.5f);
    EXPECT_FLOAT_EQ(b->getPositionX(), rest.x);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(MoreGamesTest, EveryTouchThatBeginsOnTheFaceOpensAnotherAppWall) {
    bootToHome({});
    advance(2.0f);
    ASSERT_EQ(appWalls(), 0);
    Node* face = find("moregames/moregames");
    ASSERT_NE(face, nullptr);
    Vec2 centre = worldCentre(face);
    // Beginning on the face and lifted elsewhere still counts.
    touchDown(centre);
    touchUp(centre + Vec2(300, 300));
    EXPECT_EQ(appWalls(), 1);
    // Walls are fixed-priority listeners: clear them and tap again.
    runningScene()->removeChildByName("app_view");
    tapWorld(centre);
    EXPECT_EQ(appWalls(), 1);
    // A touch that begins outside the face is not the button's.
    runningScene()->removeChildByName("app_view");
    Rect box = face->getWorldBoundingBox();
    tapWorld(Vec2(box.getMaxX() + 40, box.getMinY() + 10));
    EXPECT_EQ(appWalls(), 0);
}

TEST_F(MoreGamesTest, TheBarButtonIsSmallerAndCarriesNoPanel) {
    bootToHome({});
    auto* bar = dynamic_cast<MoreGamesBtnView*>(MivoButtonLayer::getInstance()->getMoreGamesBtn());
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getButton()->getScale(), MoreGamesBtnView::kButtonScale);
    EXPECT_EQ(bar->getAddMoreView(), nullptr);
    EXPECT_TRUE(bar->getButton()->isVisible());
}

}  // namespace
