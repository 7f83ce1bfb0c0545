// The item strip shared by the makeup and dress-up stages, on a small strip layout: cell sizes,
// icons moved between cells, the grey tint, the slides in and out, the dress-up picture scale.
#include <gtest/gtest.h>

#include "app/MivoScreenManager.h"
#include "core/Director.h"
#include "framework/MivoReaderManager.h"
#include "layers/MivoMainLayer.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "stages/common/MivoListView.h"
#include "support/GameFixture.h"

using namespace petal;

namespace {

class TestList : public MivoListView {
public:
    MIVO_CREATE_FUNC(TestList)
    void onRun() override {
        auto ui = MivoReaderManager::getNodeFromLayvo("list.csb", ALIGN_RIGHT_BOTTOM, SCALE_FULL_Y, 768, 1280);
        // With no layout the UI node stays unset, which SetUp turns into a failed assertion before
        // a test body runs.
        if (!ui) return;
        setUINode(ui.get());
        addChild(ui.get());
    }
};

// Counts its clicks, so a test can tell that a touch reached this icon exactly once. icons() makes
// this type alone, which is what allows the static_cast back from MivoListIconView in the touch
// test.
class CountingIcon : public MivoListIconView {
public:
    MIVO_CREATE_FUNC(CountingIcon)
    void onClick() override { ++clicks; }
    int clicks = 0;
};

class ListTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The cache is a shared instance, so it is emptied before pictures are written under names
        // it may already hold.
        TextureCache::getInstance()->removeAll();
        GameBootOptions o;
        o.useArtPack = false;
        o.height = 1280 * 1.25f;  // the strip is fitted to the height: 1.25
        setUpPlatform(o);
        writePicture("icon80.png", 80, 80);
        writePicture("icon140.png", 90, 140);
        writePicture("wide.png", 60, 60);
        writePicture("plate.png", 110, 110);
        // The panel's right edge is 628 + 140 = 768, the design width. The region lies inside the
        // panel: x 633 to 763 and y 240 to 740, against 628 to 768 and 200 to 1100.
        writeLayout("list.csb", R"({"kind": "node", "name": "list", "size": [768, 1280], "children": [
          {"kind": "node", "name": "bg", "position": [628, 200], "size": [140, 900]},
          {"kind": "node", "name": "quyu", "position": [633, 240], "size": [130, 500]}]})");
        auto scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        list = TestList::create();
        ASSERT_TRUE(list);
        ASSERT_NE(list->getUINode(), nullptr);
        scene->addChild(list.get());
        frames(1);
    }

    // Numbers the icons by their place in this call, starting at 0. Tests that need icons with
    // different numbers must build them in a single call.
    MivoListView::Icons icons(std::initializer_list<const char*> pictures) {
        MivoListView::Icons out;
        int n = 0;
        for (const char* p : pictures) {
            auto icon = CountingIcon::create();
            icon->setIconNum(n++);
            icon->setListView(list.get());
            icon->addFile(p);
            out.push_back(icon);
        }
        return out;
    }
    // Calls icons() once per icon, so every icon returned carries number 0. That suits tests about
    // length and scrolling; the choice and tint test builds its set with icons() instead.
    MivoListView::Icons many(int n) {
        MivoListView::Icons out;
        for (int i = 0; i < n; ++i) out.push_back(icons({"icon80.png"})[0]);
        return out;
    }
    // Reads the child under kPictureTag, so the icon must have been given a picture first. With a
    // plate, that child is the plate.
    static Color3B tint(MivoListIconView* icon) { return icon->getChildByTag(MivoListIconView::kPictureTag)->getColor(); }
    Node* quyu() const { return list->getUINode()->getChildByName("quyu"); }

    // This reference keeps the strip alive while a test takes it out of one parent and puts it
    // under another.
    RefPtr<TestList> list;
};

TEST_F(ListTest, CellsAreAtLeast100LongAndSpanTheRegion) {
    struct Case {
        const char* picture;
        LIST_DIRECTION direction;
        Size cell;
    } cases[] = {
        {"icon80.png", LIST_VERTICAL, {130, 100}},
        {"icon140.png", LIST_VERTICAL, {130, 140}},
        {"icon80.png", LIST_HORIZONTAL, {100, 500}},
        {"icon140.png", LIST_HORIZONTAL, {100, 500}},
        {"icon140.png", static_cast<LIST_DIRECTION>(7), {100, 500}},  // only 1 is vertical
    };
    // The same strip takes one set after another, so index 0 must refer to the newest set. Across
    // the strip a cell takes the region's size, along it the larger of 100 and the icon: the 90 x
    // 140 icon gives 130 x 140 vertically but 100 x 500 horizontally.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " direction " << c.direction);
        list->addIconView(icons({c.picture}), c.direction);
        EXPECT_EQ(list->getIconSize(0), c.cell);
        EXPECT_EQ(list->getTableView()->getViewSize(), quyu()->getContentSize());
    }
    // Before a table exists a cell is the icon's own size.
    auto fresh = TestList::create();
    auto before = icons({"icon140.png"});
    fresh->addIconView(before, LIST_VERTICAL);
    EXPECT_EQ(fresh->getIconSize(0), Size(130, 140));
}

// The strip keeps its distance from the bar: over a banner the stage layer rises while the bar
// stays, and below a notch the bar hangs lower. A strip in the stage layer ends the raise plus the
// notch lower, its bottom staying put: the panel is that much shorter, the view that much less
// tall, the first cell that much lower; the cells keep their sizes.
TEST_F(ListTest, TheStripsTopEndsLowerByTheRaiseAndTheNotch) {
    MivoMainLayer* stage = MivoMainLayer::getInstance();
    Director* director = Director::getInstance();
    director->getRunningScene()->addChild(stage);
    RefPtr<TestList> keep = list;
    list->removeFromParent();
    stage->addUINode(list.get());
    frames(1);
    Node* bg = list->getUINode()->getChildByName("bg");
    // Converts a height in the node's own units to the world, so scale and parent position are
    // included in every comparison.
    auto worldY = [](Node* n, float y) { return n->convertToWorldSpace(Vec2(0, y)).y; };
    auto viewTop = [&] { return worldY(list->getTableView(), list->getTableView()->getViewSize().height); };
    auto firstCellTop = [&] {
        TableViewCell* c = list->getTableView()->cellAtIndex(0);
        return worldY(c, c->getContentSize().height);
    };
    list->addIconView(many(3), LIST_VERTICAL);
    // The opening scroll must have ended before the reference heights are taken, because cell 0 is
    // at the top of the view only then.
    list->onRunEndSlideStart();
    advance(0.6f);
    const float top = viewTop(), cellTop = firstCellTop(), panelTop = worldY(bg, 900), panelBottom = worldY(bg, 0);

    struct Step {
        float raise, notch;
        // For a raise of 65 and a notch of 60 this is 500 - 125 / 1.25 = 400. The closing step
        // with neither must bring back the full 500.
        float viewHeight;  // the region's 500, less (raise + notch) in the strip's units (scale 1.25)
    } steps[] = {{125.0f, 0.0f, 400.0f}, {65.0f, 0.0f, 448.0f}, {0.0f, 60.0f, 452.0f}, {65.0f, 60.0f, 400.0f},
                 {0.0f, 0.0f, 500.0f}};
    const Size win = director->getWinSize();
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "raise " << step.raise << " notch " << step.notch);
        stage->setPositionY(step.raise);
        // The safe area keeps its bottom at 0 and loses height only, so the notch cuts the top
        // alone.
        director->setSafeArea(Rect(0, 0, win.width, win.height - step.notch));
        frames(1);
        float down = step.notch;  // the raise moves the whole strip up: its top stays, less the notch
        EXPECT_FLOAT_EQ(list->getTableView()->getViewSize().height, step.viewHeight);
        EXPECT_NEAR(viewTop(), top - down, 0.01f);
        EXPECT_NEAR(firstCellTop(), cellTop - down, 0.01f);
        // Local y 900 stays the panel's top, so the shortening has to show in its transform. With
        // raise 65 and notch 60 the bottom goes up 65 and the top down 60: the 1125 world units
        // become 1000.
        EXPECT_NEAR(worldY(bg, 900), panelTop - down, 0.01f);
        EXPECT_NEAR(worldY(bg, 0), panelBottom + step.raise, 0.01f);
        EXPECT_EQ(list->getIconSize(0), Size(130, 100));
    }
    // A strip built while the layer is raised starts with the shorter view.
    stage->setPositionY(125.0f);
    // No frame runs between this call and the check, so the shorter height must be there as soon
    // as the table is built.
    list->addIconView(many(2), LIST_VERTICAL);
    EXPECT_FLOAT_EQ(list->getTableView()->getViewSize().height, 400.0f);
    // The stage layer and the director are shared instances, so the raise and the safe area are
    // both put back.
    stage->setPositionY(0.0f);
    director->clearSafeArea();
}

TEST_F(ListTest, TheTableUndoesAndRetakesTheStripsScale) {
    list->addIconView(icons({"icon80.png"}), LIST_VERTICAL);
    float s = list->getUINode()->getScale();
    ASSERT_FLOAT_EQ(s, 1.25f);
    // The three scales multiply to 1.25 * 0.8 * 1.25 = 1.25, so the table is drawn at the strip's
    // scale although the region between them cancels it.
    EXPECT_FLOAT_EQ(quyu()->getScale(), 1.0f / s);
    EXPECT_FLOAT_EQ(list->getTableView()->getScale(), s);
    EXPECT_EQ(list->getTableView()->getParent(), quyu());
}

TEST_F(ListTest, AnEmptySetGivesNoCellsAndStillSlidesIn) {
    list->setVisible(false);
    list->addIconView({}, LIST_VERTICAL);
    // Both opening calls have to cope with a table that has no cell to scroll to.
    list->onListVisible(true);
    list->onRunEndSlideStart();
    EXPECT_EQ(list->numberOfCells(list->getTableView()), 0);
    EXPECT_TRUE(list->isVisible());
    advance(0.6f);
    EXPECT_EQ(list->getUINode()->getPosition(), list->getHomePosition());
}

TEST_F(ListTest, TouchingACellChoosesItsIconAndMovesTheGreyTint) {
    auto set = icons({"icon80.png", "icon80.png", "icon80.png"});
    list->addIconView(set, LIST_VERTICAL);
    list->onListVisible(true);
    // The slide must be over before a cell's centre is worked out, or the tap would miss it.
    advance(0.6f);
    const Color3B grey{166, 166, 166}, white{255, 255, 255};
    // Starting at 1 and ending at 0 makes later touches take the tint from an icon on either side.
    // All three icons are checked after each touch, so a tint left behind on the previous one
    // fails.
    for (int touched : {1, 2, 0}) {
        SCOPED_TRACE(touched);
        tapWorld(worldCentre(set[touched].get()));
        EXPECT_EQ(static_cast<CountingIcon*>(set[touched].get())->clicks, 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tint(set[i].get()), i == touched ? grey : white) << i;
    }
}

TEST_F(ListTest, AnIconScrolledOutAndBackInIsTheSameNode) {
    // Twelve cells of 100 make 1200 against a view of 500, so icon 0 is well out of view at the
    // far end.
    auto set = many(12);
    list->addIconView(set, LIST_VERTICAL);
    TableView* table = list->getTableView();
    frames(1);
    Node* cell0 = set[0]->getParent();
    ASSERT_NE(cell0, nullptr);
    table->setContentOffset(table->maxContainerOffset());  // the end in view, icon 0 out
    frames(1);
    table->setContentOffset(table->minContainerOffset());  // back to the start
    frames(1);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Compared with the cell now at index 0 and not with cell0, since the table may give the icon
    // a different cell on its return.
    EXPECT_EQ(set[0]->getParent(), table->cellAtIndex(0));
    // A reused cell must have let go of the icon it showed before; otherwise two would be stacked
    // in it.
    EXPECT_EQ(table->cellAtIndex(0)->getChildren().size(), 1u);
    EXPECT_EQ(table->cellAtIndex(0)->getChildren()[0].get(), set[0].get());
    EXPECT_EQ(set[0]->getPosition(), Vec2(65, 50));  // the cell's centre
}

TEST_F(ListTest, TheStripSlidesOutByThePanelWidthAfterAPauseAndAShowCancelsIt) {
    list->addIconView(many(3), LIST_VERTICAL);
    list->onListVisible(true);
    // A repeated show must not shift the strip or its home position.
    list->onListVisible(true);
    advance(0.6f);
    Vec2 home = list->getHomePosition();
    EXPECT_EQ(list->getUINode()->getPosition(), home);

    list->onListVisible(false);
    advance(0.09f);
    EXPECT_EQ(list->getUINode()->getPosition(), home);  // the pause
    advance(0.6f);
    EXPECT_FLOAT_EQ(list->getUINode()->getPositionX(), home.x + 140 * 1.25f);
    EXPECT_FALSE(list->isVisible());

    // A show while the slide-out runs cancels it.
    list->onListVisible(true);
    advance(0.6f);
    list->onListVisible(false);
    // Long enough to be past the pause and still short of the end, so the show below interrupts a
    // moving strip. The hiding due at the end of the slide must then not happen either.
    advance(0.3f);
    list->onListVisible(true);
    advance(0.6f);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->getUINode()->getPosition(), home);

    // A horizontal strip slides down by the panel's height.
    list->addIconView(many(3), LIST_HORIZONTAL);
    list->onListVisible(false);
    advance(0.7f);
    EXPECT_FLOAT_EQ(list->getUINode()->getPositionY(), home.y - 900 * 1.25f);
}

TEST_F(ListTest, AStripThatStartsHiddenSlidesInOnItsFirstOpening) {
    auto hidden = TestList::create();
    // Hidden before it joins the scene; the strip is then expected one panel width to the right of
    // home with no frame run.
    hidden->setVisible(false);
    runningScene()->addChild(hidden.get());
    Vec2 home = hidden->getHomePosition();
    EXPECT_FLOAT_EQ(hidden->getUINode()->getPositionX(), home.x + 140 * 1.25f);
    hidden->addIconView(many(3), LIST_VERTICAL);
    hidden->onListVisible(true);
    advance(0.25f);
    EXPECT_GT(hidden->getUINode()->getPositionX(), home.x);  // on its way in
    advance(0.3f);
    EXPECT_EQ(hidden->getUINode()->getPosition(), home);
}

TEST_F(ListTest, TheStripStartsAtTheEndAndScrollsToTheFirstIcon) {
    list->addIconView(many(12), LIST_VERTICAL);
    TableView* table = list->getTableView();
    list->onRunEndSlideStart();
    // The jump to the end is immediate, before time moves on. For a vertical strip the first icon
    // is at the minimum offset, for a horizontal one at the maximum, so the two halves of the test
    // mirror each other.
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
    advance(0.6f);
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
    list->addIconView(many(12), LIST_HORIZONTAL);
    // The table is fetched again after the new set, so the test does not rely on the earlier
    // pointer.
    table = list->getTableView();
    list->onRunEndSlideStart();
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
    advance(0.6f);
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
}

TEST_F(ListTest, APlateCarriesThePictureAndGivesTheSize) {
    auto icon = MivoListIconView::create();
    // The plate goes in before the picture, which then becomes its child, centred at 110 / 2 = 55.
    // The 60 x 60 picture has no say in the icon's size.
    icon->addBgFile("plate.png");
    icon->addFile("wide.png");
    Node* plate = icon->getChildByTag(MivoListIconView::kPictureTag);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(icon->getContentSize(), Size(110, 110));
    ASSERT_EQ(plate->getChildren().size(), 1u);
    EXPECT_EQ(plate->getChildren()[0]->getPosition(), Vec2(55, 55));
    icon->onClickEffect(true);
    EXPECT_EQ(plate->getColor(), (Color3B{166, 166, 166}));
}

TEST_F(ListTest, DressUpPicturesAreDrawnSmallerInAFullSizeIcon) {
    struct Case {
        CURRENTSCENE scene;
        float scale;
    } cases[] = {{SCENE_MAKEUP, 1.0f}, {SCENE_DRESS, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(sceneName(c.scene));
        // The scene is switched before the icon gets its picture, as the scale follows the current
        // scene. At 0.8 the 90 x 140 picture is drawn 72 x 112 while the icon still reports 90 x
        // 140, so cell sizes do not shrink with it.
        MivoScreenManager::getInstance()->changeScene(c.scene);
        auto icon = MivoListIconView::create();
        icon->addFile("icon140.png");
        EXPECT_FLOAT_EQ(icon->getChildByTag(MivoListIconView::kPictureTag)->getScale(), c.scale);
        EXPECT_EQ(icon->getContentSize(), Size(90, 140));
    }
}

}  // namespace
