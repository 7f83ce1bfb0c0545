// The add-more panel and what the walls do with odd lists and icons: label shortening on character
// boundaries and fitting to two lines, the wobble in turn, the 75-unit circles, an empty new-apps list and icons that did
// not decode.
#include <gtest/gtest.h>

#include "layers/MivoMainLayer.h"
#include "promo/AddMoreView.h"
#include "promo/AppView.h"
#include "promo/PromoWall.h"
#include "promo/TuiChuView.h"
#include "support/PromoFixture.h"
#include "text/Label.h"

using namespace petal;

namespace {

TEST(PromoLabelTest, LongNamesAreCutOnCharacterBoundaries) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"Princess Salon Makeover Party Story Town", "Princess Salon Makeover Party Story "},  // 40 bytes: 36
        {"Fashion Doll - Dress Up - Makeup Studios", "Fashion Doll - Dress Up - Makeup St"},   // two "-": 35
        {"Thirty-six bytes exactly, not cut!!!", "Thirty-six bytes exactly, not cut!!!"},
        {"A name of thirty seven bytes is cut!!", "A name of thirty seven bytes is cut!"},
        {"A name of thirty-seven bytes is cut!!", "A name of thirty-seven bytes is cu"},  // one "-": 34
        {"-----a name with many dashes-----xxxx", "-----a name with many dashes-----xxxx"},  // min(37, 33 + 10)
        {"梦幻公主美甲沙龙与时尚换装派对", "梦幻公主美甲沙龙与时尚换"},  // 45 bytes, cut at 36: 12 whole characters
        {"Lily的梦幻公主美妆沙龙时尚换装", "Lily的梦幻公主美妆沙龙时"},  // 36 falls inside a character: 34
        {"Birthday Party - 生日气球派对派对", "Birthday Party - 生日气球派"},  // one "-": 34, inside: 32
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PromoWall::shortenLabel(c.name), c.shown);
    }
    EXPECT_EQ(PromoWall::utf8Boundary("ab的", 3), 2u);
    EXPECT_EQ(PromoWall::utf8Boundary("ab的", 5), 5u);
    EXPECT_EQ(PromoWall::utf8Boundary("ab的", 9), 5u);
}

bool endsWithEllipsis(const std::string& text) {
    const std::string mark = PromoWall::kEllipsis;
    return text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0;
}

std::string withoutEllipsis(const std::string& text) {
    return endsWithEllipsis(text) ? text.substr(0, text.size() - std::string(PromoWall::kEllipsis).size()) : text;
}

class AddMoreTest : public PromoFixture {
protected:
    // A panel of its own on the running scene at (360, 300), shown.
    AddMoreView* openPanel() {
        auto panel = AddMoreView::create();
        panel->setPosition(360.0f, 300.0f);
        runningScene()->addChild(panel.get());
        panel->play_anim();
        return panel.get();
    }
    static std::vector<Node*> slots(AddMoreView* p) {
        std::vector<Node*> out;
        for (const auto& s : p->getUINode()->getChildByName("root")->getChildren()) out.push_back(s.get());
        return out;
    }
    static bool hasIcon(Node* slot) {
        for (const auto& c : slot->getChildren())
            if (c->getLocalZOrder() == -1) return true;
        return false;
    }
    static std::string label(AddMoreView* p, Node* slot) {
        auto* l = dynamic_cast<Label*>(p->labelFor(slot));
        return l ? l->getString() : "<none>";
    }
};

TEST_F(AddMoreTest, OneNewAppAndTwoPopularOnesWithShortenedLabels) {
    Lists lists;
    lists.xinNames = {"Princess Salon Makeover Party Story Town"};
    bootToHome(lists);
    AddMoreView* p = openPanel();
    std::vector<Node*> s = slots(p);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->getName(), "Princess Salon Makeover Party Story Town");
    // Cut to 36 bytes, then fitted to two lines of the panel's label, with the mark of a cut.
    const std::string shown = label(p, s[0]);
    EXPECT_TRUE(endsWithEllipsis(shown)) << shown;
    EXPECT_EQ(std::string("Princess Salon Makeover Party Story ").rfind(withoutEllipsis(shown), 0), 0u) << shown;
    EXPECT_LE(dynamic_cast<Label*>(p->labelFor(s[0]))->getLineCount(), PromoWall::kNameLines);
    for (Node* slot : s) {
        EXPECT_TRUE(hasIcon(slot));
        EXPECT_EQ(slot->getChildByName(PromoWall::kLoadingName), nullptr);
    }
    EXPECT_EQ(s[1]->getName().substr(0, 1), "h");
    EXPECT_NE(s[1]->getName(), s[2]->getName());
    // Taps resolve on the list each slot came from.
    advance(1.0f);
    host().clear();
    tapWorld(worldCentre(s[0]));
    tapWorld(worldCentre(s[2]));
    EXPECT_EQ(opened(), (std::vector<std::string>{appLink(s[0]->getName()), appLink(s[2]->getName())}));
}

// A name shows whole when it fits two lines of its label. One that needs more ends after the last
// whole character that fits, with "…"; one already cut by bytes ends with "…" even when it fits.
// Spaces and dashes before the mark go.
TEST_F(AddMoreTest, NamesFitTwoLinesOfTheirLabelWithAnEllipsis) {
    bootToHome({});
    auto label = Label::create("", 34, 152);
    ASSERT_TRUE(label);
    struct Case {
        std::string text;
        bool marked;
        std::string shown;  // empty: cut to fit, checked by its properties
    } cases[] = {
        {"Moon", false, "Moon"},
        {"Moon Party -", true, std::string("Moon Party") + PromoWall::kEllipsis},
        {"Super Star Hair Salon - Fashion Ma", true, ""},
        {"Super Star Hair Salon - Fashion Makeover", false, ""},
        {"月亮公主月亮公主月亮公主月亮公主月亮公主月亮公主", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PromoWall::fitNameLabel(label.get(), c.text, c.marked);
        const std::string shown = label->getString();
        EXPECT_LE(label->getLineCount(), PromoWall::kNameLines);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        ASSERT_TRUE(endsWithEllipsis(shown)) << shown;
        const std::string kept = withoutEllipsis(shown);
        EXPECT_EQ(c.text.rfind(kept, 0), 0u) << shown;  // a start of the name
        EXPECT_LT(kept.size(), c.text.size());
        EXPECT_EQ(PromoWall::utf8Boundary(c.text, kept.size()), kept.size());  // whole characters
        EXPECT_NE(kept.back(), ' ');
    }
}

TEST_F(AddMoreTest, TheIconsWobbleInTurnAfterTheThirdIsIn) {
    bootToHome({});
    AddMoreView* p = openPanel();
    std::vector<Node*> s = slots(p);
    // Slot k turns during [k, k + 0.5) and then every 3.5 s (0.5 s of movement, 3 s of rest).
    struct Sample {
        float at;
        std::vector<bool> turned;
    };
    const Sample samples[] = {{0.1f, {true, false, false}},  {0.7f, {false, false, false}},
                              {1.1f, {false, true, false}},  {2.1f, {false, false, true}},
                              {3.3f, {false, false, false}}, {3.65f, {true, false, false}},
                              {4.65f, {false, true, false}}, {5.65f, {false, false, true}}};
    float now = 0;
    for (const Sample& sample : samples) {
        advance(sample.at - now);
        now = sample.at;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(s[k]->getRotation() != 0.0f, sample.turned[k]) << "slot " << k << " at " << sample.at;
    }
}

TEST_F(AddMoreTest, OnlyTouchesWithinTheCirclesAreTaken) {
    bootToHome({});
    AddMoreView* p = openPanel();
    advance(1.0f);
    Node* slot = slots(p)[1];
    Vec2 centre = slot->getParent()->convertToWorldSpace(slot->getPosition());
    struct Case {
        Vec2 offset;
        bool taken;
    };
    for (const Case& c : {Case{{0, 0}, true}, Case{{0, 74}, true}, Case{{-53, 53}, true}, Case{{0, 76}, false},
                          Case{{60, 60}, false}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        EXPECT_EQ(p->getIsClickNodeCircle(slot, centre + c.offset, AddMoreView::kTapDiameter), c.taken);
    }
    // A refused touch passes on: here nothing takes it and nothing opens.
    host().clear();
    tapWorld(centre + Vec2(0, 78));
    EXPECT_TRUE(opened().empty());
    // A hidden panel takes nothing.
    p->setVisible(false);
    EXPECT_FALSE(p->getIsClickNodeCircle(slot, centre, AddMoreView::kTapDiameter));
}

// Every new app installed: the new-apps list is loaded but empty. Its slot stays empty (no spinner)
// and the popular apps fill the others; before, picking rand() % 0 divided by zero.
TEST_F(AddMoreTest, AnEmptyNewAppsListLeavesTheFirstSlotEmpty) {
    Lists lists;
    lists.xin = 0;
    bootToHome(lists);
    apps()->setIsXin(true);
    AddMoreView* p = openPanel();
    std::vector<Node*> s = slots(p);
    EXPECT_FALSE(hasIcon(s[0]));
    EXPECT_EQ(s[0]->getChildByName(PromoWall::kLoadingName), nullptr);
    EXPECT_EQ(label(p, s[0]), "");
    advance(1.0f);
    EXPECT_TRUE(hasIcon(s[1]));
    EXPECT_TRUE(hasIcon(s[2]));
    EXPECT_EQ(p->getIconCount(), 3);
    EXPECT_GT(s[0]->getNumberOfRunningActions(), 0u);  // the wobble runs over all three
    host().clear();
    tapWorld(worldCentre(s[0]));
    EXPECT_TRUE(opened().empty());
}

// Icons whose bodies did not decode are empty pictures: the slots show their names, without an icon
// sprite (fitting one would divide by its zero size), and the walls go on filling.
TEST_F(AddMoreTest, IconsThatDidNotDecodeLeaveNameOnlySlots) {
    GameBootOptions o;
    o.consent = true;
    setUpPlatform(o);
    Lists lists;
    lists.icons = false;
    answerLists(lists);
    http().setFallback(FakeReply::ok("this is not a picture"));
    boot(o);
    advance(5.0f);
    ASSERT_TRUE(apps()->getXinList()[0].icon);
    ASSERT_EQ(apps()->getXinList()[0].icon->getWidth(), 0);

    AddMoreView* p = openPanel();
    for (Node* slot : slots(p)) {
        EXPECT_FALSE(hasIcon(slot));
        EXPECT_EQ(slot->getChildByName(PromoWall::kLoadingName), nullptr);
        EXPECT_NE(label(p, slot), "");
    }
    pressBack();
    auto* exitWall = dynamic_cast<TuiChuView*>(wall(PromoWall::kTuiChuViewName));
    ASSERT_NE(exitWall, nullptr);
    EXPECT_EQ(exitWall->getIconCount(), 3);
    for (const auto& slot : exitWall->getUINode()->getChildByName("gengduo")->getChildren()) {
        EXPECT_TRUE(slot->isVisible());
        EXPECT_FALSE(hasIcon(slot.get()));
        EXPECT_EQ(slot->getName().substr(0, 1), "t");
    }
    apps()->setisFirst(false);
    auto appWall = AppView::create();
    runningScene()->addChild(appWall.get());
    advance(2.0f);
    EXPECT_EQ(appWall->getGengDuoRows(), 5);
    Node* rows = appWall->getUINode()->getChildByName("gundong")->getChildByName("gengduo");
    EXPECT_EQ(rows->getChildrenCount(), 5u);
}

}  // namespace
