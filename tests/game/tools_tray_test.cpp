// Taps, drags, swipes, paging, page dots, the hint stop, the drag-sound pacing and the tray
// slide buttons of a paged tool tray.
#include <gtest/gtest.h>

#include "audio/recording/RecordingAudioEngine.h"
#include "core/Action.h"
#include "render/Sprite.h"
#include "render/TextureCache.h"
#include "support/ToolsFixture.h"

using namespace petal;

namespace {

// Checks how a touch on the tray is sorted into tap, drag or page swipe, and what follows for the
// pages, dots, hints, sounds and slide buttons. Direction and length decide: far enough upward
// starts a drag, sideways pans the tray and may turn the page, and a lift close to the start is a
// tap. The tray keeps a current and a last page, and the tool node rests at (1 - page) x 768
// layout units. Tests set a page through showPage, then touch, then wait for the slide or flight
// before reading positions.
class TrayTest : public TrayFixture {
protected:
    // Lets the first slide-in finish and sets the page.
    void showPage(int page) {
        // Both page fields are set directly, so a test can start on any page without swiping
        // there.
        tray->setCurrentPage(page);
        tray->setLastPage(page);
        tray->onInitPage(true);
        advance(0.25f);
    }
    static std::string pictureOf(Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        // The picture is recognised by comparing the sprite's texture with the cached one. The
        // check for a null texture matters: otherwise a sprite without one would match a name that
        // is not in the cache.
        for (const char* name : {"common/page_c.png", "common/page_n.png"})
            if (s && s->getTexture() && s->getTexture() == TextureCache::getInstance()->getTextureForKey(name).get())
                return name;
        return "";
    }
};

// The 56.25 case sits exactly on the threshold and must drag, while 56 must not. The last case
// rises only 40, too little for a drag, but its 51 sideways is already too far for a tap.
TEST_F(TrayTest, APullIsATapADragOrNeitherByItsDirectionAndLength) {
    // The drag threshold is 60 x 0.9375 = 56.25 window pixels upward; a tap ends within 50.
    struct Case {
        const char* what;
        Vec2 offset;
        bool tap, drag;
    } cases[] = {
        {"short pull up", {0, 56}, false, false},
        {"pull up to the threshold", {0, 56.25f}, false, true},
        {"small wobble", {30, -20}, true, false},
        {"pull down", {0, -120}, false, false},
        {"sideways", {120, 0}, false, false},
        {"up and sideways, short", {51, 40}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showPage(1);
        tray->clicks.clear();
        // The tray counts drags over the whole test, so each case compares with the count before
        // its own stroke.
        int began = tray->began;
        Vec2 start = worldCentre(node("pen"));
        stroke(start, start + c.offset);
        EXPECT_EQ(tray->began > began, c.drag);
        EXPECT_EQ(copy() != nullptr, c.drag);
        EXPECT_EQ(tray->clicks.size(), c.tap ? 1u : 0u);
        // Lets the copy of a drag fly home; until it is gone the next stroke would not reach the
        // tray.
        advance(0.6f);
    }
    // A pull of exactly 56 pixels up that comes back within 50 is a tap.
    showPage(1);
    tray->clicks.clear();
    Vec2 start = worldCentre(node("pen"));
    touchDown(start);
    frames(1);
    touchMove(start + Vec2(0, 56));
    frames(1);
    touchUp(start + Vec2(0, 40));
    frames(1);
    ASSERT_EQ(tray->clicks.size(), 1u);
    EXPECT_EQ(tray->clicks[0], "pen");
}

TEST_F(TrayTest, ARefusedPullStaysATouchOfTheTool) {
    tray->acceptDrag = false;
    showPage(1);
    Vec2 start = worldCentre(node("pen"));
    touchDown(start);
    frames(1);
    touchMove(start + Vec2(0, 70));
    frames(1);
    touchMove(start + Vec2(0, 90));
    frames(1);
    EXPECT_EQ(tray->began, 2);  // asked again on every move past the threshold
    EXPECT_EQ(tray->moved, 0);
    // With the drag refused, the lift is judged like that of a plain touch: 20 pixels from the
    // start is within 50, so it is a tap although the finger had been 90 away.
    touchUp(start + Vec2(0, 20));
    frames(1);
    EXPECT_EQ(tray->ended, 0);
    EXPECT_EQ(tray->clicks.size(), 1u);
}

TEST_F(TrayTest, OnlyToolsAndTheChildrenOfBoxesAreTouched) {
    showPage(1);
    // Points are in layout units of the whole tray, so nested positions add up: the box at 620,
    // 60, the lens at 10, 10 in it and half the lens size, 20, 20, give 650, 90.
    struct Case {
        Vec2 layoutPoint;
        const char* clicked;  // "" = not a tool
    } cases[] = {
        {{330, 120}, "brush"},
        {{330, 38}, ""},          // the shadow below the brush: the tray background takes it
        {{540, 120}, ""},         // "noclick"
        {{700, 160}, ""},         // the box itself
        {{650, 90}, "lens"},      // a child of the box
        {{710, 150}, ""},         // a "noclick" inside the box
        {{50, 330}, "Up_Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        tray->clicks.clear();
        tapWorld(at(c.layoutPoint.x, c.layoutPoint.y));
        if (*c.clicked) {
            ASSERT_EQ(tray->clicks.size(), 1u);
            EXPECT_EQ(tray->clicks[0], c.clicked);
        } else {
            EXPECT_TRUE(tray->clicks.empty());
        }
    }
}

TEST_F(TrayTest, SwipesTurnPagesOnlyWhenLongerThanASeventhOfTheWindow) {
    // 720 / 7 is about 102.86, so the cases swipe 104.86 to turn and 100.86 to stay. The two
    // longer ones push past the first and the last page and must not wrap round.
    const float seventh = 720.0f / 7.0f;
    struct Case {
        int page;
        float dx;
        int expected;
    } cases[] = {
        {1, -(seventh + 2), 2}, {2, -(seventh + 2), 3}, {2, seventh + 2, 1}, {3, seventh + 2, 2},
        {1, seventh + 40, 1},   {3, -(seventh + 40), 3}, {2, -(seventh - 2), 2}, {2, seventh - 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " dx " << c.dx);
        showPage(c.page);
        // The background reaches up to 230 and the tools to 180 at most, so a point at 220 touches
        // no tool.
        Vec2 start = at(384, 220);  // the tray background, above the tools
        stroke(start, start + Vec2(c.dx, 0));
        EXPECT_EQ(tray->getCurrentPage(), c.expected);
        advance(0.2f);
        EXPECT_FLOAT_EQ(toolNode()->getPositionX(), (1 - c.expected) * 768.0f);
    }
}

TEST_F(TrayTest, TheTrayFollowsTheFingerFromTheCurrentPage) {
    showPage(2);
    Vec2 start = worldCentre(node("brush2"));
    touchDown(start);
    frames(1);
    touchMove(start + Vec2(-90, -30));  // a tool moved sideways pans like the background
    // 90 window pixels are 96 layout units, so the tray stands at -96 - 768 = -864. It is read
    // before a frame runs: the move itself shifts the tray.
    EXPECT_FLOAT_EQ(toolNode()->getPositionX(), -90.0f / kUnit - 768.0f);
    // A swipe of 90 is short of 102.86, so the tray slides back to page 2.
    touchUp(start + Vec2(-90, -30));
    advance(0.2f);
    EXPECT_FLOAT_EQ(toolNode()->getPositionX(), -768.0f);
    EXPECT_EQ(tray->getCurrentPage(), 2);
}

TEST_F(TrayTest, OnDecodePageRunsOnlyOnARealPageChange) {
    tray->onInitPage(false);
    EXPECT_EQ(tray->decodes, 0);
    EXPECT_FLOAT_EQ(toolNode()->getPositionX(), -2 * 768.0f);  // slides in from the last page
    advance(0.7f);
    EXPECT_FLOAT_EQ(toolNode()->getPositionX(), 0.0f);
    Vec2 start = at(384, 220);
    stroke(start, start + Vec2(-200, 0));
    EXPECT_EQ(tray->decodes, 1);
    EXPECT_EQ(tray->getLastPage(), 2);
    // None of these three changes the page: 50 pixels is too short a swipe, a tap is no swipe, and
    // setting up the same page again is not a change.
    stroke(start, start + Vec2(-50, 0));  // too short
    tapWorld(start);
    tray->onInitPage(true);
    EXPECT_EQ(tray->decodes, 1);
    stroke(start, start + Vec2(200, 0));
    EXPECT_EQ(tray->decodes, 2);
    EXPECT_EQ(tray->getLastPage(), 1);
}

TEST_F(TrayTest, PageDotsMarkTheCurrentPageAroundTheWindowCentre) {
    struct Case {
        // The last case has four pages while tray.csb holds three: the dots follow setMaxPage, not
        // the layout.
        int pages, current;
    } cases[] = {{1, 1}, {3, 2}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        tray->setMaxPage(c.pages);
        tray->setCurrentPage(c.current);
        tray->onInitPage(true);
        Node* dots = tray->getPageDots();
        ASSERT_NE(dots, nullptr);
        ASSERT_EQ(dots->getChildrenCount(), static_cast<size_t>(c.pages));
        for (int i = 1; i <= c.pages; ++i) {
            Node* dot = dots->getChildren()[i - 1].get();
            bool current = i == c.current;
            EXPECT_EQ(pictureOf(dot), current ? "common/page_c.png" : "common/page_n.png");
            float w = current ? 20.0f : 16.0f, h = w;
            // Each dot uses a step from its own width: 20 x 0.5 x 3 x 0.9375 = 28.125 for the
            // current one, 22.5 for the others. With three pages and the second current, the dots
            // stand at 326.25, 345.9375 and 371.25, so the gaps are uneven.
            float step = w * 0.5f * 3.0f * kUnit;
            EXPECT_FLOAT_EQ(dot->getScaleX(), kUnit);
            EXPECT_FLOAT_EQ(dot->getPositionX(), step * (i - 1) + (720.0f - step * c.pages) * 0.5f);
            EXPECT_FLOAT_EQ(dot->getPositionY(), h * 0.25f * 3.0f * kUnit);
        }
    }
    // One page: a single dot left of the centre by half a step.
    tray->setMaxPage(1);
    tray->setCurrentPage(1);
    tray->onInitPage(true);
    ASSERT_EQ(tray->getPageDots()->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(tray->getPageDots()->getChildren()[0]->getPositionX(), 360.0f - 20.0f * 0.5f * 3.0f * kUnit * 0.5f);
}

TEST_F(TrayTest, ThreeDragSoundsWithinHalfASecondPlayOnce) {
    tray->onPlayEffect("rub.mp3");
    advance(0.2f);
    tray->onPlayEffect("rub.mp3");
    advance(0.2f);
    tray->onPlayEffect("rub.mp3");
    EXPECT_EQ(audio().countEffect("rub.mp3"), 1u);
    advance(0.05f);  // 9 ticks since the first
    tray->onPlayEffect("rub.mp3");
    EXPECT_EQ(audio().countEffect("rub.mp3"), 1u);
    advance(0.05f);  // 10 ticks
    // The wait runs from the last sound played, not from the last call; otherwise the refused call
    // 0.05 s ago would silence this one too.
    tray->onPlayEffect("rub.mp3");
    EXPECT_EQ(audio().countEffect("rub.mp3"), 2u);
}

TEST_F(TrayTest, StoppingTheHintsPutsEveryToolBackHome) {
    Node* pen = node("pen");
    Node* brush2 = node("brush2");
    Vec2 penHome = pen->getPosition(), brushHome = brush2->getPosition();
    pen->runAction(RepeatForever::create(JumpBy::create(0.5f, Vec2(0, 0), 30, 1)));
    // This tool is on page 2, out of view, and must be stopped and put back as well. After 0.3 s
    // it is about 12 units from home.
    brush2->runAction(MoveBy::create(1.0f, Vec2(40, 0)));
    advance(0.3f);
    ASSERT_NE(pen->getPosition(), penHome);
    tray->onStopJumpTool();
    EXPECT_EQ(pen->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(pen->getPosition(), penHome);
    EXPECT_EQ(brush2->getPosition(), brushHome);
    // Time runs on to show that the endless jump is really gone and does not move the pen again.
    advance(0.3f);
    EXPECT_EQ(pen->getPosition(), penHome);
}

TEST_F(TrayTest, TheSlideButtonsCloseAndOpenTheTray) {
    tray->onInitPage(true);
    Node* on = node("toolon");
    Node* off = node("tooloff");
    Node* bg = node("bg");
    Node* dots = tray->getPageDots();
    const float h = bg->getContentSize().height;
    tapWorld(worldCentre(off));
    EXPECT_FALSE(off->isVisible());
    // Both buttons share one place, so at most one is shown, and neither while the tray slides.
    EXPECT_FALSE(on->isVisible());
    EXPECT_FALSE(dots->isVisible());
    advance(0.5f);
    EXPECT_FLOAT_EQ(toolNode()->getPositionY(), -h);
    // The slide goes to a fixed height, not by a distance: the background starts at 115 and the
    // tools at 0, yet both end at -230.
    EXPECT_FLOAT_EQ(bg->getPositionY(), -h);
    EXPECT_TRUE(on->isVisible());
    // The slide buttons are handled by the tray itself and are not reported as tool clicks, unlike
    // "Up_Button".
    EXPECT_TRUE(tray->clicks.empty());
    tapWorld(worldCentre(on));
    EXPECT_FALSE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    advance(0.5f);
    EXPECT_FLOAT_EQ(toolNode()->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(bg->getPositionY(), 89.5f);
    EXPECT_TRUE(off->isVisible());
    EXPECT_TRUE(dots->isVisible());
}

}  // namespace
