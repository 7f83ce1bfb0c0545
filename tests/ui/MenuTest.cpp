/*
 * Drives a one-button menu with simulated touches and checks when its callback fires, which
 * picture shows and which touches pass through to what lies beneath. The fixture first adds a view
 * that accepts the touches it is offered, then a parent holding the menu with one item. Lambdas
 * count into shared fields, fired for the button and belowTouches for the view, so the pair tells
 * a test who got a touch. Tests reset these counts themselves wherever they need a fresh start.
 */
#include "ui/Menu.h"
#include "ui/ScrollView.h"

#include "UiTestSupport.h"
#include "render/Sprite.h"

namespace petal::test {
namespace {

class MenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePicture("btn.png", 80, 40);
        writePicture("btn_down.png", 80, 40);
        writePicture("btn_off.png", 80, 40);

        // A view under the menu that takes every touch it is offered.
        below = Node::create();
        scene->addChild(below.get());
        belowListener = TouchListener::create();
        // Returning true claims the touch without looking at its position, so belowTouches goes up
        // whenever the menu lets a touch pass.
        belowListener->onTouchBegan = [this](Touch*, Event*) {
            ++belowTouches;
            return true;
        };
        events()->addListenerWithSceneGraphPriority(belowListener, below.get());

        item = MenuItemImage::create("btn.png", "btn_down.png", "btn_off.png", [this](Ref* sender) {
            ++fired;
            lastSender = sender;
        });
        ASSERT_TRUE(item);
        item->setPosition(Vec2(100, 100));  // touch area 60..140 x 80..120
        menu = Menu::create(item);
        ASSERT_TRUE(menu);
        parent = Node::create();
        parent->addChild(menu.get());
        scene->addChild(parent.get());
    }

    RefPtr<Node> below, parent;
    RefPtr<TouchListener> belowListener;
    RefPtr<MenuItemImage> item;
    RefPtr<Menu> menu;
    int fired = 0;
    int belowTouches = 0;
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, ItemTakesThePictureSizeAndCentredAnchor) {
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0, 0));
    ASSERT_NE(item->getNormalImage(), nullptr);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
}

struct Gesture {
    const char* what;
    std::vector<std::pair<char, Vec2>> phases;  // 'd'own, 'm'ove, 'u'p, 'c'ancel
    int fires;
};

// The deciding point is the lift: leaving the item and coming back still fires, while a touch that
// began outside does not become the menu's even if it ends on the item. in2 is (130, 110), still
// inside 60..140 x 80..120, so moving there keeps the press.
TEST_F(MenuTest, FiresOnlyWhenTheFingerLiftsOnTheItem) {
    const Vec2 in(100, 100), in2(130, 110), out(300, 300);
    const std::vector<Gesture> cases = {
        {"tap inside", {{'d', in}, {'u', in}}, 1},
        {"slide within the item", {{'d', in}, {'m', in2}, {'u', in2}}, 1},
        {"slide off and lift outside", {{'d', in}, {'m', out}, {'u', out}}, 0},
        {"slide off and back", {{'d', in}, {'m', out}, {'m', in2}, {'u', in2}}, 1},
        {"lift outside without a move", {{'d', in}, {'u', out}}, 0},
        {"begin outside, lift inside", {{'d', out}, {'m', in}, {'u', in}}, 0},
        {"cancelled", {{'d', in}, {'c', in}}, 0},
    };
    for (const auto& c : cases) {
        fired = 0;
        for (const auto& [phase, p] : c.phases) {
            switch (phase) {
            case 'd': down(p); break;
            case 'm': move(p); break;
            case 'u': up(p); break;
            case 'c': events()->dispatchTouchCancelled(0, p); break;
            }
            // The total at the end could not tell a callback on touch down from one on the lift,
            // so the count is also checked here.
            if (phase == 'd') {
                EXPECT_EQ(fired, 0) << c.what << ": fired on touch down";
            }
        }
        EXPECT_EQ(fired, c.fires) << c.what;
        EXPECT_FALSE(item->isSelected()) << c.what;
    }
    tap(Vec2(100, 100));
    EXPECT_EQ(lastSender, item.get());
}

TEST_F(MenuTest, AMenuScaledToNothingTakesNoTouch) {
    // A pop-up starts its grow animation at scale 0: its items cover no point yet.
    parent->setScale(0);
    for (Vec2 p : {Vec2(0, 0), Vec2(20, 20), Vec2(100, 100)}) {
        belowTouches = 0;
        tap(p);
        EXPECT_EQ(fired, 0) << p.x << "," << p.y;
        EXPECT_EQ(belowTouches, 1) << p.x << "," << p.y;
    }
    parent->setScale(1, 0);
    tap(Vec2(20, 20));
    EXPECT_EQ(fired, 0);
    parent->setScale(1);
    tap(Vec2(100, 100));
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, PressedPictureShowsWhileTheFingerIsOnTheItem) {
    down(Vec2(100, 100));
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    move(Vec2(400, 400));
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    up(Vec2(400, 400));
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
}

TEST_F(MenuTest, HiddenOrDisabledMenusLetTouchesThroughToTheViewsBelow) {
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    const std::vector<Case> cases = {
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"ancestor hidden", [&] { parent->setVisible(false); }, [&] { parent->setVisible(true); }},
        {"item hidden", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"item disabled", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
    };
    for (const auto& c : cases) {
        // While the state is applied the view below must get the tap (fired 0, belowTouches 1).
        // After undo the menu takes the second tap, so fired becomes 1 and belowTouches stays 1.
        fired = belowTouches = 0;
        c.apply();
        tap(Vec2(100, 100));
        EXPECT_EQ(fired, 0) << c.what;
        EXPECT_EQ(belowTouches, 1) << c.what << ": the touch did not reach the view below";
        c.undo();
        tap(Vec2(100, 100));
        EXPECT_EQ(fired, 1) << c.what << " undone";
        EXPECT_EQ(belowTouches, 1) << c.what << " undone: the menu must swallow the touch it takes";
    }
    // A touch beside the item is not the menu's either.
    belowTouches = 0;
    tap(Vec2(500, 500));
    EXPECT_EQ(belowTouches, 1);
}

TEST_F(MenuTest, HidingTheItemBetweenDownAndUpCancelsIt) {
    down(Vec2(100, 100));
    // The item is already pressed at this point, so visibility has to count at the lift too, not
    // only when the touch begins.
    item->setVisible(false);
    up(Vec2(100, 100));
    EXPECT_EQ(fired, 0);
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    item->setCallback([this](Ref*) {
        ++fired;
        // Tears the menu out of the tree while its item's callback is still running. With both
        // fixture references cleared before the tap, nothing in the test keeps either object alive
        // during the dispatch.
        parent->removeAllChildren();
    });
    menu = nullptr;  // the tree holds the only references now
    item = nullptr;
    tap(Vec2(100, 100));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    belowTouches = 0;
    tap(Vec2(100, 100));
    EXPECT_EQ(belowTouches, 1);
}

TEST_F(MenuTest, TopmostOfOverlappingItemsWins) {
    int second = 0;
    auto other = MenuItemImage::create("btn.png", "", "", [&](Ref*) { ++second; });
    other->setPosition(Vec2(120, 100));
    // Both buttons are 80 wide, so this one covers x 80..160 and the first 60..140. The tap at 125
    // lies in both and goes to the item added with order 1; the tap at 65 hits only the first.
    menu->addItem(other, 1);
    tap(Vec2(125, 100));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fired, 0);
    tap(Vec2(65, 100));
    EXPECT_EQ(fired, 1);
}

TEST_F(MenuTest, ItemsScrolledOutOfAScrollViewCannotBeHit) {
    parent->removeFromParent();
    auto scroll = ScrollView::create(Size(300, 100));  // shows world y 0..100 of its content
    scroll->setDirection(ScrollView::Direction::Vertical);
    scroll->setContentSize(Size(300, 300));
    scroll->addChild(parent.get());
    scroll->setContentOffset(Vec2(0, -50));  // the item (content y 80..120) now sits at world 30..70
    scene->addChild(scroll.get());
    tap(Vec2(100, 50));
    EXPECT_EQ(fired, 1);
    scroll->setContentOffset(Vec2(0, 0));  // the item is at world 80..120: half clipped away
    // y 110 is within the item's 80..120 but above the view's top edge at 100, so fired stays 1; y
    // 90 is within both.
    tap(Vec2(100, 110));
    EXPECT_EQ(fired, 1) << "the clipped-away part of the item";
    tap(Vec2(100, 90));
    EXPECT_EQ(fired, 2);
}

TEST_F(MenuTest, MissingPictureGivesAnEmptyButtonNotACrash) {
    auto broken = MenuItemImage::create("nope.png", "", "", nullptr);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->getContentSize(), Size(0, 0));
}

}  // namespace
}  // namespace petal::test
